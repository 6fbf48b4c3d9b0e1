// The dual tetrahedral grid, the surface triangles, the tetra file and its
// redundancy check, and the line-triangle test command.
#include "grid/dual/tetra_grid.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <set>
#include <sstream>

#include "grid/kernel/record_arrays.h"
#include "grid/kernel/voronoi_cell_construction.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"
#include "tests/grid/files/grid_file_fixtures.h"
#include "tests/support/qhull_tools.h"

using quorvel::allocateRecords;

namespace {

using Quad = std::array<int, 4>;
using Triple = std::array<int, 3>;

// Runs the body with the log redirected into a string and returns what was written. Some tests
// compare that text exactly; others call it only to keep the test output quiet.
std::string capture(const std::function<void()>& body) {
  std::ostringstream out;
  quorvel::ScopedLogCapture c(out);
  body();
  return out.str();
}

// Five sites around one corner c = (1, 1, 1) that all of them meet, every
// site a neighbour of every other. A face holds c when its two sites are
// equally far from it; site 3 can be moved off that distance first.
struct StarGrid {
  VoronoiGrid g{nullptr};
  // Moves site 3 along z only, away from c. Its distance to c then grows by about site3Off /
  // sqrt(3), since the z part is one of three equal parts of the distance.
  explicit StarGrid(double site3Off = 0) {
    // With no offset all five sites are sqrt(3) away from c: each coordinate is 0 or 2 and so
    // differs from 1 by exactly 1.
    const double p[5][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2 + site3Off}, {2, 2, 2}};
    g.vorosize = 5;
    g.voroVertex = allocateRecords<Vertexx>(5);
    g.dualsize = 1;
    g.dualmesh = allocateRecords<DualMesh>(1);
    g.dualmesh[0] = DualMesh{0, 1, 1, 1, 0, 0, 0, 0};
    // Five sites with four neighbours each give 20 faces: every ordered pair gets its own record,
    // so two neighbours do not share one.
    g.interfaceArray = allocateRecords<InterfaceWIN>(20);
    const auto d = [&](int i) {
      return std::sqrt((p[i][0] - 1) * (p[i][0] - 1) + (p[i][1] - 1) * (p[i][1] - 1) +
                       (p[i][2] - 1) * (p[i][2] - 1));
    };
    for (int i = 0; i < 5; ++i) {
      Vertexx& v = g.voroVertex[i];
      v.index = i;
      v.x = p[i][0];
      v.y = p[i][1];
      v.z = p[i][2];
      for (int j = 0; j < 5; ++j) {
        if (j == i) continue;
        InterfaceWIN& f = g.interfaceArray[g.interfacesize];
        // interfacesize is both the next free slot and the new face's index, so index and position
        // agree.
        f.index = g.interfacesize++;
        // The face gets the corner only if both sites are equally far from it. Otherwise it stays
        // without corners, but the two sites remain neighbours.
        if (std::fabs(d(i) - d(j)) < 1e-6) {
          DualMesh* c = &g.dualmesh[0];
          f.corners.assign(&c, 1);
          f.count = 1;
        }
        // nb and interfaces are parallel lists: position k in both means the same neighbour. The
        // count may therefore rise only after both entries are written.
        v.nb[v.numnb] = &g.voroVertex[j];
        v.interfaces[v.numnb++] = &f;
      }
    }
    // No surface by default, so a run builds tetrahedra only. addTetrahedronSurface changes this
    // for the tests that need triangles.
    g.NumberOfSurfaces = 0;
  }
  // Returns the site indices in stored order, unsorted, so comparisons also cover the order in
  // which the sites were taken. On the way it checks that each record's index equals its position.
  std::vector<Quad> tetras() const {
    std::vector<Quad> out;
    for (int k = 0; k < g.tetrasize; ++k) {
      EXPECT_EQ(g.tetragrid[k].index, k);
      Quad q;
      for (int j = 0; j < 4; ++j) q[j] = g.tetragrid[k].sites[j]->index;
      out.push_back(q);
    }
    return out;
  }
};

// A regular tetrahedron around the origin as a surface: every vertex a
// neighbour of the other three.
void addTetrahedronSurface(VoronoiGrid& g) {
  // Alternate corners of a cube centred on the origin. Because the origin lies inside, the
  // centroid of each side points outwards and can serve as the reference for the normals.
  const double p[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
  g.NumberOfSurfaces = 1;
  g.suvoVertex = allocateRecords<Vertexx*>(1);
  g.suvosizepart = allocateRecords<int>(1);
  g.suvosizepart[0] = 4;
  Vertexx* row = g.suvoVertex[0] = allocateRecords<Vertexx>(4);
  for (int i = 0; i < 4; ++i) {
    row[i].index = i;
    row[i].x = p[i][0];
    row[i].y = p[i][1];
    row[i].z = p[i][2];
    for (int j = 0; j < 4; ++j) {
      if (j != i) row[i].nb[row[i].numnb++] = &row[j];
    }
  }
}

// A key that ignores which corner comes first and the turning sense, so the copies of one triangle
// found from different vertices compare equal.
Triple sorted(const SurfTri& t) {
  Triple k{t.corners[0]->index, t.corners[1]->index, t.corners[2]->index};
  std::sort(k.begin(), k.end());
  return k;
}

}  // namespace

