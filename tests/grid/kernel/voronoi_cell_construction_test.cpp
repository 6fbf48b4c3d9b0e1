// The shared Voronoi cell construction against qhull's Voronoi tool on a
// seeded jittered lattice, and the bucket search of nearest candidates
// against a full scan.
#include "grid/kernel/voronoi_cell_construction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/random15.h"
#include "support/qhull_tools.h"

using quorvel::allocateRecords;
using quorvel::releaseRecords;
using quorvel::testing::Point3;

namespace {

// Compares the shared cell construction with qhull on a jittered 8 x 8 x 8 lattice, and the bucket
// search with a scan over all sites. For the cells, each inner site's 49 nearest points go through
// the builder, the result is stored in the record arrays, and its neighbours, corners and volume
// are held against the parsed qvoronoi output. Sites keep the same index in the point list, the
// records and the qhull input, which is what lets the results be matched. The random generator is
// reseeded before each point set, so runs repeat.
constexpr int kSide = 8;
constexpr double kStep = 0.1;

// x runs fastest, so lattice position (x, y, z) has index (z * kSide + y) * kSide + x, which the
// tests rely on. A draw of 0 shifts a coordinate by -0.02 and one of 32767 by +0.02, so lattice
// neighbours stay at least 0.06 apart along their axis.
std::vector<Point3> jitteredLattice(unsigned seed) {
  quorvel::seedRandom15(seed);
  std::vector<Point3> points;
  for (int z = 0; z < kSide; ++z) {
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        Point3 p = {x * kStep, y * kStep, z * kStep};
        for (double& c : p) c += 0.2 * kStep * (2.0 * quorvel::random15() / 32767.0 - 1.0);
        points.push_back(p);
      }
    }
  }
  return points;
}

double dist(const Point3& a, const Point3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The 49 nearest other points of i, nearest first.
std::vector<quorvel::CellCandidate> nearest49(const std::vector<Point3>& points, int i) {
  std::vector<int> order;
  for (int k = 0; k < static_cast<int>(points.size()); ++k) {
    if (k != i) order.push_back(k);
  }
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return dist(points[a], points[i]) < dist(points[b], points[i]); });
  std::vector<quorvel::CellCandidate> out;
  // Needs at least 50 points in all, since the site itself is left out of order.
  for (int k = 0; k < 49; ++k) {
    quorvel::CellCandidate c;
    c.index = order[k];
    for (int d = 0; d < 3; ++d) c.p[d] = points[order[k]][d];
    out.push_back(c);
  }
  return out;
}

struct QhullDiagram {
  std::vector<Point3> vertices;
  std::vector<std::vector<int>> regions;
  std::map<int, std::map<int, std::vector<int>>> ridges;  // site -> neighbour -> corners
};

// Reads the two outputs in the order they were requested: the header, vertices and one region per
// input point for "o", then the ridge list for "Fv".
QhullDiagram qvoronoi(const std::vector<Point3>& points) {
  const QString text =
      quorvel::testing::runQhullTool(quorvel::testing::qhullTool("qvoronoi"), {"o", "Fv"},
                                     quorvel::testing::qhullPointInput(points));
  std::istringstream in(text.toStdString());
  QhullDiagram d;
  int dim = 0, V = 0, R = 0, one = 0;
  in >> dim >> V >> R >> one;
  d.vertices.resize(V);
  for (auto& v : d.vertices) in >> v[0] >> v[1] >> v[2];
  d.regions.resize(R);
  for (auto& r : d.regions) {
    int n = 0;
    in >> n;
    r.resize(n);
    for (int& k : r) in >> k;
  }
  int ridges = 0;
  in >> ridges;
  for (int k = 0; k < ridges; ++k) {
    int count = 0, a = 0, b = 0;
    in >> count >> a >> b;
    // The leading count includes the two site numbers: a count of 6 means two sites and four
    // corners.
    std::vector<int> corners(count - 2);
    for (int& c : corners) in >> c;
    // Stored under both sites, so a ridge can be looked up from either side.
    d.ridges[a][b] = corners;
    d.ridges[b][a] = corners;
  }
  return d;
}

}  // namespace

