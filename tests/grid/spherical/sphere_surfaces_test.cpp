// Sphere surfaces: vertex counts from the ring formula, vertices on their
// sphere with radial normals, surface cells against the convex hull that
// qhull computes, the relaxation, and the partner sites and removal that tie
// the volume sites to the surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"
#include "support/qhull_tools.h"

using quorvel::testing::Point3;

namespace {

// The spacing falls with the cube root of the element count: 1000 elements give 1.2 / 10 = 0.12,
// and the default 1500 about 0.1048.
double spacingFor(int elements) { return 1.2 / std::pow(elements, 0.3333333333333333); }

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

double distance(const Vertexx& v, const double* c) {
  return std::sqrt((v.x - c[0]) * (v.x - c[0]) + (v.y - c[1]) * (v.y - c[1]) +
                   (v.z - c[2]) * (v.z - c[2]));
}

// A grid with `surfaces` empty surfaces and the spacing of `elements`.
struct SurfaceGrid {
  explicit SurfaceGrid(int surfaces, int elements = 1500) : grid(nullptr) {
    grid.NumberOfSurfaces = surfaces;
    grid.InitialGridSpacing = spacingFor(elements);
  }
  std::string generate(int s, double R, const double* c) {
    std::ostringstream log;
    quorvel::ScopedLogCapture capture(log);
    grid.GenerateSurface(s, R, c);
    return log.str();
  }
  std::string relax(int s, int passes) {
    std::ostringstream log;
    quorvel::ScopedLogCapture capture(log);
    grid.surfinnerVoro(s, passes);
    return log.str();
  }
  VoronoiGrid grid;
};

}  // namespace

TEST(SphereSurfaces, VertexCountsFollowTheRingFormula) {
  // Ring step and spacing along a ring both shrink as 1 / SurfaceAdjustment, so the count grows
  // roughly with its square: from 1.2 to 3.0 is a factor of 6.25, and 1642 becomes 10288. The
  // radius acts the same way: 0.8 squared is 0.64, and 1642 becomes 1054.
  struct Case {
    double R;
    double adjustment;
    int expected;
  } cases[] = {{1.0, 1.2, 1642}, {0.8, 1.2, 1054}, {1.0, 3.0, 10288}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.R);
    SurfaceGrid sg(1);
    sg.grid.SurfaceAdjustment = c.adjustment;
    const double centre[3] = {0, 0, 0};
    const std::string log = sg.generate(0, c.R, centre);
    EXPECT_EQ(sg.grid.suvosizepart[0], c.expected);
    EXPECT_EQ(sg.grid.suvosize, c.expected);
    EXPECT_EQ(quorvel::recordCount(sg.grid.suvoVertex[0]), c.expected);
    EXPECT_NE(log.find(std::string(73, '-') + "\nGenerateSurface called for SurfaceNumber = 0\n"),
              std::string::npos);
    EXPECT_NE(log.find("Number of suvonoiVertices (incl. surface)=" + std::to_string(c.expected) +
                       "\nSurface #0 number of elements = " + std::to_string(c.expected) + "\n"),
              std::string::npos);
  }
}

TEST(SphereSurfaces, RingReportListsEighteenRingsOfTheUnitSphere) {
  SurfaceGrid sg(1);
  const double centre[3] = {0, 0, 0};
  sg.generate(0, 1.0, centre);
  sg.grid.currentSurface = 0;
  std::ostringstream log;
  int total = 0;
  {
    quorvel::ScopedLogCapture capture(log);
    total = sg.grid.printSurfaceRings(1.0);
  }
  EXPECT_EQ(total, 1642);
  // A ring and its mirror share one report line, but both enter the total. The equator has 72
  // vertices and no mirror; the 17 rings above it hold 785, so 72 + 2 * 785 = 1642.
  EXPECT_EQ(countOf(log.str(), "numberofverticescurrentcircle="), 18);
  const int first = static_cast<int>(6.2834 * 1.2 / spacingFor(1500) + 0.5);
  EXPECT_NE(log.str().find("numberofverticescurrentcircle=" + std::to_string(first) + "\n"),
            std::string::npos);
}

