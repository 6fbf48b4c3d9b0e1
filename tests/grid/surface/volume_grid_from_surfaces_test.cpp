// Volume grid inside arbitrary surfaces: the inside test, the lattice, the
// surface partners, the cells and the trace files of a whole run.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"

using quorvel::allocateRecords;

namespace {

// One triangle facing +z with centroid (0, 0, 0.4) and a first edge of 0.1;
// its three corners are the surface vertices, each with normal +z.
void installTriangle(VoronoiGrid& g) {
  g.NumberOfSurfaces = 1;
  g.suvoVertex = allocateRecords<Vertexx*>(1);
  g.suvosizepart = allocateRecords<int>(1);
  g.surftrigrid = allocateRecords<SurfTri*>(1);
  g.surftrisizepart = allocateRecords<int>(1);
  g.suvosizepart[0] = 3;
  g.surftrisizepart[0] = 1;
  Vertexx* v = g.suvoVertex[0] = allocateRecords<Vertexx>(3);
  // The first two corners are 0.1 apart, which is the edge length the depth test is measured
  // against. The y values add up to 0, as do the x values, so only z of the centroid has to be
  // written below.
  const double p[3][3] = {{-0.05, -0.02, 0.4}, {0.05, -0.02, 0.4}, {0.0, 0.04, 0.4}};
  for (int k = 0; k < 3; ++k) {
    v[k].index = k;
    v[k].x = p[k][0];
    v[k].y = p[k][1];
    v[k].z = p[k][2];
    v[k].normal[2] = 1;
  }
  SurfTri* t = g.surftrigrid[0] = allocateRecords<SurfTri>(1);
  // The corners point at the surface vertex records themselves, so that array has to stay in place
  // as long as the triangle is used.
  for (int k = 0; k < 3; ++k) t->corners[k] = &v[k];
  t->normal[2] = 1;
  t->centroid[2] = 0.4;
}

Vertexx at(double x, double y, double z) {
  Vertexx v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

// The result is 0 for a point inside surface 0 and -1 for one outside. A point counts as inside
// only when it lies behind the nearest triangle by more than 0.7 * 0.1 = 0.07, so the limit here
// is z = 0.33.
TEST(PointInsideSurface, SideAndDepthDecide) {
  VoronoiGrid g(nullptr);
  installTriangle(g);
  struct Case {
    double z;
    int expected;
  } cases[] = {
      {0.4, -1},   // on the plane
      {0.5, -1},   // in front
      {0.34, -1},  // behind by 0.06, not more than 0.7 edges
      {0.32, 0},   // behind by 0.08
      {-0.3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(g.pointInsideSurface(at(0.01, 0.01, c.z), 0), c.expected) << c.z;
  }
  // No triangle closer than 10000, no such surface.
  EXPECT_EQ(g.pointInsideSurface(at(0, 0, -20000), 0), -1);
  // The origin is inside surface 0, so the -1 comes from the surface number alone.
  EXPECT_EQ(g.pointInsideSurface(at(0, 0, 0), 1), -1);
  EXPECT_EQ(g.pointInsideSurface(at(0, 0, 0), -1), -1);
}

// The triangle record is still there; the used count of 0 must be enough to keep it from being
// read.
TEST(PointInsideSurface, SurfaceWithoutTrianglesIsOutside) {
  VoronoiGrid g(nullptr);
  installTriangle(g);
  g.surftrisizepart[0] = 0;
  EXPECT_EQ(g.pointInsideSurface(at(0, 0, 0), 0), -1);
}

// Runs the whole generation in a temporary directory, since the trace files go to the current one,
// and with a constant random source, so that site positions can be worked out by hand.
class AnyGeomRun : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = QDir::currentPath();
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    // Every draw at its largest: each coordinate moves by +0.2 h.
    quorvel::setRandom15Source([] { return quorvel::kRandom15Max; });
  }
  void TearDown() override {
    quorvel::setRandom15Source(nullptr);
    // Leaves the temporary directory before dir_ removes it when the fixture is destroyed.
    QDir::setCurrent(previous_);
  }
  std::string read(const char* name) {
    QFile f(dir_.filePath(name));
    // A missing file must not look like an empty one.
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
  }
  std::string run(VoronoiGrid& g) {
    std::ostringstream out;
    quorvel::ScopedLogCapture c(out);
    g.generate_initialize_anygeom();
    return out.str();
  }
  QTemporaryDir dir_;
  QString previous_;
};

TEST_F(AnyGeomRun, DefaultsPlaceSitesAndPartnersButBuildNoCell) {
  VoronoiGrid g(nullptr);
  installTriangle(g);
  g.NumberOfElementsInCube = 64;  // spacing 1/4, lattice step 0.1875, jitter +0.0375
  // The step is 0.75 * 0.25 = 0.1875. From 0.5 downward the layers lie at 0.5, 0.3125, 0.125,
  // -0.0625, -0.25 and -0.4375, and each moves up by 0.0375. The second ends at 0.35, only 0.05
  // behind the triangle, so the first one kept is at 0.1625.
  const std::string out = run(g);
  // Lattice 6 x 6 x 6; the layers z = 0.5 and 0.3125 (moved up) lie in front
  // of the triangle or too near it, the other four behind.
  const int lattice = 6 * 6 * 4;
  EXPECT_EQ(g.siteCounter, lattice);
  // Each of the three surface vertices adds an inner and an outer partner behind the lattice
  // sites: 144 + 6 = 150.
  ASSERT_EQ(g.vorosize, lattice + 6);
  EXPECT_DOUBLE_EQ(g.latticeSpacing, 0.1875);
  for (int i = 0; i < lattice; ++i) {
    const Vertexx& v = g.voroVertex[i];
    EXPECT_EQ(v.index, i);
    EXPECT_EQ(v.subdomain, 0);
    EXPECT_EQ(v.refinementLevel, 3);
    EXPECT_FALSE(v.surfaceVertex || v.surf2Vertex);
    EXPECT_LT(v.z, 0.33);
    // x runs fastest through the site numbers, so i % 6 is the column; z changes only after 36
    // sites.
    EXPECT_NEAR(v.x, -0.4625 + 0.1875 * (i % 6), 1e-12);
  }
  EXPECT_NEAR(g.voroVertex[0].z, 0.1625, 1e-12);  // z runs downward
  // Partners are stored in pairs, inner before outer: vertex 0 has sites 144 and 145, vertex 2 has
  // 148 and 149. The links must lead from the surface vertex to both, between the two, and from
  // the inner one back.
  for (int k = 0; k < 3; ++k) {
    const Vertexx& sv = g.suvoVertex[0][k];
    const Vertexx& in = g.voroVertex[lattice + 2 * k];
    const Vertexx& outer = g.voroVertex[lattice + 2 * k + 1];
    EXPECT_EQ(sv.surfaceLink, &in);
    EXPECT_EQ(sv.outerLink, &outer);
    EXPECT_TRUE(in.surfaceVertex && !in.surf2Vertex);
    EXPECT_TRUE(outer.surf2Vertex && !outer.surfaceVertex);
    EXPECT_EQ(in.subdomain, 0);
    EXPECT_EQ(outer.subdomain, 1);
    EXPECT_EQ(in.partnerLink, &outer);
    EXPECT_EQ(outer.partnerLink, &in);
    EXPECT_EQ(in.surfaceLink, &sv);
    EXPECT_LT(in.z, sv.z);
    EXPECT_GT(outer.z, sv.z);
  }
  EXPECT_EQ(g.dualsize, 0);
  EXPECT_EQ(g.interfacesize, 0);
  EXPECT_NE(out.find("Starting generate_initialize_anygeom() ...\n"
                     "Starting volume grid generation for arbitrary surface geometry ...\n"
                     "NumberOfSurfaces=1\n"),
            std::string::npos)
      << out;
  // Three records per element of the cube: 3 * 64 = 192.
  EXPECT_NE(out.find("trying to allocate voroVertex with no of elemnts = 192\n"),
            std::string::npos);
  EXPECT_NE(out.find("Structured initial mesh generation (bounded by any given surface), number "
                     "of vertices=144\n"),
            std::string::npos);
  EXPECT_NE(out.find("++++++++VOROSIZE=150\n"), std::string::npos);
  EXPECT_NE(out.find("------- volume iteration=0\n"), std::string::npos);
  EXPECT_NE(out.find("dualsize=0\n"), std::string::npos);
  // The run builds nothing and says so.
  EXPECT_NE(out.find("No cell of subdomain 0 was built: skipSubdomainZero is set (147 sites "
                     "without a cell).\nFinished dualmesh computation!\n"),
            std::string::npos)
      << out;
  // The trace files are complete R statements even when no site was moved.
  EXPECT_EQ(read("spmovedm.R"), "spmoved <-c(0)\n");
  EXPECT_EQ(read("spmoveds.R"), "step <-c(0)\n");
  EXPECT_EQ(read("spmoved153.R"), "spmoved153 <-c()\n");
}

TEST_F(AnyGeomRun, CellsAreBuiltWhenSubdomainZeroIsKept) {
  VoronoiGrid g(nullptr);
  installTriangle(g);
  g.NumberOfElementsInCube = 64;
  g.skipSubdomainZero = false;
  const std::string out = run(g);
  EXPECT_GT(g.dualsize, 0);
  EXPECT_GT(g.interfacesize, 0);
  for (int i = 0; i < g.vorosize; ++i) {
    const Vertexx& v = g.voroVertex[i];
    // Outer partners only bound the cells of the inner sites: they get no cell of their own, and
    // the checks below make sure that no neighbour list leads to one.
    if (v.surf2Vertex) {
      EXPECT_EQ(v.numnb, 0);
      continue;
    }
    EXPECT_GT(v.numnb, 0) << i;
    for (int k = 0; k < v.numnb; ++k) {
      ASSERT_NE(v.nb[k], nullptr);
      EXPECT_EQ(v.nb[k]->subdomain, v.subdomain);
      EXPECT_FALSE(v.nb[k]->surf2Vertex);
    }
  }
  EXPECT_NE(out.find("one-sided faces: "), std::string::npos);
  EXPECT_EQ(out.find("No cell of subdomain 0"), std::string::npos);
  // A second run keeps the surface, replaces every array instead of writing
  // past the first, and builds the same cells.
  const int vorosize = g.vorosize, dualsize = g.dualsize, faces = g.interfacesize;
  // With a constant random source both runs place the same sites, so the neighbour counts can be
  // compared site by site.
  std::vector<int> numnb;
  for (int i = 0; i < g.vorosize; ++i) numnb.push_back(g.voroVertex[i].numnb);
  // The address is kept to show that the second run goes on using the same triangles instead of a
  // copy.
  const SurfTri* triangles = g.surftrigrid[0];
  const std::string again = run(g);
  EXPECT_EQ(again.find("There is no surface grid"), std::string::npos) << again;
  EXPECT_EQ(g.surftrigrid[0], triangles);
  EXPECT_EQ(g.surftrisizepart[0], 1);
  ASSERT_EQ(g.vorosize, vorosize);
  EXPECT_EQ(g.dualsize, dualsize);
  EXPECT_EQ(g.interfacesize, faces);
  for (int i = 0; i < g.vorosize; ++i) EXPECT_EQ(g.voroVertex[i].numnb, numnb[i]) << i;
  EXPECT_LE(g.vorosize, quorvel::recordCount(g.voroVertex));
  EXPECT_LE(g.dualsize, quorvel::recordCount(g.dualmesh));
}

// The spacing is 1 and the step 0.75, which leaves two positions per axis. Of the z layers, moved
// to 0.65 and -0.1, only the lower one is behind the triangle, so 2 * 2 * 1 = 4 lattice sites
// remain. With the partners that is 10, and the array has to grow past the nominal 3.
TEST_F(AnyGeomRun, SitesBeyondTheNominalCapacityStillFit) {
  VoronoiGrid g(nullptr);
  installTriangle(g);
  g.NumberOfElementsInCube = 1;  // room for 3 by the nominal count; 4 lattice sites plus 6 partners
  run(g);
  EXPECT_EQ(g.siteCounter, 4);
  EXPECT_EQ(g.vorosize, 10);
  EXPECT_LE(g.vorosize, quorvel::recordCount(g.voroVertex));
}

// Without a surface the run must stop before it allocates or counts anything, so the empty grid
// stays as it was.
TEST_F(AnyGeomRun, MissingSurfaceGridIsReportedAndKeepsSites) {
  VoronoiGrid g(nullptr);
  const std::string out = run(g);
  EXPECT_NE(out.find("There is no surface grid to fill with a volume grid."), std::string::npos);
  EXPECT_EQ(g.vorosize, 0);
  EXPECT_EQ(g.voroVertex, nullptr);
}

}  // namespace
