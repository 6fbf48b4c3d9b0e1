// The test geometries, the measuring line and the surface deformations on
// small grids set up by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"

namespace {

using quorvel::allocateRecords;

void place(Vertexx& v, double x, double y, double z) {
  v.x = x;
  v.y = y;
  v.z = z;
}

// Sites 0, 1, 3 and 5 carry subdomain 1. Site 3 is a surf2Vertex, which the count has to leave
// out, and site 5 lies beyond the five sites in use, so only sites 0 and 1 make up the expected 2.
TEST(CountSitesInSubdomain, CountsOnlySitesInsideTheOuterSurface) {
  VoronoiGrid g(nullptr);
  g.voroVertex = allocateRecords<Vertexx>(6);
  const int subdomains[6] = {1, 1, 2, 1, 0, 1};
  for (int i = 0; i < 6; ++i) g.voroVertex[i].subdomain = static_cast<short>(subdomains[i]);
  g.voroVertex[3].surf2Vertex = true;
  g.vorosize = 5;  // site 5 is not in use
  EXPECT_EQ(g.countSitesInSubdomain(1), 2);
  EXPECT_EQ(g.countSitesInSubdomain(2), 1);
  EXPECT_EQ(g.countSitesInSubdomain(0), 1);
  g.vorosize = 100;  // more than exist: only the array is read
  // Site 5 now comes into range as well: sites 0, 1 and 5 give 3, while site 3 stays left out.
  EXPECT_EQ(g.countSitesInSubdomain(1), 3);
}

TEST(MeasuringLine, HundredPointsTowardSite566WithTheirNearestInnerSite) {
  VoronoiGrid g(nullptr);
  g.voroVertex = allocateRecords<Vertexx>(600);
  g.vorosize = 600;
  for (int i = 0; i < 600; ++i) place(g.voroVertex[i], 50, 50, 50);  // far from the line
  // The line starts at the origin and goes towards this site in steps of one hundredth, here
  // (0.01, 0.02, -0.04). Point 50 is therefore (0.5, 1.0, -2.0) and point 99 is (0.99, 1.98,
  // -3.96); the site itself is not reached.
  place(g.voroVertex[566], 1, 2, -4);
  place(g.voroVertex[3], 0.5, 1.0, -2.0);  // at the line's middle
  place(g.voroVertex[4], 0.5, 1.0, -2.0);  // its twin: the first one wins
  place(g.voroVertex[7], 0, 0, 0);
  place(g.voroVertex[8], 0.98, 1.96, -3.92);  // beyond innervorosize
  // Only sites 0 to 7 may be chosen as the nearest. Sites 8 and 566 both lie closer to point 99
  // than site 3 does and would win there if this limit were ignored.
  g.innervorosize = 8;
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.generateMeasuringLine();
  }
  EXPECT_EQ(out.str(), "generating measuring line ...\n");
  const MeasuringPoint* p = g.measuringLine;
  EXPECT_EQ(p[0].x, 0.0);
  EXPECT_EQ(p[0].site, 7);
  EXPECT_DOUBLE_EQ(p[50].y, 1.0);
  EXPECT_EQ(p[50].site, 3);
  EXPECT_DOUBLE_EQ(p[99].x, 0.99);
  EXPECT_DOUBLE_EQ(p[99].z, -3.96);
  EXPECT_EQ(p[99].site, 3);
  for (int i = 0; i < quorvel::kMeasuringPoints; ++i) EXPECT_LT(p[i].x, 1.0);
}

TEST(MeasuringLine, AGridWithoutSite566KeepsTheLine) {
  VoronoiGrid g(nullptr);
  // The records have the indices 0 to 565, so site 566 would be one past the end. The larger
  // vorosize must not lead to reading it; the message reports 566, the number of records.
  g.voroVertex = allocateRecords<Vertexx>(566);
  g.vorosize = 1000;  // more than the array holds
  // A mark that would be lost if point 5 were computed anew.
  g.measuringLine[5].x = 42;
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.generateMeasuringLine();
  }
  EXPECT_EQ(out.str(),
            "generating measuring line ...\nThe measuring line ends at site 566, but the grid has "
            "566 sites; the line is left as it was.\n");
  EXPECT_EQ(g.measuringLine[5].x, 42);
}

