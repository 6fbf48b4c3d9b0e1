// The surface dual grid: bisector lines of a surface vertex, the dual edges
// built from their crossings with the surface triangles, and the command.
#include "grid/surface/surface_dual_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"

using quorvel::allocateRecords;

namespace {

std::string capture(const std::function<void()>& body) {
  std::ostringstream out;
  quorvel::ScopedLogCapture c(out);
  body();
  return out.str();
}

struct Host : quorvel::GridHost {
  int volumeEnabled = 0;
  int other = 0;
  void enableGridAction(quorvel::GridAction a) override {
    (a == quorvel::GridAction::GenerateVolumeGrid ? volumeEnabled : other)++;
  }
  void setGridPresent(bool) override { ++other; }
  void setTetragridPresent(bool) override { ++other; }
};

// One surface laid out by hand: positions, neighbour lists, triangles (three
// vertex positions each) and, per vertex, the triangles it lists.
struct Surface {
  std::vector<std::array<double, 3>> p;
  std::vector<std::vector<int>> nb;
  std::vector<std::array<int, 3>> tri;
  std::vector<std::vector<int>> vtri;

  void install(VoronoiGrid& g) const {
    const int n = static_cast<int>(p.size());
    g.NumberOfSurfaces = 1;
    g.suvosize = n;
    g.suvoVertex = allocateRecords<Vertexx*>(1);
    g.suvosizepart = allocateRecords<int>(1);
    g.surftrigrid = allocateRecords<SurfTri*>(1);
    g.surftrisizepart = allocateRecords<int>(1);
    g.suvosizepart[0] = n;
    g.surftrisizepart[0] = static_cast<int>(tri.size());
    Vertexx* vs = g.suvoVertex[0] = allocateRecords<Vertexx>(n);
    SurfTri* ts = g.surftrigrid[0] = allocateRecords<SurfTri>(static_cast<int>(tri.size()) + 1);
    for (size_t t = 0; t < tri.size(); ++t) {
      ts[t].index = static_cast<int>(t);
      for (int c = 0; c < 3; ++c) ts[t].corners[c] = &vs[tri[t][c]];
    }
    for (int i = 0; i < n; ++i) {
      Vertexx& v = vs[i];
      v.index = i;
      v.x = p[i][0];
      v.y = p[i][1];
      v.z = p[i][2];
      v.numnb = static_cast<int>(nb[i].size());
      for (int k = 0; k < v.numnb; ++k) v.nb[k] = &vs[nb[i][k]];
      v.numTriangles = static_cast<int>(vtri[i].size());
      for (int k = 0; k < v.numTriangles; ++k) v.triangles[k] = &ts[vtri[i][k]];
    }
  }
};

// A flat unit hexagon around vertex 0: ring vertices 1..6 at distance 1 in
// z = 0, triangles (0, k, k+1). The Voronoi cell of vertex 0 is the regular
// hexagon with side 1/sqrt(3) whose corners are the triangle centroids.
Surface hexagonFan() {
  Surface s;
  s.p.push_back({0, 0, 0});
  for (int k = 0; k < 6; ++k) {
    const double a = k * M_PI / 3;
    s.p.push_back({std::cos(a), std::sin(a), 0});
  }
  s.nb.push_back({1, 2, 3, 4, 5, 6});
  s.vtri.push_back({0, 1, 2, 3, 4, 5});
  for (int k = 1; k <= 6; ++k) {
    const int prev = k == 1 ? 6 : k - 1, next = k == 6 ? 1 : k + 1;
    s.tri.push_back({0, k, next});
    s.nb.push_back({0, prev, next});
    s.vtri.push_back({prev - 1, k - 1});
  }
  return s;
}

double centroidOf(const Surface& s, int t, int c) {
  return (s.p[s.tri[t][0]][c] + s.p[s.tri[t][1]][c] + s.p[s.tri[t][2]][c]) / 3;
}

TEST(SurfaceBisectorLine, SolvesBothPlanesWithZeroZAndUnitDirectionZ) {
  Vertexx v, a, b;
  v.x = 0.3, v.y = -0.2, v.z = 0.1;
  a.x = 1.2, a.y = 0.4, a.z = 0.7;
  b.x = -0.1, b.y = 1.1, b.z = -0.5;
  const auto pa = quorvel::surfaceBisector(v, a), pb = quorvel::surfaceBisector(v, b);
  IntersectionLine L;
  ASSERT_TRUE(quorvel::bisectorLine(pa, pb, 7, 9, L));
  EXPECT_EQ(L.point[2], 0.0);
  EXPECT_EQ(L.direction[2], 1.0);
  EXPECT_EQ(L.neighbours[0], 7);
  EXPECT_EQ(L.neighbours[1], 9);
  // Every point of the line is as far from v as from a and from b.
  for (double t : {-1.0, 0.0, 2.5}) {
    double q[3];
    for (int c = 0; c < 3; ++c) q[c] = L.point[c] + t * L.direction[c];
    const auto d2 = [&](const Vertexx& w) {
      return (q[0] - w.x) * (q[0] - w.x) + (q[1] - w.y) * (q[1] - w.y) +
             (q[2] - w.z) * (q[2] - w.z);
    };
    EXPECT_NEAR(d2(v), d2(a), 1e-9);
    EXPECT_NEAR(d2(v), d2(b), 1e-9);
  }
}

TEST(SurfaceIntersectionLines, FormsOneLinePerMutualPairAtTheCircumcentres) {
  VoronoiGrid g(nullptr);
  const Surface s = hexagonFan();
  s.install(g);
  IntersectionLine lines[20];
  int n = 0;
  const std::string out = capture([&] { n = g.surfaceIntersectionLines(0, lines, 0); });
  EXPECT_EQ(out, "elements in SURFACE intersectionLINEarray= 6\n");
  ASSERT_EQ(n, 6);
  // Pairs by list position: (1, 2), (1, 6), then (k, k+1).
  const int triangleOf[6] = {0, 5, 1, 2, 3, 4};
  for (int k = 0; k < 6; ++k) {
    const int t = triangleOf[k];
    EXPECT_NEAR(lines[k].point[0], centroidOf(s, t, 0), 1e-12) << k;
    EXPECT_NEAR(lines[k].point[1], centroidOf(s, t, 1), 1e-12) << k;
    EXPECT_NEAR(lines[k].direction[0], 0.0, 1e-12);
    EXPECT_NEAR(lines[k].direction[1], 0.0, 1e-12);
  }
  EXPECT_EQ(lines[0].neighbours[0], 1);
  EXPECT_EQ(lines[0].neighbours[1], 2);
  EXPECT_EQ(lines[1].neighbours[0], 1);
  EXPECT_EQ(lines[1].neighbours[1], 6);
}

TEST(SurfaceIntersectionLines, SkipsNonNeighboursParallelPlanesAndRepeats) {
  struct Case {
    const char* name;
    Surface s;
    int formed;
    int stored;
  };
  // Vertex 0 at the origin; vertex 1 and 2 mutual neighbours unless stated.
  Surface apart{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2}, {0}, {0}}, {}, {{}, {}, {}}};
  // Vertex 2 straight beyond vertex 1 seen from above: the normals agree in
  // xy (D = 0), and the planes meet in a line parallel to z = 0.
  Surface horizontal{{{0, 0, 0}, {1, 0, 0}, {2, 0, 1}}, {{1, 2}, {0, 2}, {0, 1}}, {}, {{}, {}, {}}};
  // Vertex 2 straight beyond vertex 1: parallel planes.
  Surface parallel{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{1, 2}, {0, 2}, {0, 1}}, {}, {{}, {}, {}}};
  // Vertex 2 listed twice: two exactly equal lines.
  Surface twice{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 2}, {0, 2}, {0, 1}}, {}, {{}, {}, {}}};
  for (const Case& c : {Case{"not neighbours", apart, 0, 0}, Case{"D = 0", horizontal, 1, 1},
                        Case{"parallel", parallel, 0, 0}, Case{"repeated", twice, 2, 1}}) {
    VoronoiGrid g(nullptr);
    c.s.install(g);
    IntersectionLine lines[20];
    int n = -1;
    const std::string out = capture([&] { n = g.surfaceIntersectionLines(0, lines, 0); });
    EXPECT_EQ(out, "elements in SURFACE intersectionLINEarray= " + std::to_string(c.formed) + "\n")
        << c.name;
    EXPECT_EQ(n, c.stored) << c.name;
  }
}