TEST(TetraGrid, LineTriangleTestCommandPrintsOneLine) {
  VoronoiGrid g(nullptr);
  // Starts at a value the command does not return, so the check below fails if the assignment
  // never happened.
  int result = -1;
  const std::string out = capture([&] { result = g.testLineTriangleIntersection(); });
  EXPECT_EQ(out, "LineTriangleIntersection = 1IntersectVertex : 0.222,0.222,0\n");
  EXPECT_EQ(result, 0);
}

TEST(TetraGrid, TetrahedraFromEquidistantNeighbours) {
  struct Case {
    const char* name;
    int surf2;  // site outside the outer surface, -1 for none
    std::vector<Quad> expected;
  };
  // With all sites inside, site 0 takes 1, 2 and 3. Sites 1, 2 and 3 arrive at the same four
  // sites, and site 4 takes 0, 1 and 2, which is new. With site 2 outside, site 0 takes 1, 3 and
  // 4, and the others repeat that set.
  const Case cases[] = {
      // The fourth equidistant neighbour is ignored; {4,0,1,2} shares only
      // three sites with {0,1,2,3} and is kept; the others repeat.
      {"all sites", -1, {{0, 1, 2, 3}, {4, 0, 1, 2}}},
      // Site 4 builds nothing and is never taken.
      {"site 4 outside", 4, {{0, 1, 2, 3}}},
      {"site 2 outside", 2, {{0, 1, 3, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StarGrid star;
    if (c.surf2 >= 0) star.g.voroVertex[c.surf2].surf2Vertex = true;
    const std::string out = capture([&] { star.g.computeDualTetraGrid(); });
    EXPECT_EQ(star.tetras(), c.expected);
    EXPECT_EQ(out,
              "Computing dual tetrahedral grid ...\n"
              "generated tetragrid, number of elements (): " +
                  std::to_string(c.expected.size()) + "\n");
    EXPECT_TRUE(star.g.tetragridPresent);
  }
}

TEST(TetraGrid, EquidistanceWithinTheTolerance) {
  // Site 3 a little off the common distance: within 1e-6 it still counts.
  for (double off : {5e-7, 2e-6}) {
    StarGrid star(off * std::sqrt(3.0));  // its distance grows by about off
    capture([&] { star.g.computeDualTetraGrid(); });
    const auto t = star.tetras();
    // Only the first tetrahedron is looked at. With site 3 too far off, site 0 has to take 1, 2
    // and 4, so the result is not empty but differs. The test for empty protects t[0].
    const bool taken = !t.empty() && t[0] == Quad{0, 1, 2, 3};
    EXPECT_EQ(taken, off < 1e-6) << off;
  }
}

TEST(TetraGrid, SitesMovedAfterTheirCellsWereBuilt) {
  const std::vector<Quad> expected = {{0, 1, 2, 3}, {4, 0, 1, 2}};
  // The earlier copies decide the distances.
  StarGrid star;
  // The copies are taken before the sites move, so they still hold the positions that are equally
  // far from the corner.
  star.g.oldvoroVertex = allocateRecords<Vertexx>(5);
  for (int i = 0; i < 5; ++i) star.g.oldvoroVertex[i] = star.g.voroVertex[i];
  // Shifts site i by 0.01 * i, up to 0.04. That is far beyond the tolerance of 1e-6, so the new
  // positions alone would not give these tetrahedra.
  for (int i = 0; i < 5; ++i) star.g.voroVertex[i].x += 0.01 * i;
  capture([&] { star.g.computeDualTetraGrid(); });
  EXPECT_EQ(star.tetras(), expected);
  // Without them (a loaded grid), the faces that hold the corner do.
  StarGrid moved;
  // The faces were given their corner in the constructor, before this shift, and keep it.
  // oldvoroVertex is left unset here.
  for (int i = 0; i < 5; ++i) moved.g.voroVertex[i].x += 0.01 * i;
  capture([&] { moved.g.computeDualTetraGrid(); });
  EXPECT_EQ(moved.tetras(), expected);
}

TEST(TetraGrid, SurfaceTrianglesWithOutwardNormals) {
  StarGrid star;
  addTetrahedronSurface(star.g);
  std::string out;
  // Runs twice on the same grid so that the checks below also catch lists that are extended
  // instead of rebuilt.
  for (int run = 0; run < 2; ++run) out = capture([&] { star.g.computeDualTetraGrid(); });
  EXPECT_NE(out.find("Number of triangle elements in dual surface grid #0 = 12\n"),
            std::string::npos);
  // Each of the four vertices finds one triangle for each of its three pairs of neighbours: 4 * 3
  // = 12. This is an ASSERT because the loop below reads twelve records.
  ASSERT_EQ(star.g.surftrisizepart[0], 12);
  EXPECT_EQ(star.g.lastsurftrisize, 12);
  std::map<Triple, int> copies;
  for (int k = 0; k < 12; ++k) {
    const SurfTri& t = star.g.surftrigrid[0][k];
    EXPECT_EQ(t.index, k);
    ++copies[sorted(t)];
    const double c[3] = {(t.corners[0]->x + t.corners[1]->x + t.corners[2]->x) / 3,
                         (t.corners[0]->y + t.corners[1]->y + t.corners[2]->y) / 3,
                         (t.corners[0]->z + t.corners[1]->z + t.corners[2]->z) / 3};
    EXPECT_NEAR(VoronoiGrid::dotProduct(t.normal, t.normal), 1.0, 1e-12);
    // For this tetrahedron a side's centroid, such as (1/3, 1/3, -1/3), is 0.577 away from the
    // origin and parallel to the outward normal. The product is thus about 0.577, while an inward
    // normal would give -0.577.
    EXPECT_GT(VoronoiGrid::dotProduct(t.normal, c), 0.5);
    EXPECT_NEAR(t.centroid[0], c[0], 1e-15);
  }
  EXPECT_EQ(copies.size(), 4u);
  // Four different triangles, each found once from each of its corners, account for all twelve.
  for (const auto& e : copies) EXPECT_EQ(e.second, 3);
  // Each vertex lists the three triangles it found, once, after two runs.
  for (int i = 0; i < 4; ++i) {
    const Vertexx& v = star.g.suvoVertex[0][i];
    // A list that was not cleared between the runs would hold six entries. The triangles a vertex
    // found are those that have it as their first corner.
    ASSERT_EQ(v.numTriangles, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(v.triangles[k]->corners[0], &v);
  }
}

TEST(TetraGrid, NoTriangleWithoutMutualNeighbours) {
  struct Case {
    const char* name;
    bool repeat;  // vertex 1 names vertex 2 twice (and 3 no more)
    int expected;
  };
  // In the first case vertices 1, 2 and 3 still name each other, and each finds the triangle
  // 1-2-3, which gives three copies. Vertex 0 is still named by the others, but it names nobody
  // and so belongs to no triangle.
  for (const Case& c : {Case{"vertex 0 without neighbours", false, 3},
                        Case{"and a neighbour named twice", true, 0}}) {
    SCOPED_TRACE(c.name);
    StarGrid star;
    addTetrahedronSurface(star.g);
    Vertexx* row = star.g.suvoVertex[0];
    row[0].numnb = 0;
    // The list of vertex 1 was 0, 2, 3 and becomes 0, 2, 2. Vertex 3 still names 1 but 1 no longer
    // names 3, so the pair is not mutual and even 1-2-3 disappears. The doubled entry must not
    // produce a triangle with vertex 2 in it twice.
    if (c.repeat) row[1].nb[2] = &row[2];
    capture([&] { star.g.computeDualTetraGrid(); });
    ASSERT_EQ(star.g.surftrisizepart[0], c.expected);
    for (int k = 0; k < c.expected; ++k) {
      EXPECT_EQ(sorted(star.g.surftrigrid[0][k]), (Triple{1, 2, 3}));
    }
    EXPECT_EQ(row[0].numTriangles, 0);
  }
}

namespace {

// The real qhull tool on the given points; empty when it is not there.
std::string qhull(const char* tool, const QStringList& options,
                  const std::vector<std::array<double, 3>>& points) {
  const QString program = quorvel::testing::qhullTool(tool);
  // The empty string is the signal for the callers to skip their test instead of failing on a
  // machine without the tools.
  if (program.isEmpty()) return "";
  return quorvel::testing::runQhullTool(program, options, quorvel::testing::qhullPointInput(points))
      .toStdString();
}

std::vector<std::array<double, 3>> jitteredLattice(int n) {
  // A fixed seed gives the same points in every run, so a failure can be repeated.
  quorvel::seedRandom15(7);
  std::vector<std::array<double, 3>> out;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) {
        std::array<double, 3> p{double(i), double(j), double(k)};
        // Moves each coordinate by at most 0.15 either way: 0.3 times a value between -0.5 and
        // 0.5. On an exact lattice eight sites share a corner and the Delaunay tetrahedra are not
        // unique; the shift removes those ties.
        for (double& e : p) e += 0.3 * (quorvel::random15() / 32767.0 - 0.5);
        // The nesting puts point (i, j, k) at index i * n * n + j * n + k.
        // CellBuilderGridGivesTheDelaunayTetrahedra relies on this order to recognise the outer
        // layer.
        out.push_back(p);
      }
    }
  }
  return out;
}

}  // namespace

TEST(TetraGrid, TetrahedraEqualTheDelaunayTetrahedraOfInteriorSites) {
  const auto points = jitteredLattice(5);
  // The two options print two sections one after the other: vertices and regions first, then the
  // ridges. The reads below must follow that order exactly.
  const std::string voronoi = qhull("qvoronoi", {"o", "Fv"}, points);
  const std::string delaunay = qhull("qdelaunay", {"i", "Qt"}, points);
  if (voronoi.empty() || delaunay.empty()) GTEST_SKIP() << "qhull tools not found";
  const int n = static_cast<int>(points.size());

  // The Voronoi diagram from qhull as a grid: its vertices are the corners,
  // its ridges the faces; a site with an unbounded ridge lies outside.
  std::istringstream in(voronoi);
  int dim, nvert, nreg, one;
  in >> dim >> nvert >> nreg >> one;
  VoronoiGrid g(nullptr);
  g.NumberOfSurfaces = 0;
  g.vorosize = n;
  g.voroVertex = allocateRecords<Vertexx>(n);
  // The count includes qhull's vertex 0, the one at infinity. Storing it as well lets the ridge
  // lines index dualmesh directly, with no shift.
  g.dualsize = nvert;
  g.dualmesh = allocateRecords<DualMesh>(nvert);
  for (int k = 0; k < nvert; ++k) {
    g.dualmesh[k].index = k;
    in >> g.dualmesh[k].x >> g.dualmesh[k].y >> g.dualmesh[k].z;
  }
  // The regions are read only to move the stream on to the ridge section; their values are
  // dropped.
  for (int k = 0; k < nreg; ++k) {
    int c, x;
    in >> c;
    for (int j = 0; j < c; ++j) in >> x;
  }
  int ridges;
  in >> ridges;
  g.interfacesize = ridges;
  g.interfaceArray = allocateRecords<InterfaceWIN>(ridges);
  std::vector<bool> outside(n, false);
  for (int r = 0; r < ridges; ++r) {
    int c, a, b;
    in >> c >> a >> b;
    std::vector<DualMesh*> corners;
    // The leading count covers the two sites as well, so c - 2 vertices follow. A line starting
    // with 6 has two sites and four corners.
    for (int j = 0; j < c - 2; ++j) {
      int v;
      in >> v;
      // An unbounded ridge makes the cells on both of its sides open, so both sites are marked.
      // The marks are complete only after the last ridge.
      if (v == 0) outside[a] = outside[b] = true;  // the vertex at infinity
      corners.push_back(&g.dualmesh[v]);
    }
    InterfaceWIN& f = g.interfaceArray[r];
    f.index = r;
    f.count = static_cast<int>(corners.size());
    f.corners.assign(corners.data(), f.count);
    // Enters the ridge in both directions. Here the two sites share one face record, where
    // StarGrid makes one for each direction.
    for (auto [s, t] : {std::pair<int, int>{a, b}, {b, a}}) {
      Vertexx& v = g.voroVertex[s];
      // nb has a fixed capacity, so the test stops here before it could write past the end.
      ASSERT_LT(v.numnb, quorvel::kMaxNeighbors);
      v.nb[v.numnb] = &g.voroVertex[t];
      v.interfaces[v.numnb++] = &f;
    }
  }
  // A failed read leaves the stream in its failed state, so this one check covers all the parsing
  // above.
  ASSERT_TRUE(in);
  for (int i = 0; i < n; ++i) {
    g.voroVertex[i].index = i;
    g.voroVertex[i].x = points[i][0];
    g.voroVertex[i].y = points[i][1];
    g.voroVertex[i].z = points[i][2];
    // Set in a loop of its own after the ridges, because any later ridge could still have marked
    // the site as outside.
    g.voroVertex[i].surf2Vertex = outside[i];
  }
  capture([&] { g.computeDualTetraGrid(); });

  std::set<Quad> ours, theirs;
  for (int k = 0; k < g.tetrasize; ++k) {
    Quad q;
    for (int j = 0; j < 4; ++j) q[j] = g.tetragrid[k].sites[j]->index;
    // Sorted so that two tetrahedra compare by their sites and not by the order in which they were
    // listed.
    std::sort(q.begin(), q.end());
    ours.insert(q);
  }
  std::istringstream d(delaunay);
  int count;
  d >> count;
  for (int k = 0; k < count; ++k) {
    Quad q;
    d >> q[0] >> q[1] >> q[2] >> q[3];
    // A tetrahedron with even one outside site is left out of the reference, because outside sites
    // are not taken into the grid's own.
    if (outside[q[0]] || outside[q[1]] || outside[q[2]] || outside[q[3]]) continue;
    std::sort(q.begin(), q.end());
    theirs.insert(q);
  }
  // Keeps the comparison from passing on two empty sets, for instance after a failed read of the
  // reference.
  EXPECT_GT(theirs.size(), 20u);
  EXPECT_EQ(ours, theirs);
  EXPECT_EQ(static_cast<std::size_t>(g.tetrasize), ours.size());  // each stored once
}

TEST(TetraGrid, SurfaceTrianglesEqualTheConvexHullFacets) {
  // Points spread over the unit sphere; their hull's edges are the neighbours.
  std::vector<std::array<double, 3>> points;
  const int n = 60;
  for (int k = 0; k < n; ++k) {
    // Spreads z evenly, from 59/60 for k = 0 down to -59/60 for k = 59, and turns phi by a
    // constant angle per step. r puts each point on the unit sphere, so all of them are corners of
    // the hull.
    const double z = 1 - (2 * k + 1.0) / n, r = std::sqrt(1 - z * z), phi = 2.39996323 * k;
    points.push_back({r * std::cos(phi), r * std::sin(phi), z});
  }
  const std::string hull = qhull("qconvex", {"i", "Qt"}, points);
  if (hull.empty()) GTEST_SKIP() << "qconvex not found";
  std::istringstream in(hull);
  int facets;
  in >> facets;
  std::set<Triple> theirs;
  // Sets, because a hull edge belongs to two facets and would otherwise enter the same neighbour
  // twice.
  std::vector<std::set<int>> nbs(n);
  for (int k = 0; k < facets; ++k) {
    Triple t;
    in >> t[0] >> t[1] >> t[2];
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        if (a != b) nbs[t[a]].insert(t[b]);
      }
    }
    // Sorted only after the neighbours have been collected, to match the keys that sorted() makes.
    std::sort(t.begin(), t.end());
    theirs.insert(t);
  }
  VoronoiGrid g(nullptr);
  g.NumberOfSurfaces = 1;
  g.suvoVertex = allocateRecords<Vertexx*>(1);
  g.suvosizepart = allocateRecords<int>(1);
  g.suvosizepart[0] = n;
  Vertexx* row = g.suvoVertex[0] = allocateRecords<Vertexx>(n);
  for (int i = 0; i < n; ++i) {
    row[i].index = i;
    row[i].x = points[i][0];
    row[i].y = points[i][1];
    row[i].z = points[i][2];
    for (int j : nbs[i]) row[i].nb[row[i].numnb++] = &row[j];
  }
  capture([&] { g.computeDualTetraGrid(); });
  std::set<Triple> ours;
  for (int k = 0; k < g.surftrisizepart[0]; ++k) {
    const SurfTri& t = g.surftrigrid[0][k];
    ours.insert(sorted(t));
    // The hull surrounds the origin, so an outward normal has a positive product with its
    // triangle's centroid.
    EXPECT_GT(VoronoiGrid::dotProduct(t.normal, t.centroid), 0) << k;
  }
  // Equality works both ways: no facet may be missing, and three mutual neighbours that are not a
  // facet would show up as extra.
  EXPECT_EQ(ours, theirs);
  // Each facet is found once from each of its three corners. The sets above hide such copies, so
  // the number is checked separately.
  EXPECT_EQ(g.surftrisizepart[0], 3 * facets);
}