TEST(SphereSurfaces, VerticesLieOnTheirSphereWithRadialNormals) {
  SurfaceGrid sg(2);
  const double centre[3] = {0.25, -0.5, 1.5};
  int draws = 0;
  // A counting source makes the number of draws checkable, three per vertex; the remainder keeps
  // its values within 0 to 32767.
  quorvel::setRandom15Source([&] {
    ++draws;
    return (draws * 7919) % 32768;
  });
  sg.generate(1, 0.8, centre);
  quorvel::setRandom15Source(nullptr);
  const int n = sg.grid.suvosizepart[1];
  ASSERT_EQ(n, 1054);
  EXPECT_EQ(draws, 3 * n);
  EXPECT_EQ(sg.grid.suvoVertex[0], nullptr);  // the other surface is untouched
  // Starts above the sphere's diameter of 1.6, so the first distance replaces it. surfMinSpacing
  // is compared with the smallest distance from vertex 0, not with the minimum over all pairs.
  double nearest = 10.0;
  for (int k = 0; k < n; ++k) {
    const Vertexx& v = sg.grid.suvoVertex[1][k];
    EXPECT_EQ(v.index, k);
    EXPECT_TRUE(v.surfaceVertex);
    EXPECT_FALSE(v.surf2Vertex);
    EXPECT_EQ(v.subdomain, 1);
    EXPECT_NEAR(distance(v, centre), 0.8, 1e-12);
    const double r[3] = {(v.x - centre[0]) / 0.8, (v.y - centre[1]) / 0.8, (v.z - centre[2]) / 0.8};
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(v.normal[d], r[d], 1e-12);
    if (k > 0) {
      const double p0[3] = {sg.grid.suvoVertex[1][0].x, sg.grid.suvoVertex[1][0].y,
                            sg.grid.suvoVertex[1][0].z};
      nearest = std::min(nearest, distance(v, p0));
    }
  }
  EXPECT_DOUBLE_EQ(sg.grid.surfMinSpacing[1], nearest);
}

// Ring by ring from the equator, each vertex of a doubled ring followed by
// its mirror; the offsets (5 r / 32767 - 1) 0.02 drawn x, y, z per vertex.
TEST(SphereSurfaces, VerticesFollowTheRingsAndTheirOffsets) {
  SurfaceGrid sg(1, 300);
  const double centre[3] = {0.25, -0.5, 1.5};
  const double R = 0.8;
  int draws = 0;
  const auto draw = [](int k) { return (k * 7919) % 32768; };
  // draw() depends on its argument alone, so the test can replay through used the sequence that
  // the generator consumed through draws.
  quorvel::setRandom15Source([&] { return draw(++draws); });
  sg.generate(0, R, centre);
  quorvel::setRandom15Source(nullptr);
  const double h = spacingFor(300), A = sg.grid.SurfaceAdjustment;
  // A chord of length h on a sphere of radius R spans 2 asin(h / 2R): about 0.224 rad for h =
  // 0.179 and R = 0.8, before the division by the adjustment.
  const double dtheta = 2.0 * std::asin(h / (2.0 * R)) / A;
  int used = 0;
  // The offsets are lopsided: a draw of 0 gives -0.02, a draw of 32767 gives +0.08.
  const auto offset = [&] { return (5.0 * draw(++used) / 32767.0 - 1.0) * 0.02; };
  int m = 0;
  int wrong = 0;
  // The offset moves a point off the sphere, so it is scaled back to length R before the centre is
  // added. ASSERT_LT leaves this lambda alone, which still keeps the index m within the row.
  // Mismatches go into one counter.
  const auto expectVertex = [&](double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    const double want[3] = {x * R / len + centre[0], y * R / len + centre[1],
                            z * R / len + centre[2]};
    ASSERT_LT(m, sg.grid.suvosizepart[0]);
    const Vertexx& v = sg.grid.suvoVertex[0][m];
    const double got[3] = {v.x, v.y, v.z};
    for (int d = 0; d < 3; ++d) wrong += std::fabs(got[d] - want[d]) > 1e-12;
    ++m;
  };
  // The start is slightly above pi / 2, so the first ring stands for the equator. It gets no
  // mirror: the condition theta < 1.57085 below compares with the same literal and is false on the
  // first pass.
  for (double theta = 1.57085; theta > 0; theta -= dtheta) {
    const int n = static_cast<int>(std::sin(theta) * 6.2834 * R * A / h + 0.5);
    for (int j = 0; j < n; ++j) {
      const double phi = 2.0 * 3.1417 * j / n;
      const double rx = R * std::sin(theta) * std::cos(phi);
      const double ry = R * std::sin(theta) * std::sin(phi);
      const double rz = R * std::cos(theta);
      // Separate declarations fix the draw order; C++ does not specify the order in which function
      // arguments are evaluated, so calls inside expectVertex(...) could swap x, y and z.
      const double r1 = offset(), r2 = offset(), r3 = offset();
      expectVertex(rx + r1, ry + r2, rz + r3);
      if (theta < 1.57085) {
        const double q1 = offset(), q2 = offset(), q3 = offset();
        expectVertex(rx + q1, ry + q2, -rz + q3);
      }
    }
  }
  EXPECT_EQ(m, sg.grid.suvosizepart[0]);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(used, draws);
}