// Two surfaces with centres at z = 1 (top) and z = -1 (bottom), one vertex
// and one dual point per tested height.
class Deformation : public ::testing::TestWithParam<std::tuple<double, double>> {
 protected:
  void SetUp() override {
    g.NumberOfSurfaces = 2;
    g.suvoVertex = allocateRecords<Vertexx*>(2);
    g.suvosizepart = allocateRecords<int>(2);
    g.surfdualmesh = allocateRecords<DualMesh*>(2);
    g.surfdualsizepart = allocateRecords<int>(2);
    g.surfCenter = allocateRecords<double>(6);
    // surfCenter holds three coordinates per surface, so the z of surface s is at 3 * s + 2: index
    // 2 for the top and index 5 for the bottom.
    g.surfCenter[2] = 1.0;
    g.surfCenter[5] = -1.0;
    for (int s = 0; s < 2; ++s) {
      g.suvoVertex[s] = allocateRecords<Vertexx>(1);
      g.suvosizepart[s] = 1;
      g.surfdualmesh[s] = allocateRecords<DualMesh>(2);
      g.surfdualsizepart[s] = 1;  // the second dual point is not in use
    }
  }
  // The dual point that is not in use gets the same height as the used one, so a loop over the
  // allocated records instead of the used count shows up as a change.
  void setHeights(double zTop, double zBottom) {
    g.suvoVertex[0][0].z = g.surfdualmesh[0][0].z = g.surfdualmesh[0][1].z = zTop;
    g.suvoVertex[1][0].z = g.surfdualmesh[1][0].z = g.surfdualmesh[1][1].z = zBottom;
  }
  VoronoiGrid g{nullptr};
};

// The offset is signed, counted outward from the centre: -0.9 is far away but on the inner side
// and stays. At 0.507 the formula would give 0.499431, so that case shows that the threshold
// itself still leaves the height alone. An offset of 0.6 becomes 0.6 - 0.0324 = 0.5676.
TEST_P(Deformation, FlattensOnlyBeyondTheThreshold) {
  const double offset = std::get<0>(GetParam());  // distance beyond the centre
  const double moved = std::get<1>(GetParam());   // distance after the deformation
  setHeights(1.0 + offset, -1.0 - offset);
  g.deformSurfaceTop();
  EXPECT_DOUBLE_EQ(g.suvoVertex[0][0].z, 1.0 + moved);
  EXPECT_DOUBLE_EQ(g.surfdualmesh[0][0].z, 1.0 + moved);
  EXPECT_EQ(g.surfdualmesh[0][1].z, 1.0 + offset);
  EXPECT_EQ(g.suvoVertex[1][0].z, -1.0 - offset);  // the top deformation leaves surface 1
  g.deformSurfaceBottom();
  EXPECT_DOUBLE_EQ(g.suvoVertex[1][0].z, -1.0 - moved);
  EXPECT_DOUBLE_EQ(g.surfdualmesh[1][0].z, -1.0 - moved);
  EXPECT_EQ(g.surfdualmesh[1][1].z, -1.0 - offset);
  // The bottom deformation must not touch surface 0 again. After the case 0.6 the top is at offset
  // 0.5676, still beyond the threshold, so a second pass would lower it further and be noticed.
  EXPECT_DOUBLE_EQ(g.suvoVertex[0][0].z, 1.0 + moved);
}

// moved = offset - (offset - 0.42)^2 beyond 0.507.
INSTANTIATE_TEST_SUITE_P(Heights, Deformation,
                         ::testing::Values(std::make_tuple(0.507, 0.507),
                                           std::make_tuple(-0.9, -0.9), std::make_tuple(0.3, 0.3),
                                           std::make_tuple(0.6, 0.6 - 0.18 * 0.18),
                                           std::make_tuple(1.42, 0.42)));

// Surface 0 has a vertex but surfCenter is not set, and the arrays have no entry at all for
// surface 1. Both cases must end in the message before any height is touched or any array is read
// past its end.
TEST(DeformationWithoutCentre, SaysSoAndChangesNothing) {
  VoronoiGrid g(nullptr);
  g.suvoVertex = allocateRecords<Vertexx*>(1);
  g.suvosizepart = allocateRecords<int>(1);
  g.suvoVertex[0] = allocateRecords<Vertexx>(1);
  g.suvosizepart[0] = 1;
  g.suvoVertex[0][0].z = 3;
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.deformSurfaceTop();
    g.deformSurfaceBottom();
  }
  EXPECT_EQ(out.str(),
            "Surface 0 has no vertices or no centre; it is left as it was.\n"
            "Surface 1 has no vertices or no centre; it is left as it was.\n");
  EXPECT_EQ(g.suvoVertex[0][0].z, 3);
}