namespace {

// A grid of five sites and the tetrahedron surface, ready for a tetra file.
struct TetraFileGrid {
  StarGrid star;
  TetraFileGrid() { addTetrahedronSurface(star.g); }
  VoronoiGrid& g() { return star.g; }
};

}  // namespace

TEST(TetraFile, EveryTriangleThreeTimesLoadsAThird) {
  // Triangles 0-1-2, 0-1-3, 0-2-3, 1-2-3, each three times with another
  // corner first; the last two records are themselves repeats.
  const std::vector<std::vector<int>> tris = {{0, 1, 2}, {0, 1, 3}, {1, 2, 0}, {0, 2, 3},
                                              {1, 2, 3}, {3, 0, 1}, {2, 0, 1}, {2, 3, 0},
                                              {2, 3, 1}, {1, 3, 0}, {3, 1, 2}, {3, 0, 2}};
  // The file starts with the number of tetrahedra, 1, and of triangles, 12. The tetrahedron
  // follows as its index 7 and its sites 4, 3, 2, 1. Each triangle then adds its index and three
  // corners.
  std::vector<std::int32_t> values = {1, 12, 7, 4, 3, 2, 1};  // one tetrahedron
  for (std::size_t k = 0; k < tris.size(); ++k) {
    values.push_back(static_cast<std::int32_t>(k));
    for (int c : tris[k]) values.push_back(c);
  }
  QTemporaryDir dir;
  const QString name = dir.filePath("cell.grid.tetra");
  ASSERT_TRUE(gridtest::writeFile(name, gridtest::beInts(values)));
  TetraFileGrid t;
  bool ok = false;
  const std::string out = capture([&] { ok = t.g().loadTetraGrid(name); });
  ASSERT_TRUE(ok) << out;
  ASSERT_EQ(t.g().tetrasize, 1);
  // The index comes from the file and is not replaced by the position, which would be 0.
  EXPECT_EQ(t.g().tetragrid[0].index, 7);
  EXPECT_EQ(t.g().tetragrid[0].sites[0], &t.g().voroVertex[4]);
  ASSERT_EQ(t.g().surftrisizepart[0], 4);
  std::set<Triple> left;
  for (int k = 0; k < 4; ++k) {
    const SurfTri& tri = t.g().surftrigrid[0][k];
    left.insert(sorted(tri));
    // The file holds no normals, so loading has to compute them; this checks direction and unit
    // length for the triangles that are left.
    EXPECT_GT(VoronoiGrid::dotProduct(tri.normal, tri.centroid), 0);
    EXPECT_NEAR(VoronoiGrid::dotProduct(tri.normal, tri.normal), 1, 1e-12);
  }
  EXPECT_EQ(left, (std::set<Triple>{{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}));
  // Each vertex is a corner of three of the four remaining triangles. The lists must name these
  // survivors and none of the removed copies.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(t.g().suvoVertex[0][i].numTriangles, 3);

  std::string expected = "Loading tetra grid : " + name.toStdString() +
                         "\nchecking for surface grid redundancies.\n"
                         " numberofredundancies8, surftrigridsize=12, surfno=0\n";
  // The log shows a repeated record as -2. Record 2 repeats record 0, and records 5 to 11 repeat
  // earlier ones, which makes eight. Records 0, 1, 3 and 4 survive.
  for (int index : {0, 1, -2, 3, 4, -2, -2, -2, -2, -2, -2, -2}) {
    expected += "index=" + std::to_string(index) + "\n";
  }
  expected +=
      "Removed redundant vertices:\nrc=8\nUpdated grid sizes:\nsuvosizepart[0]=4\n"
      "surftrisizepart[0]=4\nrewiring done.\n";
  EXPECT_EQ(out, expected);
  // Survivors keep their stored index: the walk moved record 4 to position 2.
  EXPECT_EQ(t.g().surftrigrid[0][2].index, 4);
  // A second load replaces the triangles and the lists that named them.
  capture([&] { ok = t.g().loadTetraGrid(name); });
  ASSERT_TRUE(ok);
  for (int i = 0; i < 4; ++i) {
    const Vertexx& v = t.g().suvoVertex[0][i];
    ASSERT_EQ(v.numTriangles, 3);
    // The distance from the start of the current array must be 0 to 3. A pointer kept from the
    // first load, or one to a removed position, would fall outside.
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(v.triangles[k] - t.g().surftrigrid[0], 0);
      EXPECT_LT(v.triangles[k] - t.g().surftrigrid[0], 4);
    }
  }
}