// Seven vertices and the pole on one small circle: every pair of the pole's
// bisectors with them meets at the circle's centre, more corner points than
// a surface cell holds.
TEST(SphereSurfaces, SurfaceCellsCutAtTheirCapacitySaySo) {
  SurfaceGrid sg(1);
  const double centre[3] = {0, 0, 0};
  sg.generate(0, 1.0, centre);
  Vertexx* row = sg.grid.suvoVertex[0];
  // The circle of the unit sphere at distance 0.1 from X = (0.1, 0, 1).
  const double X[3] = {0.1, 0, 1};
  const double lx = std::sqrt(1.01);
  const double axis[3] = {X[0] / lx, 0, X[2] / lx};
  // A unit vector q lies 0.1 from X when 1 + 1.01 - 2 q . X = 0.01, that is q . X = 1, so its part
  // along the axis is 1 / |X|. The pole (0, 0, 1) meets this too.
  const double along = 1.0 / lx;                         // q . axis on the circle
  const double across = std::sqrt(1.0 - along * along);  // circle radius
  const double u[3] = {axis[2], 0, -axis[0]};            // p = along axis - across u
  const double w[3] = {0, 1, 0};
  std::vector<std::array<double, 3>> at;
  for (int k = 0; k < 8; ++k) {
    // Starting at pi gives cos a = -1 and sin a = 0, hence along axis - across u, the pole itself;
    // the steps of pi / 4 then add the other seven.
    const double a = M_PI + k * M_PI / 4;
    std::array<double, 3> q;
    for (int d = 0; d < 3; ++d) {
      q[d] = along * axis[d] + across * (std::cos(a) * u[d] + std::sin(a) * w[d]);
    }
    at.push_back(q);
  }
  // The seven bisectors all pass through X and leave the pole's cell open on one side. The four
  // equatorial points close it in the tangent plane z = 1, at x = 1, x = -1, y = 1 and y = -1.
  for (const auto& q : std::vector<std::array<double, 3>>{
           {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, -1}}) {
    at.push_back(q);
  }
  for (std::size_t k = 0; k < at.size(); ++k) {
    row[k].x = at[k][0];
    row[k].y = at[k][1];
    row[k].z = at[k][2];
  }
  ASSERT_NEAR(row[0].x, 0, 1e-12);  // the first is the pole
  ASSERT_NEAR(row[0].z, 1, 1e-12);
  sg.grid.suvosizepart[0] = static_cast<int>(at.size());
  const std::string log = sg.relax(0, 1);
  const std::string head = "The surface cell of vertex 0 on surface 0 has ";
  const std::size_t line = log.find(head);
  ASSERT_NE(line, std::string::npos) << log;
  const int count = std::stoi(log.substr(line + head.size()));
  // Seven lines through X make 7 * 6 / 2 = 21 pairwise crossings, one more than the 20 corners
  // kept. The other bisectors may add more, so 21 is a lower bound.
  EXPECT_GE(count, 21);
  EXPECT_NE(log.find(std::to_string(count) + " corner points; only the first 20 are kept.\n", line),
            std::string::npos);
}