// Runs the test sphere with a scripted random source and hands back the lines it logged.
class TestSphere : public ::testing::Test {
 protected:
  // The source is shared by the whole program and may refer to local variables of a test, so it
  // has to go before the next test draws a number.
  void TearDown() override { quorvel::setRandom15Source({}); }
  std::string run(VoronoiGrid& g) {
    std::ostringstream out;
    // Declared after the stream, so that the capture ends before the stream it writes to is
    // destroyed.
    quorvel::ScopedLogCapture capture(out);
    g.generateTestSphereSites();
    return out.str();
  }
};

// With every random trial rejected only the fixed sites remain: 2 * (6 + 11 + 14) = 62 on the
// rings and 2 poles, which makes 64.
TEST_F(TestSphere, RingsAndPolesWithoutRandomSites) {
  quorvel::setRandom15Source([] { return 0; });  // every trial at (-1, -1, -1): outside
  VoronoiGrid g(nullptr);
  // Leftovers in both lists, so that the checks below can tell a cleared list from one that was
  // never filled.
  g.siteNodeList.emplace_back();
  g.spareNodeList.emplace_back();
  EXPECT_EQ(run(g), " generate Voronoi Grid WITHOUT background grid...\nvorosize=64\n");
  EXPECT_TRUE(g.siteNodeList.empty());
  EXPECT_TRUE(g.spareNodeList.empty());
  ASSERT_EQ(g.vorosize, 64);
  // Per ring: 6, 11 and 14 sites on top, each mirrored below.
  std::multiset<double> heights;
  for (int i = 0; i < 62; ++i) {
    const Vertexx& v = g.voroVertex[i];
    EXPECT_TRUE(v.surfaceVertex);
    EXPECT_EQ(v.index, i);
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.1, 1e-12);
    // Rounded to six decimals, because the set compares exactly and sites of one ring may differ
    // in the last bits.
    heights.insert(std::round(v.z * 1e6) / 1e6);
  }
  // The polar angles of the rings are one, two and three times 0.41889333; a ring lies at z = 1.1
  // * cos(angle).
  const double ringZ[3] = {1.1 * std::cos(0.41889333333333334), 1.1 * std::cos(0.83778666666666668),
                           1.1 * std::cos(1.25668)};
  const int ringCount[3] = {6, 11, 14};
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(heights.count(std::round(ringZ[r] * 1e6) / 1e6), ringCount[r]) << r;
    EXPECT_EQ(heights.count(std::round(-ringZ[r] * 1e6) / 1e6), ringCount[r]) << r;
  }
  EXPECT_EQ(g.voroVertex[62].z, 1.1);
  EXPECT_EQ(g.voroVertex[63].z, -1.1);
  EXPECT_TRUE(g.voroVertex[63].surfaceVertex);
}

TEST_F(TestSphere, EveryTrialAcceptedStillFitsAndASecondRunFreesTheFirst) {
  int calls = 0;
  // x, y, z of a trial: 16384 lies just inside, 0 gives -1.
  quorvel::setRandom15Source([&] { return (calls++ % 3 == 0) ? 0 : 16384; });
  VoronoiGrid g(nullptr);
  run(g);
  const std::size_t afterFirst = quorvel::recordMemoryInUse();
  calls = 0;
  // Each trial now yields the same point, 1/32767 on every axis. All are accepted, so equal
  // positions are no reason for rejection, and 250 random sites plus the 64 fixed ones give 314.
  // The random sites come first, at 0 to 249.
  quorvel::setRandom15Source([&] { return 16384; });
  EXPECT_EQ(run(g), " generate Voronoi Grid WITHOUT background grid...\nvorosize=314\n");
  ASSERT_GE(quorvel::recordCount(g.voroVertex), 314);
  EXPECT_EQ(g.voroVertex[249].index, 249);
  EXPECT_FALSE(g.voroVertex[249].surfaceVertex);
  EXPECT_DOUBLE_EQ(g.voroVertex[0].x, 2.0 * 16384 / 32767 - 1);
  EXPECT_TRUE(g.voroVertex[250].surfaceVertex);
  // If the first run's sites were still allocated, the memory in use would have grown by a whole
  // array and not by at most 14 records.
  EXPECT_LE(quorvel::recordMemoryInUse(), afterFirst + 14 * sizeof(Vertexx));
}