TEST(VoronoiCellConstruction, CellsWellInsideMatchQvoronoi) {
  if (!quorvel::testing::qhullToolsPresent()) GTEST_SKIP() << "qhull tools not installed";
  const std::vector<Point3> points = jitteredLattice(4242);
  const int n = static_cast<int>(points.size());
  const QhullDiagram qh = qvoronoi(points);
  ASSERT_EQ(static_cast<int>(qh.regions.size()), n);

  Vertexx* sites = allocateRecords<Vertexx>(n);
  for (int k = 0; k < n; ++k) {
    sites[k].index = k;
    sites[k].x = points[k][0];
    sites[k].y = points[k][1];
    sites[k].z = points[k][2];
  }
  DualMesh* dual = allocateRecords<DualMesh>(200000);
  InterfaceWIN* faces = allocateRecords<InterfaceWIN>(20000);
  // These fill marks are set once, outside the loops, because the 64 cells share the dual and face
  // arrays.
  int dualsize = 0, interfacesize = 0;
  VoronoiGrid grid(nullptr);
  quorvel::VoronoiCellBuilder builder;
  quorvel::BuiltCell cell;
  int checked = 0;
  // Keeps two lattice layers on every side, so that the compared cells are bounded by real
  // neighbours. Positions 2 to 5 on each axis give the 64 cells counted at the end.
  for (int z = 2; z < kSide - 2; ++z) {
    for (int y = 2; y < kSide - 2; ++y) {
      for (int x = 2; x < kSide - 2; ++x) {
        const int i = (z * kSide + y) * kSide + x;
        SCOPED_TRACE("site " + std::to_string(i));
        const auto candidates = nearest49(points, i);
        builder.build(points[i].data(), candidates.data(), 49, cell);
        // Has to come first: the next two calls are given just the site array and the index, so
        // they work on what is stored here.
        quorvel::storeBuiltCell(sites, i, cell, dual, dualsize, 200000, faces, interfacesize,
                                20000);
        grid.orderFaceCornersByAngle(sites, i);
        double ctr[3];
        const double volume = grid.computeVoroCellCtr(sites, i, ctr);

        const auto& theirs = qh.ridges.at(i);
        std::set<int> ourNeighbours, theirNeighbours;
        for (const auto& r : theirs) theirNeighbours.insert(r.first);
        const Vertexx& v = sites[i];
        for (int k = 0; k < v.numnb; ++k) {
          // nb holds pointers into sites, so the difference is the site index.
          const int j = static_cast<int>(v.nb[k] - sites);
          ourNeighbours.insert(j);
          const InterfaceWIN* face = v.interfaces[k];
          // A neighbour that qhull does not have makes at() throw here; one that we lack shows up
          // in the set comparison below.
          ASSERT_EQ(face->count, static_cast<int>(theirs.at(j).size()));
          for (int c = 0; c < face->count; ++c) {
            const Point3 p = {face->corners[c]->x, face->corners[c]->y, face->corners[c]->z};
            // The two corner lists need not share an order, so each corner is matched to the
            // closest qhull vertex of the same ridge.
            double best = 1e9;
            for (int q : theirs.at(j)) best = std::min(best, dist(p, qh.vertices[q]));
            EXPECT_LT(best, 1e-9);
          }
        }
        EXPECT_EQ(ourNeighbours, theirNeighbours);
        std::vector<Point3> region;
        for (int q : qh.regions[i]) region.push_back(qh.vertices[q]);
        // A Voronoi cell is convex, so the hull of its vertices is the cell itself.
        const double expected = quorvel::testing::qhullHullVolume(region);
        EXPECT_NEAR(volume, expected, 1e-9 * expected);
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 64);
  releaseRecords(sites);
  releaseRecords(dual);
  releaseRecords(faces);
}

TEST(VoronoiCellConstruction, ACandidateAtTheSitePositionBoundsNothing) {
  const std::vector<Point3> points = jitteredLattice(99);
  const int i = (3 * kSide + 3) * kSide + 3;
  auto candidates = nearest49(points, i);
  quorvel::VoronoiCellBuilder builder;
  quorvel::BuiltCell plain, withTwin;
  // 48 here and 49 below: with the twin put in front, both builds see the same 48 real candidates.
  builder.build(points[i].data(), candidates.data(), 48, plain);
  // The site itself among its candidates, as partner links can make it.
  quorvel::CellCandidate twin;
  twin.index = i;
  for (int d = 0; d < 3; ++d) twin.p[d] = points[i][d];
  candidates.insert(candidates.begin(), twin);
  builder.build(points[i].data(), candidates.data(), 49, withTwin);
  ASSERT_EQ(withTwin.faces.size(), plain.faces.size());
  for (std::size_t f = 0; f < plain.faces.size(); ++f) {
    // The faces must also come in the same order, not just name the same neighbours.
    EXPECT_NE(withTwin.faces[f].neighbour, i);
    EXPECT_EQ(withTwin.faces[f].neighbour, plain.faces[f].neighbour);
    EXPECT_EQ(withTwin.faces[f].count, plain.faces[f].count);
  }
  // A plane from the twin would have a 0 / 0 normal, and the NaN would spread into the corners.
  for (const auto& c : withTwin.corners) {
    for (double v : c.p) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(VoronoiCellConstruction, BucketSearchFindsTheNearestOfTheSubdomain) {
  quorvel::seedRandom15(17);
  const int n = 3000;
  Vertexx* sites = allocateRecords<Vertexx>(n);
  for (int k = 0; k < n; ++k) {
    Vertexx& v = sites[k];
    v.index = k;
    // A dense shell around a sparse ball, as the partner layers make it.
    const double r = k % 3 == 0 ? 0.8 : 0.8 * std::cbrt(quorvel::random15() / 32767.0);
    double d[3];
    for (double& c : d) c = 2.0 * quorvel::random15() / 32767.0 - 1.0;
    // The small term keeps the division valid if all three draws give zero.
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) + 1e-12;
    v.x = r * d[0] / len;
    v.y = r * d[1] / len;
    v.z = r * d[2] / len;
    // Splits the sites into 600 and 2400, so both subdomains have more than the 51 entries
    // compared below.
    v.subdomain = static_cast<std::int16_t>(k % 5 == 0 ? 1 : 0);
  }
  quorvel::SiteBuckets buckets(sites, n);
  for (int i = 0; i < n; i += 37) {
    const double p[3] = {sites[i].x, sites[i].y, sites[i].z};
    std::vector<NeighborCandidate> found;
    buckets.gather(p, sites[i].subdomain, 50, found);
    std::vector<NeighborCandidate> all;
    for (int k = 0; k < n; ++k) {
      // The site itself is not excluded, here or in the count below: entry 0 is the site at
      // distance 0, followed by its 50 nearest.
      if (sites[k].subdomain != sites[i].subdomain) continue;
      NeighborCandidate c;
      c.index = k;
      c.distance = std::sqrt((sites[k].x - p[0]) * (sites[k].x - p[0]) +
                             (sites[k].y - p[1]) * (sites[k].y - p[1]) +
                             (sites[k].z - p[2]) * (sites[k].z - p[2]));
      all.push_back(c);
    }
    ASSERT_GE(found.size(), 51u);
    for (auto* list : {&found, &all}) {
      // Selection brings the 51 smallest to positions 0 to 50, and the sort then orders just
      // those. The rest may differ in number and order between the lists, so it is not compared.
      VoronoiGrid::selectKthSmallest(list->data(), 50, static_cast<int>(list->size()));
      VoronoiGrid::quicksortByKey(list->data(), 0, 50);
    }
    for (int k = 0; k <= 50; ++k) EXPECT_EQ(found[k].index, all[k].index) << "site " << i;
  }
  releaseRecords(sites);
}