TEST(SurfaceIntersectionLines, StoresNoMoreThanTheTwentySlotsOfTheCaller) {
  // Nine neighbours, all neighbours of each other: 36 distinct lines.
  Surface s;
  s.p.push_back({0, 0, 0});
  s.nb.push_back({});
  s.vtri.push_back({});
  for (int k = 1; k <= 9; ++k) {
    const double a = k * 0.7;
    s.p.push_back({std::cos(a) * (1 + 0.1 * k), std::sin(a), 0.05 * k * k});
    s.nb[0].push_back(k);
    s.nb.push_back({0});
    for (int j = 1; j <= 9; ++j) {
      if (j != k) s.nb.back().push_back(j);
    }
    s.vtri.push_back({});
  }
  VoronoiGrid g(nullptr);
  s.install(g);
  std::vector<IntersectionLine> lines(20);  // exactly 20 on the heap: overruns show
  int n = 0;
  const std::string out = capture([&] { n = g.surfaceIntersectionLines(0, lines.data(), 0); });
  EXPECT_EQ(n, 20);
  EXPECT_NE(out.find("elements in SURFACE intersectionLINEarray= 36\n"), std::string::npos);
  EXPECT_NE(out.find("more than 20 intersection lines"), std::string::npos);
}

TEST(SurfaceDualGrid, HexagonEdgesAreBentThroughTheEdgeMidpoints) {
  Host host;
  VoronoiGrid g(&host);
  const Surface s = hexagonFan();
  s.install(g);
  const std::string out = capture([&] { g.computeSurfaceDualGrid(); });
  EXPECT_EQ(out.rfind("NumberofSurfaces=1\nelements in SURFACE intersectionLINEarray= 6\n", 0), 0u)
      << out;
  // Each of the six lines crosses a triangle for both of its neighbours.
  EXPECT_NE(out.find("Numberoflines != intersectcounter -> 6|12\n"), std::string::npos);
  EXPECT_EQ(host.volumeEnabled, 1);
  EXPECT_EQ(host.other, 0);
  ASSERT_NE(g.surfdualmesh, nullptr);
  EXPECT_EQ(quorvel::recordCount(g.surfdualmesh[0]), 50 * 7);
  EXPECT_EQ(quorvel::recordCount(g.surfinterfaceArray[0]), 60 * 7);
  const Vertexx& v = g.suvoVertex[0][0];
  for (int k = 0; k < 6; ++k) {
    const InterfaceWIN* e = v.interfaces[k];
    ASSERT_EQ(e, &g.surfinterfaceArray[0][k]);
    EXPECT_EQ(e->index, k);
    ASSERT_EQ(e->count, 3);
    EXPECT_NEAR(e->area, 1 / std::sqrt(3.0), 1e-12) << k;
    const DualMesh* mid = e->corners[2];
    ASSERT_NE(mid, nullptr);
    EXPECT_NEAR(mid->x, 0.5 * s.p[k + 1][0], 1e-12);
    EXPECT_NEAR(mid->y, 0.5 * s.p[k + 1][1], 1e-12);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(e->corners[c]->index, e->corners[c] - g.surfdualmesh[0]);
    }
  }
  // The last vertex's lines are kept for the debug view.
  EXPECT_EQ(g.intersectionLinesPresent, 1);
  EXPECT_EQ(g.numIntersectionLines, 2);
  EXPECT_EQ(g.intersectionLines[0].neighbours[0], 0);
  EXPECT_EQ(g.surfinterfacecounter, 6 + 6 * 3);
}