// Each of the 20 faces of an icosahedron splits into 4, which gives 80 triangles. The 12 corners
// and the 30 edge midpoints give the 42 vertices.
TEST(Icosphere, EightyTrianglesOnFortyTwoVertices) {
  VoronoiGrid g(nullptr);
  std::ostringstream out;
  std::list<ListTriangle> list;
  {
    quorvel::ScopedLogCapture capture(out);
    list = g.buildIcosphere();
  }
  EXPECT_EQ(out.str(), "size(triList)=80\n");
  ASSERT_EQ(list.size(), 80u);
  EXPECT_EQ(g.baseTriList.size(), 80u);
  EXPECT_TRUE(g.subTriList.empty());
  // First face (0,4,1) splits into (a, m_ab, m_ca) first, the middle one last.
  const double X = 0.5257311121191336, Z = 0.8506508083520399;
  const ListTriangle& first = list.front();
  EXPECT_EQ(first.a[0], -X);
  EXPECT_EQ(first.a[2], Z);
  // The sum of corner 0, (-X, 0, Z), and corner 4, (0, Z, X). Dividing by its length puts the edge
  // midpoint on the unit sphere; its y becomes 0.8507 / 1.7013 = 0.5.
  const double ab[3] = {-X, Z, X + Z};
  const double len = std::sqrt(ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]);
  EXPECT_NEAR(first.b[1], Z / len, 1e-15);
  const ListTriangle& fourth = *std::next(list.begin(), 3);
  // The middle triangle starts with the same midpoint m_ab, so the values must agree exactly.
  EXPECT_EQ(fourth.a[1], first.b[1]);

  out.str("");
  {
    quorvel::ScopedLogCapture capture(out);
    g.generateIcosphereSurface();
    g.generateIcosphereSurface();  // a second run replaces the first
  }
  EXPECT_EQ(out.str(),
            "size(triList)=80\nfertig mit std::list-conversion ...\n"
            "size(triList)=80\nfertig mit std::list-conversion ...\n");
  EXPECT_EQ(quorvel::recordCount(g.icoVertex), 1600);
  ASSERT_EQ(g.siteNodeList.size(), 42u);
  ASSERT_EQ(g.triNodeList.size(), 80u);
  for (const Vertexx& v : g.siteNodeList) {
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.9, 1e-12);
    EXPECT_TRUE(v.surfaceVertex);
  }
  EXPECT_EQ(g.icoVertex[42].x, -10.0);  // the first free slot
  // Corners of the triangle list must point at the nodes of siteNodeList itself. Comparing
  // addresses finds a corner that points at an equal vertex stored elsewhere, which comparing
  // coordinates would miss.
  std::set<const Vertexx*> copies;
  for (const Vertexx& v : g.siteNodeList) copies.insert(&v);
  for (const IcoTriangle& t : g.triNodeList) {
    for (const Vertexx* c : t.corners) EXPECT_EQ(copies.count(c), 1u);
    EXPECT_NEAR(std::sqrt(t.normal[0] * t.normal[0] + t.normal[1] * t.normal[1] +
                          t.normal[2] * t.normal[2]),
                0.1, 1e-12);
  }
  // The array form has its own links: its corners point into icoVertex, each at the slot given by
  // its own index, and not into the list.
  const IcoTriangle& t = g.icoTriangles[5];
  EXPECT_EQ(t.corners[0], &g.icoVertex[t.corners[0]->index]);
  EXPECT_DOUBLE_EQ(t.centroid[0], (t.corners[0]->x + t.corners[1]->x + t.corners[2]->x) / 3.0);
}

TEST(Icosphere, LevelZeroCopiesTheList) {
  VoronoiGrid g(nullptr);
  std::list<ListTriangle> one(1);
  one.front().a[0] = 3;
  one.front().b[1] = 1;
  one.front().c[2] = 1;
  std::ostringstream out;
  std::list<ListTriangle> result;
  {
    quorvel::ScopedLogCapture capture(out);
    result = g.subdivideTriangles(0, one);
  }
  EXPECT_EQ(out.str(), "subdivided ----------------------\n");
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(g.subTriList.front().a[0], 3);
  // The copy made by level 0 stays at the front of the list, so the four new triangles bring it to
  // 1 + 4 = 5.
  result = g.subdivideTriangles(5, one);  // any other level subdivides once, appending
  EXPECT_EQ(result.size(), 5u);
}

}  // namespace