TEST(TetraFile, CoincidentVerticesAreReported) {
  TetraFileGrid t;
  Vertexx* row = t.g().suvoVertex[0];
  row[2].x = row[0].x;
  row[2].y = row[0].y;
  row[2].z = row[0].z;
  // Copies the whole record, index included, so the index is put back on the next line. Vertices
  // 0, 2 and 3 now lie on one point, which gives the three reported pairs 0-2, 0-3 and 2-3.
  row[3] = row[0];
  row[3].index = 3;
  const std::string out = capture([&] { t.g().checkSurfaceGridRedundancies(); });
  // The count printed at the end concerns triangles. None have been built in this grid, so it
  // stays 0 in spite of the coinciding vertices.
  EXPECT_NE(
      out.find("checking for surface grid redundancies.\nvertex redundance @ 0 | 2\n"
               "vertex redundance @ 0 | 3\nvertex redundance @ 2 | 3\n numberofredundancies0"),
      std::string::npos)
      << out;
}

TEST(TetraFile, SaveAndLoadRoundTrip) {
  TetraFileGrid t;
  capture([&] { t.g().computeDualTetraGrid(); });
  QTemporaryDir dir;
  const QString name = dir.filePath("x.tetra");
  ASSERT_TRUE(t.g().saveTetraGrid(name));
  const std::string bytes = gridtest::readFile(name);
  // Values of four bytes: one tetrahedron count, one triangle count for the single surface, five
  // values for each of 2 tetrahedra and four for each of 12 triangles. That is 60 values, or 240
  // bytes.
  EXPECT_EQ(bytes.size(), 4u * (1 + 1 + 5 * 2 + 4 * 12));
  EXPECT_EQ(bytes.substr(0, 8), gridtest::beInts({2, 12}));
  // The first record starts after the two counts, at byte 8, and is 20 bytes long: index 0 and the
  // sites 0, 1, 2, 3.
  EXPECT_EQ(bytes.substr(8, 20), gridtest::beInts({0, 0, 1, 2, 3}));
  TetraFileGrid u;
  capture([&] { EXPECT_TRUE(u.g().loadTetraGrid(name)); });
  EXPECT_EQ(u.g().tetrasize, 2);
  // Loading removes the repeated triangles, so the twelve that were saved come back as four.
  EXPECT_EQ(u.g().surftrisizepart[0], 4);

  // An empty tetrahedral grid: a file of the counts alone.
  VoronoiGrid empty(nullptr);
  // Three surfaces without any triangles: the file must hold one tetrahedron count and three
  // triangle counts, all 0.
  empty.NumberOfSurfaces = 3;
  ASSERT_TRUE(empty.saveTetraGrid(name));
  EXPECT_EQ(gridtest::readFile(name), gridtest::beInts({0, 0, 0, 0}));
  capture([&] { EXPECT_TRUE(empty.loadTetraGrid(name)); });
  EXPECT_EQ(empty.tetrasize, 0);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(empty.surftrisizepart[s], 0);
}