TEST(SphereSurfaces, SettingsThatGiveNoRingStepAreRefused) {
  // The ring step is divided by SurfaceAdjustment: zero would give no finite step, and -1 a
  // negative one, with which theta would grow and the ring loop would not end. The refusal must
  // leave the row unallocated, hence the null check.
  for (double adjustment : {0.0, -1.0}) {
    SurfaceGrid sg(1);
    sg.grid.SurfaceAdjustment = adjustment;
    const double centre[3] = {0, 0, 0};
    const std::string log = sg.generate(0, 1.0, centre);
    EXPECT_NE(log.find("GenerateSurface: radius, grid spacing and SurfaceAdjustment must be "
                       "positive numbers.\n"),
              std::string::npos);
    EXPECT_EQ(sg.grid.suvoVertex[0], nullptr);
  }
}

TEST(SphereSurfaces, SurfaceCellsAreTheDualOfTheConvexHull) {
  if (!quorvel::testing::qhullToolsPresent()) GTEST_SKIP() << "qhull tools not installed";
  SurfaceGrid sg(1, 200);
  const double centre[3] = {0.3, -0.2, 0.1};
  quorvel::seedRandom15(7);
  sg.generate(0, 1.0, centre);
  const int n = sg.grid.suvosizepart[0];
  ASSERT_GT(n, 100);
  // relax() moves the vertices after building the cells, so the geometry below is checked against
  // these saved positions.
  std::vector<Point3> before(n);
  for (int k = 0; k < n; ++k) {
    const Vertexx& v = sg.grid.suvoVertex[0][k];
    before[k] = {v.x, v.y, v.z};
  }
  sg.relax(0, 1);
  std::set<std::array<int, 2>> ours;
  const Vertexx* row = sg.grid.suvoVertex[0];
  int edges = 0;
  for (int i = 0; i < n; ++i) {
    const Vertexx& v = row[i];
    for (int k = 0; k < v.numnb; ++k) {
      ASSERT_NE(v.nb[k], nullptr);
      // Neighbours point into the same row, so the pointer difference is the index. Storing the
      // pair in ascending order lets (3, 7) and (7, 3) become one entry.
      const int j = static_cast<int>(v.nb[k] - row);
      ours.insert({std::min(i, j), std::max(i, j)});
      const InterfaceWIN* edge = v.interfaces[k];
      ASSERT_NE(edge, nullptr);
      ++edges;
      // Each edge of a generic arrangement has its two cell corners, both
      // as far from the two vertices, in i's tangent plane at the old position.
      ASSERT_EQ(edge->count, 2);
      const DualMesh* a = edge->corners[0];
      const DualMesh* b = edge->corners[1];
      EXPECT_NEAR(edge->area, std::hypot(a->x - b->x, a->y - b->y, a->z - b->z), 1e-15);
      for (const DualMesh* c : {a, b}) {
        const double di = std::hypot(c->x - before[i][0], c->y - before[i][1], c->z - before[i][2]);
        const double dj = std::hypot(c->x - before[j][0], c->y - before[j][1], c->z - before[j][2]);
        EXPECT_NEAR(di, dj, 1e-9);
        const double t[3] = {before[i][0] - centre[0], before[i][1] - centre[1],
                             before[i][2] - centre[2]};
        // The radius vector t has length 1 here, so this product is the distance from the tangent
        // plane itself.
        const double off = (c->x - before[i][0]) * t[0] + (c->y - before[i][1]) * t[1] +
                           (c->z - before[i][2]) * t[2];
        EXPECT_NEAR(off, 0, 1e-12);
      }
    }
  }
  // For points on a sphere in general position, two cells share an edge exactly when their
  // vertices are joined by an edge of the convex hull.
  const auto hull = quorvel::testing::qhullHullEdges(before);
  const std::set<std::array<int, 2>> theirs(hull.begin(), hull.end());
  EXPECT_EQ(ours, theirs);
  // Every pair is seen from both sides.
  EXPECT_EQ(edges, 2 * static_cast<int>(theirs.size()));
  EXPECT_EQ(sg.grid.surfinterfacesizepart[0], edges);
  // Corners are counted per edge and not shared between edges: 294 hull edges would give 588
  // surface edges and 1176 corners.
  EXPECT_EQ(sg.grid.surfdualsizepart[0], 2 * edges);
}