// The hexagon fan stood up in the plane y = 0: every bisector plane has a
// horizontal normal, so every line runs parallel to z = 0 (along y). The
// dual edges are those of the flat fan: the cell's perimeter is 2 sqrt(3).
TEST(SurfaceDualGrid, AVerticalFanGetsItsLines) {
  Host host;
  VoronoiGrid g(&host);
  Surface s = hexagonFan();
  for (auto& p : s.p) p = {p[0], 0.0, p[1]};
  s.install(g);
  IntersectionLine lines[20];
  int n = 0;
  capture([&] { n = g.surfaceIntersectionLines(0, lines, 0); });
  ASSERT_EQ(n, 6);
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(std::fabs(lines[k].direction[1]), 1.0, 1e-12) << k;
    EXPECT_NEAR(std::hypot(lines[k].point[0], lines[k].point[2]), 1 / std::sqrt(3.0), 1e-12);
  }
  capture([&] { g.computeSurfaceDualGrid(); });
  const Vertexx& v = g.suvoVertex[0][0];
  double perimeter = 0;
  for (int k = 0; k < v.numnb; ++k) {
    ASSERT_NE(v.interfaces[k], nullptr);
    EXPECT_NEAR(v.interfaces[k]->area, 1 / std::sqrt(3.0), 1e-12) << k;
    perimeter += v.interfaces[k]->area;
  }
  EXPECT_NEAR(perimeter, 2 * std::sqrt(3.0), 1e-12);
}