TEST(TetraFile, BadFilesKeepTheTetrahedralGrid) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Valid sites are 0 to 4 and valid surface vertices 0 to 3, so 5 and 4 are the first values past
  // the end. In the last case the records would need about 43 GB, more than a 32-bit size can
  // express, and the mismatch with the file's size must still be noticed.
  const std::vector<Case> cases = {
      {"short counts", gridtest::beInts({1}), "ends inside its counts"},
      {"one byte short", gridtest::beInts({1, 1, 0, 0, 1, 2}) + std::string(7, '\0') + "xx",
       "do not match"},
      {"one value more", gridtest::beInts({0, 0, 5}), "do not match"},
      {"site out of range", gridtest::beInts({1, 0, 0, 0, 1, 2, 5}), "names site 5"},
      {"negative site", gridtest::beInts({1, 0, 0, -1, 1, 2, 3}), "names site -1"},
      {"corner out of range", gridtest::beInts({0, 1, 0, 0, 1, 4}), "names vertex 4"},
      {"negative count", gridtest::beInts({-1, 0}), "count is -1"},
      {"huge count", gridtest::beInts({0x7fffffff, 0}), "do not match"},
  };
  QTemporaryDir dir;
  const QString name = dir.filePath("bad.tetra");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TetraFileGrid t;
    // Gives the grid a known content of 2 tetrahedra and 12 triangles, so that the checks after
    // the failed load have something to find unchanged.
    capture([&] { t.g().computeDualTetraGrid(); });
    // Comparing the pointer shows that the array was not even replaced by an equal one: a bad file
    // has to be recognised before the old grid is released.
    const Tetra* before = t.g().tetragrid;
    ASSERT_TRUE(gridtest::writeFile(name, c.bytes));
    bool ok = true;
    const auto out = gridtest::lines(capture([&] { ok = t.g().loadTetraGrid(name); }));
    EXPECT_FALSE(ok);
    // Exactly two lines are expected, and the second must give the reason. The size is asserted
    // first because out[1] is read next.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NE(out[1].find(c.reason), std::string::npos) << out[1];
    EXPECT_EQ(t.g().tetragrid, before);
    EXPECT_EQ(t.g().tetrasize, 2);
    EXPECT_EQ(t.g().surftrisizepart[0], 12);
    EXPECT_EQ(t.g().suvoVertex[0][0].numTriangles, 3);
  }
}