TEST(SphereSurfaces, RelaxationKeepsVerticesOnTheSphereAndReportsEveryPass) {
  SurfaceGrid sg(1, 300);
  const double centre[3] = {0, 0, 0.5};
  sg.generate(0, 1.0, centre);
  const std::string log = sg.relax(0, 5);
  EXPECT_EQ(countOf(log, "centroids have moved on average: "), 5);
  EXPECT_EQ(countOf(log, "driftfac for surface = 0\n"), 5);
  EXPECT_EQ(log.rfind("end surfinnervoro.\n"),
            log.size() - std::string("end surfinnervoro.\n").size());
  const int n = sg.grid.suvosizepart[0];
  EXPECT_EQ(log.find(" -------------> IN surfinnerVoro() ...\n ------- number of surface elements "
                     "(SurfaceNumber=0) : " +
                     std::to_string(n) + " Radius=1\n"),
            0u);
  double area = 0;
  for (int k = 0; k < n; ++k) {
    const Vertexx& v = sg.grid.suvoVertex[0][k];
    EXPECT_NEAR(distance(v, centre), 1.0, 1e-12);
    EXPECT_GT(v.volume, 0);
    // For a surface vertex, volume holds the area of its cell.
    area += v.volume;
    // The normals moved with their vertices.
    EXPECT_NEAR(v.normal[0], v.x - centre[0], 1e-12);
    EXPECT_NEAR(v.normal[2], v.z - centre[2], 1e-12);
  }
  // The cells tile the polyhedron of tangent planes, a little larger than
  // the sphere.
  EXPECT_GT(area, 4 * M_PI);
  EXPECT_LT(area, 4 * M_PI * 1.05);
}

TEST(SphereSurfaces, PartnerSitesForTwoSurfaces) {
  SurfaceGrid sg(2, 100);
  const double centre[3] = {0, 0, 0};
  sg.generate(0, 0.8, centre);
  sg.generate(1, 1.0, centre);
  const int n0 = sg.grid.suvosizepart[0], n1 = sg.grid.suvosizepart[1];
  sg.grid.voroVertex = quorvel::allocateRecords<Vertexx>(3 + 2 * (n0 + n1));
  sg.grid.oldvoroVertex = quorvel::allocateRecords<Vertexx>(3 + 2 * (n0 + n1));
  sg.grid.vorosize = 3;
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    sg.grid.addSubSurfaceVolumeElements();
  }
  EXPECT_EQ(log.str(),
            std::string(57, '-') +
                "\n-----> addSubSurfaceVolumeElements :\nNumberOfSurfaces=2\nvorosize "
                "before adding == vorosizeNOsubsurface=3\nadded subsurfacevolumeelements\n");
  ASSERT_EQ(sg.grid.vorosize, 3 + 2 * (n0 + n1));
  // About 0.0011, so the radii are near 0.9989 R and 1.0011 R. The exponent is 0.33, unlike the
  // one in spacingFor(), and the 1e-12 tolerance tells them apart.
  const double delta = 0.05 * 0.1 / std::pow(100.0, 0.33);
  int at = 3;
  for (int s = 0; s < 2; ++s) {
    const int n = s == 0 ? n0 : n1;
    const double R = s == 0 ? 0.8 : 1.0;
    // Sites are stored surface by surface, the inner layer before the outer. Subdomain s + outer
    // numbers the regions between: the outside of surface 0 and the inside of surface 1 are both
    // 1. Of the four layers, the outer one of the last surface alone is surf2Vertex.
    for (int outer = 0; outer < 2; ++outer) {
      for (int k = 0; k < n; ++k, ++at) {
        const Vertexx& site = sg.grid.voroVertex[at];
        Vertexx& e = sg.grid.suvoVertex[s][k];
        EXPECT_EQ(site.index, at);
        EXPECT_TRUE(site.surfaceVertex);
        EXPECT_EQ(site.surf2Vertex, outer == 1 && s == 1);
        EXPECT_EQ(site.subdomain, s + outer);
        EXPECT_EQ(site.surfaceLink, &e);
        EXPECT_NEAR(distance(site, centre), R * (outer ? 1 + delta : 1 - delta), 1e-12);
        EXPECT_EQ(outer ? e.outerLink : e.surfaceLink, &site);
      }
    }
  }
  for (int i = 3; i < sg.grid.vorosize; ++i) {
    const Vertexx& site = sg.grid.voroVertex[i];
    const Vertexx* e = site.surfaceLink;
    ASSERT_NE(site.partnerLink, nullptr);
    if (site.surf2Vertex) {
      EXPECT_EQ(site.partnerLink, e->surfaceLink);
    } else {
      EXPECT_EQ(site.partnerLink, e->outerLink);
    }
  }
}