// The grid file and the deformations read the built rows by their counts.
TEST(SurfaceDualGrid, RecordsThePointAndEdgeCountsOfItsSurface) {
  Host host;
  VoronoiGrid g(&host);
  Surface s = hexagonFan();
  for (auto& p : s.p) p[2] += 1;  // above the deformation's threshold
  s.install(g);
  capture([&] { g.computeSurfaceDualGrid(); });
  ASSERT_EQ(quorvel::recordCount(g.surfdualsizepart), 1);
  ASSERT_EQ(quorvel::recordCount(g.surfinterfacesizepart), 1);
  EXPECT_EQ(g.surfdualsizepart[0], g.surfdualcounter);
  EXPECT_EQ(g.surfinterfacesizepart[0], g.surfinterfacecounter);
  EXPECT_EQ(g.surfinterfacecounter, 6 + 6 * 3);
  g.surfCenter = allocateRecords<double>(3);
  const int last = g.surfdualcounter - 1;
  const double z = g.surfdualmesh[0][last].z;
  ASSERT_GT(z, 0.507);
  g.deformSurfaceTop();
  EXPECT_DOUBLE_EQ(g.surfdualmesh[0][last].z, z - (z - 0.42) * (z - 0.42));
  EXPECT_DOUBLE_EQ(g.surfdualmesh[0][0].z, 1 - 0.58 * 0.58);
}

TEST(SurfaceDualGrid, CrossingsInOneOwnTriangleMakeAStraightEdge) {
  Host host;
  VoronoiGrid g(&host);
  Surface s = hexagonFan();
  // Vertex 0 lists one big triangle around the whole hexagon.
  s.p.push_back({-3, -3, 0});
  s.p.push_back({3, -3, 0});
  s.p.push_back({0, 4, 0});
  s.nb.insert(s.nb.end(), {{}, {}, {}});
  s.vtri.insert(s.vtri.end(), {{}, {}, {}});
  s.tri.push_back({7, 8, 9});
  s.vtri[0] = {6};
  s.install(g);
  capture([&] { g.computeSurfaceDualGrid(); });
  const Vertexx& v = g.suvoVertex[0][0];
  for (int k = 0; k < 6; ++k) {
    const InterfaceWIN* e = v.interfaces[k];
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 2) << k;
    EXPECT_EQ(e->corners[2], nullptr);
    EXPECT_NEAR(e->area, 1 / std::sqrt(3.0), 1e-12) << k;
  }
}

TEST(SurfaceDualGrid, AnEdgeWithOneCrossingEndsAtTheMidpoint) {
  Host host;
  VoronoiGrid g(&host);
  const Surface s = hexagonFan();
  s.install(g);
  const std::string out = capture([&] { g.computeSurfaceDualGrid(); });
  // Ring vertex 1: neighbour 0 (position 0) has two lines, neighbours 6 and 2
  // have one each.
  const Vertexx& v = g.suvoVertex[0][1];
  const InterfaceWIN* e = v.interfaces[1];
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->count, 3);
  for (int c = 0; c < 3; ++c) ASSERT_NE(e->corners[c], nullptr);
  EXPECT_EQ(e->corners[1], e->corners[2]);
  EXPECT_NEAR(e->area, 1 / (2 * std::sqrt(3.0)), 1e-12);
  EXPECT_NE(out.find("Surface vertex 1: the edge to neighbour 1 has 1 crossing point(s); it ends "
                     "at the edge midpoint.\n"),
            std::string::npos);
}

TEST(SurfaceDualGrid, AFullPointRowStopsTheBuildWithALine) {
  Host host;
  VoronoiGrid g(&host);
  hexagonFan().install(g);
  g.suvosize = 1;  // room for 50 points: the centre takes 18, each ring vertex 7
  const std::string out = capture([&] { g.computeSurfaceDualGrid(); });
  EXPECT_NE(out.find("The surface dual grid of surface 0 is full (50 points, 60 edges); building "
                     "stopped at vertex 5.\n"),
            std::string::npos)
      << out;
  EXPECT_LE(g.surfdualcounter, 50);
  EXPECT_EQ(g.suvoVertex[0][6].interfaces[0], nullptr);
}

TEST(SurfaceDualGrid, SecondRunReplacesTheRows) {
  Host host;
  VoronoiGrid g(&host);
  hexagonFan().install(g);
  capture([&] { g.computeSurfaceDualGrid(); });
  const std::size_t before = quorvel::recordMemoryInUse();
  capture([&] { g.computeSurfaceDualGrid(); });
  EXPECT_EQ(quorvel::recordMemoryInUse(), before);
  EXPECT_EQ(g.suvoVertex[0][0].interfaces[0], &g.surfinterfaceArray[0][0]);
}