TEST(TetraGrid, CellBuilderGridGivesTheDelaunayTetrahedra) {
  const auto points = jitteredLattice(6);
  const std::string delaunay = qhull("qdelaunay", {"i", "Qt"}, points);
  if (delaunay.empty()) GTEST_SKIP() << "qdelaunay not found";
  const int n = static_cast<int>(points.size());
  // Sites on the lattice's outer layer have open cells: they stay outside.
  const auto outside = [](int i) {
    // Undoes the index order of jitteredLattice for n = 6. Index 43 gives 1, 1, 1 and is inside; a
    // coordinate of 0 or 5 means the outer layer. This leaves 4 * 4 * 4 = 64 inner sites.
    const int c[3] = {i / 36, (i / 6) % 6, i % 6};
    return c[0] == 0 || c[0] == 5 || c[1] == 0 || c[1] == 5 || c[2] == 0 || c[2] == 5;
  };
  VoronoiGrid g(nullptr);
  g.NumberOfSurfaces = 0;
  g.vorosize = n;
  g.voroVertex = allocateRecords<Vertexx>(n);
  const int dualCapacity = 200 * n, faceCapacity = 50 * n;
  g.dualmesh = allocateRecords<DualMesh>(dualCapacity);
  g.interfaceArray = allocateRecords<InterfaceWIN>(faceCapacity);
  for (int i = 0; i < n; ++i) {
    Vertexx& v = g.voroVertex[i];
    v.index = i;
    v.x = points[i][0];
    v.y = points[i][1];
    v.z = points[i][2];
    v.surf2Vertex = outside(i);
  }
  quorvel::VoronoiCellBuilder builder;
  for (int i = 0; i < n; ++i) {
    // Outside sites get no cell and therefore no neighbours or faces, but they still serve as
    // candidates for the cells of the inner ones.
    if (outside(i)) continue;
    // Squared distances are enough, as they sort in the same order as the distances. Equal ones
    // are ordered by index.
    std::vector<std::pair<double, int>> byDistance;
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      double d = 0;
      for (int c = 0; c < 3; ++c)
        d += (points[j][c] - points[i][c]) * (points[j][c] - points[i][c]);
      byDistance.push_back({d, j});
    }
    std::sort(byDistance.begin(), byDistance.end());
    // There are 215 other sites, so this only cuts the list and does not pad it. It must follow
    // the sort, or the nearest sites could be lost.
    byDistance.resize(50);  // as many as the generations hand the builder
    std::vector<quorvel::CellCandidate> candidates;
    for (const auto& e : byDistance) {
      quorvel::CellCandidate c;
      c.index = e.second;
      for (int k = 0; k < 3; ++k) c.p[k] = points[e.second][k];
      // The builder sees only the candidates and not the grid, so the outside mark has to be
      // passed on here as well.
      c.surf2Vertex = outside(e.second) ? 1 : 0;
      candidates.push_back(c);
    }
    quorvel::BuiltCell cell;
    builder.build(points[i].data(), candidates.data(), static_cast<int>(candidates.size()), cell);
    // The current sizes go in along with the capacities, so that each cell's corners and faces can
    // be added behind those of the earlier cells within the allocated arrays.
    quorvel::storeBuiltCell(g.voroVertex, i, cell, g.dualmesh, g.dualsize, dualCapacity,
                            g.interfaceArray, g.interfacesize, faceCapacity);
  }
  capture([&] { g.computeDualTetraGrid(); });

  std::set<Quad> ours, theirs;
  for (int k = 0; k < g.tetrasize; ++k) {
    Quad q;
    for (int j = 0; j < 4; ++j) q[j] = g.tetragrid[k].sites[j]->index;
    std::sort(q.begin(), q.end());
    ours.insert(q);
  }
  std::istringstream d(delaunay);
  int count = 0;
  d >> count;
  for (int k = 0; k < count; ++k) {
    Quad q;
    d >> q[0] >> q[1] >> q[2] >> q[3];
    if (outside(q[0]) || outside(q[1]) || outside(q[2]) || outside(q[3])) continue;
    std::sort(q.begin(), q.end());
    theirs.insert(q);
  }
  EXPECT_GT(theirs.size(), 100u);
  std::vector<Quad> missing, extra;
  // set_difference needs sorted ranges, which std::set provides. Taking both differences lets a
  // failure name each missing or extra tetrahedron instead of only saying that the sets differ.
  std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(),
                      std::back_inserter(missing));
  std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                      std::back_inserter(extra));
  const auto text = [](const Quad& q) {
    return std::to_string(q[0]) + " " + std::to_string(q[1]) + " " + std::to_string(q[2]) + " " +
           std::to_string(q[3]);
  };
  for (const Quad& q : missing) ADD_FAILURE() << "missing " << text(q);
  for (const Quad& q : extra) ADD_FAILURE() << "extra " << text(q);
  // A tetrahedron stored twice would vanish in the set, so the raw count is compared too.
  EXPECT_EQ(static_cast<std::size_t>(g.tetrasize), ours.size());
}