TEST(SphereSurfaces, PartnerSitesThatDoNotFitAreRefused) {
  SurfaceGrid sg(1, 100);
  const double centre[3] = {0, 0, 0};
  sg.generate(0, 1.0, centre);
  sg.grid.voroVertex = quorvel::allocateRecords<Vertexx>(10);
  sg.grid.oldvoroVertex = quorvel::allocateRecords<Vertexx>(10);
  // Two of ten slots are used, and two sites per surface vertex do not fit in the other eight. No
  // partial layer may be counted, so vorosize stays 2.
  sg.grid.vorosize = 2;
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    sg.grid.addSubSurfaceVolumeElements();
  }
  EXPECT_NE(log.str().find("The site arrays cannot hold the partner sites of surface 0.\n"),
            std::string::npos);
  EXPECT_EQ(sg.grid.vorosize, 2);
}

TEST(SphereSurfaces, SitesNearTheSurfaceAreRemoved) {
  SurfaceGrid sg(1, 200);
  const double centre[3] = {0, 0, 0};
  sg.generate(0, 1.0, centre);
  sg.relax(0, 1);
  const Vertexx& e = sg.grid.suvoVertex[0][5];
  sg.grid.voroVertex = quorvel::allocateRecords<Vertexx>(4);
  sg.grid.vorosize = 4;
  // The sites lie on the radius through vertex 5, at 0.9, 0.005, 0.5 and 0.01 below the surface.
  // Site 1 is the one removed; site 3 is close too but is kept by its surfaceVertex flag.
  const double scale[4] = {0.1, 0.995, 0.5, 0.99};
  for (int k = 0; k < 4; ++k) {
    Vertexx& v = sg.grid.voroVertex[k];
    v.index = k;
    v.x = e.x * scale[k];
    v.y = e.y * scale[k];
    v.z = e.z * scale[k];
    // The index stays with the slot, so subdomain serves as the tag that shows which site moved:
    // 13 in slot 1 is the former site 3.
    v.subdomain = static_cast<std::int16_t>(10 + k);
  }
  sg.grid.voroVertex[3].surfaceVertex = true;  // surface-layer sites stay
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    sg.grid.removeVerticesNearSurface();
  }
  EXPECT_EQ(log.str(), "finished removal, numberofdeletedvertices=1\n");
  ASSERT_EQ(sg.grid.vorosize, 3);
  // The last site took the removed one's slot, which keeps its index.
  EXPECT_EQ(sg.grid.voroVertex[1].index, 1);
  EXPECT_EQ(sg.grid.voroVertex[1].subdomain, 13);
  EXPECT_TRUE(sg.grid.voroVertex[1].surfaceVertex);
  EXPECT_EQ(sg.grid.voroVertex[0].subdomain, 10);
  EXPECT_EQ(sg.grid.voroVertex[2].subdomain, 12);
}

TEST(SphereSurfaces, OperationsOnAGridWithoutSurfacesReportAndKeepItIntact) {
  VoronoiGrid grid(nullptr);
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    // No surface exists here and suvoVertex is null, so the surface number must be checked before
    // the rows are followed. Removal is not refused but reports zero deletions.
    grid.surfinnerVoro(0, 2);
    grid.removeVerticesNearSurface();
    grid.addSubSurfaceVolumeElements();
    const double centre[3] = {0, 0, 0};
    grid.GenerateSurface(3, 1.0, centre);
  }
  const std::string text = log.str();
  EXPECT_NE(text.find("surfinnerVoro: there is no surface 0.\n"), std::string::npos);
  EXPECT_NE(text.find("finished removal, numberofdeletedvertices=0\n"), std::string::npos);
  EXPECT_NE(text.find("addSubSurfaceVolumeElements: there is no surface 0.\n"), std::string::npos);
  EXPECT_NE(text.find("GenerateSurface: there is no surface 3.\n"), std::string::npos);
  EXPECT_EQ(grid.vorosize, 0);
  EXPECT_EQ(grid.suvoVertex, nullptr);
}