TEST(SurfaceDualGrid, WithoutASurfaceGridNothingIsBuilt) {
  Host host;
  VoronoiGrid g(&host);
  g.NumberOfSurfaces = 1;
  const std::string out = capture([&] { g.computeSurfaceDualGrid(); });
  EXPECT_NE(out.find("No surface grid to build the surface dual grid on.\n"), std::string::npos);
  EXPECT_EQ(g.surfdualcounter, 0);
}

TEST(SurfaceIntersectionLinesNearest, KeepsTheLinesNoOtherCandidateIsCloserTo) {
  VoronoiGrid g(nullptr);
  hexagonFan().install(g);  // only seven vertices: fewer than 20 candidates
  std::vector<IntersectionLine> lines(20);
  int n = 0;
  const std::string out =
      capture([&] { n = g.surfaceIntersectionLinesNearest(0, lines.data(), 0); });
  // 15 ring pairs (the opposite ones, nearly parallel, meet far away); all
  // but the 6 lines around the centre lie closer to some ring vertex.
  EXPECT_EQ(out.rfind("elements in SURFACE intersectionLINEarray before removal= ", 0), 0u);
  EXPECT_NE(out.find("\nelements in SURFACE intersectionLINEarray after removal= 6\n"),
            std::string::npos);
  ASSERT_EQ(n, 6);
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(std::hypot(lines[k].point[0], lines[k].point[1]), 1 / std::sqrt(3.0), 1e-12);
    const int a = lines[k].neighbours[0], b = lines[k].neighbours[1];
    EXPECT_TRUE(std::abs(a - b) == 1 || std::abs(a - b) == 5) << a << " " << b;
  }
}

// A trapezoid in the plane x = 7 given out of order: base 4 at z = 0, top 2
// at z = 2, so its area centroid is at z = 8/9 while the corner mean is at 1.
TEST(SurfaceCellPolygonCentroid, AreaWeightedCentroidInTheBestPlane) {
  VoronoiGrid g(nullptr);
  Vertexx* sites = allocateRecords<Vertexx>(2);
  Vertexx* result = allocateRecords<Vertexx>(2);
  DualMesh* d = allocateRecords<DualMesh>(4);
  const double yz[4][2] = {{3, 2}, {0, 0}, {1, 2}, {4, 0}};
  for (int k = 0; k < 4; ++k) {
    d[k].index = k;
    d[k].x = 7;
    d[k].y = yz[k][0];
    d[k].z = yz[k][1];
    ASSERT_TRUE(sites[1].cellCorners.append(&d[k]));
  }
  sites[1].index = 1;
  sites[1].volume = 3.5;
  const std::string out = capture([&] { g.surfaceCellPolygonCentroid(sites, result, 1, 4); });
  EXPECT_EQ(out, "========== vi : 1\ntotalsp=7 2 0.888889\n");
  EXPECT_NEAR(result[1].z, 8.0 / 9.0, 1e-12);
  EXPECT_EQ(result[1].volume, 3.5);
  EXPECT_EQ(result[1].cellCorners.size(), 4);  // the closing corner is not added
  // Corners now run counter-clockwise from the upper right.
  EXPECT_EQ(sites[1].cellCorners[0], &d[0]);
  EXPECT_EQ(sites[1].cellCorners[1], &d[2]);
  EXPECT_EQ(sites[1].cellCorners[2], &d[1]);
  EXPECT_EQ(sites[1].cellCorners[3], &d[3]);
  quorvel::releaseRecords(sites);
  quorvel::releaseRecords(result);
  quorvel::releaseRecords(d);
}

TEST(SurfaceCellPolygonCentroid, TooFewCornersLeaveTheResultAlone) {
  VoronoiGrid g(nullptr);
  Vertexx* sites = allocateRecords<Vertexx>(1);
  Vertexx* result = allocateRecords<Vertexx>(1);
  result[0].x = 5;
  for (int n : {0, 1}) {
    const std::string out = capture([&] { g.surfaceCellPolygonCentroid(sites, result, 0, n); });
    EXPECT_NE(out.find("no centroid."), std::string::npos) << n;
    EXPECT_EQ(result[0].x, 5);
  }
  quorvel::releaseRecords(sites);
  quorvel::releaseRecords(result);
}

}  // namespace