TEST(TetraGrid, TriangleNormalTurnsAwayFromTheOrigin) {
  struct Case {
    const char* name;
    // The raw normal is compared with the direction from the origin to the triangle. For c0 = (0,
    // 0, -1) the product with (0, 0, 1) is -1, so the normal is turned; a product of 0 leaves it
    // alone. Collinear corners have no normal and must give zeros instead of a division by zero.
    double c0[3], c1[3], c2[3];
    double normal[3];
  };
  // The raw normal of all three is (0, 0, 1).
  const Case cases[] = {
      {"obtuse: negated", {0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {0, 0, -1}},
      {"right angle: kept", {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 0, 1}},
      {"acute: kept", {0, 0, 2}, {2, 0, 2}, {0, 2, 2}, {0, 0, 1}},
      {"collinear: zero", {0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The triangle stores pointers to these vertices, so they are declared in the same scope and
    // outlive its use.
    Vertexx v[3];
    const double* p[3] = {c.c0, c.c1, c.c2};
    SurfTri t;
    for (int k = 0; k < 3; ++k) {
      v[k].x = p[k][0];
      v[k].y = p[k][1];
      v[k].z = p[k][2];
      t.corners[k] = &v[k];
    }
    quorvel::finishSurfaceTriangle(t);
    // Exact comparison works because the expected parts are 0, 1 or -1. Turning a normal can give
    // -0, which compares equal to 0.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t.normal[k], c.normal[k]) << k;
    EXPECT_EQ(t.centroid[0], (c.c0[0] + c.c1[0] + c.c2[0]) / 3);
  }
}
