// Cell volume, centroid and face areas, and the face-corner orderings.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"
#include "support/qhull_tools.h"

using quorvel::allocateRecords;
using quorvel::releaseRecords;

namespace {

// One cell with its faces: site 0 is the cell's site, sites 1.. its
// neighbours; every face has dual points of its own, as the grid
// constructions make them.
class Cell {
 public:
  // The pools are sized once, here, because sites and faces keep raw pointers into them; growing
  // them later would leave those pointers dangling. The site pool has one record more than
  // kMaxNeighbors, since record 0 is the cell's own site. Callers add at most kMaxNeighbors faces.
  explicit Cell(const double* site) {
    sites_ = allocateRecords<Vertexx>(quorvel::kMaxNeighbors + 1);
    faces_ = allocateRecords<InterfaceWIN>(quorvel::kMaxNeighbors);
    points_ = allocateRecords<DualMesh>(quorvel::kMaxNeighbors * quorvel::kMaxFaceCorners);
    sites_[0].x = site[0];
    sites_[0].y = site[1];
    sites_[0].z = site[2];
  }
  ~Cell() {
    releaseRecords(sites_);
    releaseRecords(faces_);
    releaseRecords(points_);
  }
  // The destructor releases the three arrays, so a copy would release them a second time, and its
  // site would still point into the first cell's records.
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;

  // Adds a face shared with a neighbour at `neighbour`, corners as given.
  void addFace(const double* neighbour, const std::vector<std::vector<double>>& corners) {
    Vertexx& s = sites_[0];
    // One slot number ties the records together: the third face added has k = 2 and uses
    // faces_[2], nb[2], interfaces[2] and the neighbour in sites_[3].
    const int k = s.numnb++;
    Vertexx& nb = sites_[k + 1];
    nb.index = k + 1;
    nb.x = neighbour[0];
    nb.y = neighbour[1];
    nb.z = neighbour[2];
    InterfaceWIN& face = faces_[k];
    face.index = k;
    for (const auto& c : corners) {
      DualMesh& p = points_[used_];
      // The corner index runs on across faces instead of restarting, so six faces of four corners
      // get indices 0 to 23.
      p.index = used_++;
      p.x = c[0];
      p.y = c[1];
      p.z = c[2];
      face.corners.append(&p);
    }
    // The count is stored apart from the corner list and has to agree with it, because
    // shuffleCorners takes its range from count.
    face.count = static_cast<int>(corners.size());
    s.nb[k] = &nb;
    s.interfaces[k] = &face;
  }

  void shuffleCorners() {
    for (int k = 0; k < sites_[0].numnb; ++k) {
      InterfaceWIN& face = faces_[k];
      DualMesh** c = face.corners.mutableData();
      // Each step swaps corner j with one at 0 to j, so a four-corner face takes j = 3, 2, 1. Only
      // the pointers move; the point records and their indices stay put. Faces with fewer than two
      // corners are left as they are.
      for (int j = face.count - 1; j > 0; --j) std::swap(c[j], c[quorvel::random15() % (j + 1)]);
    }
  }

  Vertexx* sites() { return sites_; }
  InterfaceWIN& face(int k) { return faces_[k]; }

 private:
  Vertexx* sites_;
  InterfaceWIN* faces_;
  DualMesh* points_;
  int used_ = 0;
};

using Corners = std::vector<std::vector<double>>;

// The unit cube [0,1]^3 around the site at its centre, each face's corners
// shuffled.
void buildUnitCube(Cell& cell) {
  // Each neighbour is the site mirrored in one cube face, so the face lies midway between the two
  // and at right angles to the line joining them: z = 0.5 and z = 1.5 give the face at z = 1.
  const double n[6][3] = {{0.5, 0.5, -0.5}, {0.5, 0.5, 1.5},  {0.5, -0.5, 0.5},
                          {0.5, 1.5, 0.5},  {-0.5, 0.5, 0.5}, {1.5, 0.5, 0.5}};
  cell.addFace(n[0], {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  cell.addFace(n[1], {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
  cell.addFace(n[2], {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
  cell.addFace(n[3], {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}});
  cell.addFace(n[4], {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}});
  cell.addFace(n[5], {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}});
  // Seeding right before the shuffle gives both cube tests the same scrambled corners, whatever
  // ran earlier.
  quorvel::seedRandom15(5);
  cell.shuffleCorners();
}

const double kCentre[3] = {0.5, 0.5, 0.5};

}  // namespace

TEST(CellGeometry, UnitCubeOrderedByAngle) {
  VoronoiGrid grid(nullptr);
  Cell cell(kCentre);
  buildUnitCube(cell);
  // The corners must be ordered before the volume call, which takes them in the order they stand
  // in each face.
  grid.orderFaceCornersByAngle(cell.sites(), 0);
  double ctr[3];
  const double volume = grid.computeVoroCellCtr(cell.sites(), 0, ctr);
  EXPECT_NEAR(volume, 1.0, 1e-12);
  EXPECT_NEAR(ctr[0], 0.5, 1e-12);
  EXPECT_NEAR(ctr[1], 0.5, 1e-12);
  EXPECT_NEAR(ctr[2], 0.5, 1e-12);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(cell.face(k).area, 1.0, 1e-12) << "face " << k;
  // Every corner pointer once: 6 faces of 4 corners of their own.
  EXPECT_EQ(cell.sites()[0].cellCorners.size(), 24);
}

TEST(CellGeometry, UnitCubeOrderedByWalk) {
  VoronoiGrid grid(nullptr);
  Cell cell(kCentre);
  buildUnitCube(cell);
  grid.orderFaceCornersByWalk(cell.sites(), 0);
  double ctr[3];
  EXPECT_NEAR(grid.computeVoroCellCtr(cell.sites(), 0, ctr), 1.0, 1e-12);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(cell.face(k).area, 1.0, 1e-12) << "face " << k;
  EXPECT_NEAR(ctr[2], 0.5, 1e-12);
}

// Without ordering, a shuffled square is a bow tie and the fan overstates
// the area: the fixture really does need the ordering.
TEST(CellGeometry, UnorderedCornersGiveWrongAreas) {
  VoronoiGrid grid(nullptr);
  Cell cell(kCentre);
  const double up[3] = {0.5, 0.5, 1.5};
  // The sides (0,0)-(1,1) and (1,0)-(0,1) are the square's diagonals, so the outline crosses
  // itself at (0.5, 0.5).
  cell.addFace(up, {{0, 0, 1}, {1, 1, 1}, {1, 0, 1}, {0, 1, 1}});
  const double down[3] = {0.5, 0.5, -0.5};
  // This face is already in ring order and serves as the control: its area has to come out right
  // without any ordering.
  cell.addFace(down, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  double ctr[3];
  grid.computeVoroCellCtr(cell.sites(), 0, ctr);
  EXPECT_NEAR(cell.face(1).area, 1.0, 1e-12);
  EXPECT_GT(std::fabs(cell.face(0).area - 1.0), 0.1);
  // Emptied so that the second pass gathers the corners afresh instead of starting from the list
  // left by the first.
  cell.sites()[0].cellCorners.clear();
  grid.orderFaceCornersByAngle(cell.sites(), 0);
  grid.computeVoroCellCtr(cell.sites(), 0, ctr);
  EXPECT_NEAR(cell.face(0).area, 1.0, 1e-12);
}

TEST(CellGeometry, ShuffledHexagonRunsCounterClockwise) {
  // a1 and a2 are the coordinate indices the hexagon extends along, and fixed is the one held
  // constant at 0.7.
  struct Plane {
    const char* name;
    int a1, a2, fixed;
  };
  // In each case the face extends along the two axes kept by the projection.
  const Plane planes[] = {{"xy", 0, 1, 2}, {"xz", 0, 2, 1}, {"yz", 1, 2, 0}};
  for (const Plane& pl : planes) {
    SCOPED_TRACE(pl.name);
    VoronoiGrid grid(nullptr);
    const double site[3] = {0.1, 0.2, 0.3};
    Cell cell(site);
    Corners corners;
    for (int k = 0; k < 6; ++k) {
      std::vector<double> c(3, 0.0);
      // Corner k sits at k times 60 degrees on a unit circle about (2, -1), so corner 0 is (3, -1)
      // and corner 3 is (1, -1). The origin lies outside the hexagon, so sorting by angle about
      // the origin would not give this sequence.
      const double phi = k * M_PI / 3;
      c[pl.a1] = 2.0 + std::cos(phi);
      c[pl.a2] = -1.0 + std::sin(phi);
      c[pl.fixed] = 0.7;
      corners.push_back(c);
    }
    const double nb[3] = {1, 1, 1};
    cell.addFace(nb, corners);
    quorvel::seedRandom15(11);
    cell.shuffleCorners();
    grid.orderFaceCornersByAngle(cell.sites(), 0);
    const InterfaceWIN& face = cell.face(0);
    for (int k = 0; k < 6; ++k) {
      const DualMesh* c = face.corners[k];
      const double p[3] = {c->x, c->y, c->z};
      // This checks the starting corner as well as the direction: after ordering, slot k must hold
      // the corner built at angle k * 60 degrees, beginning on the positive a1 side.
      EXPECT_NEAR(p[pl.a1], 2.0 + std::cos(k * M_PI / 3), 1e-12) << "corner " << k;
      EXPECT_NEAR(p[pl.a2], -1.0 + std::sin(k * M_PI / 3), 1e-12) << "corner " << k;
      // The bound is just above 2 * pi, about 6.28319, so a stored angle may not exceed one full
      // turn.
      EXPECT_LE(face.corners[k]->angle, 6.2834);
    }
  }
}

// A face with fewer than three corners is passed over; the faces after it
// are still ordered and the sums leave it out.
TEST(CellGeometry, ShortFaceIsSkippedAndLaterFacesStillOrdered) {
  VoronoiGrid grid(nullptr);
  Cell cell(kCentre);
  const double edge[3] = {3, 3, 3};
  // Taking slot 0 moves the cube's own faces to slots 1 to 6. An ordering that stopped at the
  // short face would leave all of them crossed.
  cell.addFace(edge, {{0, 0, 0}, {1, 1, 1}});  // slot 0: two corners
  const double n[6][3] = {{0.5, 0.5, -0.5}, {0.5, 0.5, 1.5},  {0.5, -0.5, 0.5},
                          {0.5, 1.5, 0.5},  {-0.5, 0.5, 0.5}, {1.5, 0.5, 0.5}};
  // Corners are crossed by hand here instead of shuffled, because shuffleCorners would also stir
  // face 0, whose order must be seen to stay the same.
  cell.addFace(n[0], {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}});
  cell.addFace(n[1], {{0, 0, 1}, {1, 1, 1}, {1, 0, 1}, {0, 1, 1}});
  cell.addFace(n[2], {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}});
  cell.addFace(n[3], {{0, 1, 0}, {1, 1, 1}, {1, 1, 0}, {0, 1, 1}});
  cell.addFace(n[4], {{0, 0, 0}, {0, 1, 1}, {0, 1, 0}, {0, 0, 1}});
  cell.addFace(n[5], {{1, 0, 0}, {1, 1, 1}, {1, 1, 0}, {1, 0, 1}});
  grid.orderFaceCornersByAngle(cell.sites(), 0);
  EXPECT_EQ(cell.face(0).corners[0]->x, 0);  // untouched
  EXPECT_EQ(cell.face(0).corners[1]->x, 1);
  double ctr[3];
  const double volume = grid.computeVoroCellCtr(cell.sites(), 0, ctr);
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(cell.face(k).area, 1.0, 1e-12) << "face " << k;
  EXPECT_EQ(cell.face(0).area, 0.0);
  EXPECT_NEAR(volume, 1.0, 1e-12);
  EXPECT_NEAR(ctr[0], 0.5, 1e-12);
}

TEST(CellGeometry, TooFewCornersGiveTheSiteItself) {
  VoronoiGrid grid(nullptr);
  const double site[3] = {0.25, -1, 2};
  Cell cell(site);
  const double nb[3] = {1, 1, 1};
  // Three corners cannot enclose a volume; the smallest solid, a tetrahedron, needs four.
  cell.addFace(nb, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // The nines differ from every site coordinate, so the checks below show that ctr is written even
  // when the volume is zero.
  double ctr[3] = {9, 9, 9};
  EXPECT_EQ(grid.computeVoroCellCtr(cell.sites(), 0, ctr), 0.0);
  EXPECT_EQ(ctr[0], 0.25);
  EXPECT_EQ(ctr[1], -1);
  EXPECT_EQ(ctr[2], 2);

  // Four corners but all in one plane: zero volume, the site again.
  Cell flat(site);
  flat.addFace(nb, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  EXPECT_EQ(grid.computeVoroCellCtr(flat.sites(), 0, ctr), 0.0);
  EXPECT_EQ(ctr[0], 0.25);
}

TEST(CellGeometry, CornerCollectionStopsAtItsBound) {
  VoronoiGrid grid(nullptr);
  Cell cell(kCentre);
  for (int f = 0; f < 3; ++f) {
    Corners corners;
    // Three faces of 200 distinct corners make 600 in all. The first two supply 400, so the limit
    // of 500 is reached 100 corners into the third.
    for (int k = 0; k < 200; ++k) corners.push_back({double(f), double(k), 0});
    const double nb[3] = {double(f), 0, 0};
    cell.addFace(nb, corners);
  }
  std::ostringstream out;
  quorvel::ScopedLogCapture capture(out);
  EXPECT_EQ(grid.collectCellCorners(cell.sites(), 0), 500);
  EXPECT_EQ(cell.sites()[0].cellCorners.size(), 500);
  // The line is expected once, although 100 corners are left out.
  EXPECT_EQ(out.str(), "Cell of site 0 has more than 500 corners; the others are left out.\n");
  // Collecting again adds nothing new and needs no room.
  out.str("");
  // With the list emptied, checkCellCorners has to collect again, and so meets the limit and logs
  // the same line.
  cell.sites()[0].cellCorners.clear();
  grid.checkCellCorners(cell.sites(), 0);
  EXPECT_EQ(out.str(), "Cell of site 0 has more than 500 corners; the others are left out.\n");
}

TEST(CellGeometry, SharedCornerPointersAreCollectedOnce) {
  VoronoiGrid grid(nullptr);
  // These records are wired by hand because Cell::addFace makes a new point for every corner, so
  // two of its faces can never share a pointer.
  Vertexx* sites = allocateRecords<Vertexx>(1);
  InterfaceWIN* faces = allocateRecords<InterfaceWIN>(2);
  DualMesh p[4];
  DualMesh* a[] = {&p[0], &p[1], &p[2]};
  // p[2] and p[0] are also in the first face, so the six entries come down to four, kept in order
  // of first appearance.
  DualMesh* b[] = {&p[2], &p[3], &p[0]};
  faces[0].corners.assign(a, 3);
  faces[0].count = 3;
  faces[1].corners.assign(b, 3);
  faces[1].count = 3;
  sites[0].interfaces[0] = &faces[0];
  sites[0].interfaces[1] = &faces[1];
  sites[0].numnb = 2;
  EXPECT_EQ(grid.collectCellCorners(sites, 0), 4);
  const DualMesh* expected[] = {&p[0], &p[1], &p[2], &p[3]};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(sites[0].cellCorners[k], expected[k]);
  std::ostringstream out;
  quorvel::ScopedLogCapture capture(out);
  // A list that already matches the faces must pass silently and keep its four entries.
  grid.checkCellCorners(sites, 0);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(sites[0].cellCorners.size(), 4);
  releaseRecords(sites);
  releaseRecords(faces);
}

TEST(CellGeometry, IndexClosestToCenter) {
  VoronoiGrid grid(nullptr);
  EXPECT_EQ(grid.indexClosestToCenter(), -1);  // no sites
  grid.voroVertex = allocateRecords<Vertexx>(5);
  const double r[5] = {0.9, 0.3, 0.1, 0.1, 0.05};
  // The sites lie on the negative y axis, so r is the distance while y itself is negative;
  // comparing signed coordinates would wrongly favour site 0 at -0.9.
  for (int k = 0; k < 5; ++k) grid.voroVertex[k].y = -r[k];
  grid.vorosize = 5;
  grid.innervorosize = 4;                     // site 4 is not an inner site
  EXPECT_EQ(grid.indexClosestToCenter(), 2);  // first of the equal ones
  grid.innervorosize = 50;                    // more than the array holds: only what exists
  EXPECT_EQ(grid.indexClosestToCenter(), 4);
}

// ---------------------------------------------------------------------------
// Random convex cells from qhull's own Voronoi tool, checked against the
// volume and surface area its convex-hull tool reports.

namespace {

namespace qt = quorvel::testing;

// Returns the number after the first colon on the first line containing the label, so "volume: 8"
// gives 8. A missing label gives -1 and unreadable text gives 0; the caller's check for a positive
// volume catches both.
double reported(const QString& text, const QString& label) {
  for (const QString& line : text.split('\n')) {
    if (line.contains(label)) return line.section(':', 1).trimmed().toDouble();
  }
  return -1;
}

}  // namespace

TEST(CellGeometry, RandomCellsMatchQhullVolumes) {
  if (qt::qhullTool("qvoronoi").isEmpty() || qt::qhullTool("qconvex").isEmpty()) {
    GTEST_SKIP() << "qhull tools not installed";
  }
  quorvel::seedRandom15(2024);
  std::vector<std::array<double, 3>> sites(60);
  for (auto& s : sites) {
    // Maps a draw onto the range -1 to 1: 0 gives -1 and 32767 gives 1.
    for (double& c : s) c = quorvel::random15() / 32767.0 * 2 - 1;
  }
  // Both listings arrive in one text, the vertices and regions first and the ridges after them, so
  // the reads below must consume every number in that order.
  const QString text =
      qt::runQhullTool(qt::qhullTool("qvoronoi"), {"o", "Fv"}, qt::qhullPointInput(sites));
  std::istringstream in(text.toStdString());
  int dim = 0, V = 0, R = 0, one = 0;
  in >> dim >> V >> R >> one;
  ASSERT_EQ(dim, 3);
  ASSERT_EQ(R, 60);
  std::vector<std::array<double, 3>> vertices(V);
  for (auto& v : vertices) in >> v[0] >> v[1] >> v[2];
  std::vector<std::vector<int>> regions(R);
  for (auto& r : regions) {
    int n = 0;
    in >> n;
    r.resize(n);
    for (int& k : r) in >> k;
  }
  int ridges = 0;
  in >> ridges;
  ASSERT_GT(ridges, 0);
  std::map<int, std::vector<std::pair<int, std::vector<int>>>> facesOf;  // site -> (nb, corners)
  for (int k = 0; k < ridges; ++k) {
    int count = 0, a = 0, b = 0;
    in >> count >> a >> b;
    // The leading count includes the two site numbers, so a record starting with 6 has four
    // corners.
    std::vector<int> corners(count - 2);
    for (int& c : corners) in >> c;
    // A ridge is the common face of both sites and is listed once, so it is filed under each to
    // give every cell its full set of faces.
    facesOf[a].push_back({b, corners});
    facesOf[b].push_back({a, corners});
  }

  VoronoiGrid grid(nullptr);
  int checked = 0;
  for (int i = 0; i < R; ++i) {
    // A region that is empty or touches vertex 0 has no finite volume to compare. Cells with more
    // faces than the fixture's pools can take are passed over too.
    bool bounded = !regions[i].empty();
    for (int k : regions[i]) bounded = bounded && k != 0;
    if (!bounded || facesOf[i].size() > quorvel::kMaxNeighbors) continue;
    SCOPED_TRACE("site " + std::to_string(i));
    // Ordering rearranges corners in place, so each method gets its own cell; sharing one would
    // hand the second method corners already sorted.
    Cell byAngle(sites[i].data());
    Cell byWalk(sites[i].data());
    for (const auto& [nb, corners] : facesOf[i]) {
      Corners pts;
      for (int c : corners) pts.push_back({vertices[c][0], vertices[c][1], vertices[c][2]});
      byAngle.addFace(sites[nb].data(), pts);
      byWalk.addFace(sites[nb].data(), pts);
    }
    byAngle.shuffleCorners();
    byWalk.shuffleCorners();
    grid.orderFaceCornersByAngle(byAngle.sites(), 0);
    grid.orderFaceCornersByWalk(byWalk.sites(), 0);

    // A Voronoi cell is convex, so the hull of its vertices is the cell itself, and qconvex gives
    // a volume and surface that do not depend on the grid code.
    std::vector<std::array<double, 3>> hull;
    for (int k : regions[i]) hull.push_back(vertices[k]);
    const QString report =
        qt::runQhullTool(qt::qhullTool("qconvex"), {"FA"}, qt::qhullPointInput(hull));
    const double volume = reported(report, "volume:");
    const double area = reported(report, "facet area:");
    ASSERT_GT(volume, 0);

    for (Cell* cell : {&byAngle, &byWalk}) {
      double ctr[3];
      const double v = grid.computeVoroCellCtr(cell->sites(), 0, ctr);
      // The tolerance scales with the cell, as sizes vary widely: a volume of 0.2 may be off by
      // 2e-7.
      EXPECT_NEAR(v, volume, 1e-6 * volume);
      double sum = 0;
      for (int k = 0; k < cell->sites()[0].numnb; ++k) sum += cell->face(k).area;
      EXPECT_NEAR(sum, area, 1e-6 * area);
      // The centroid of a convex cell lies inside it: on the site's side of
      // every face.
      for (int k = 0; k < cell->sites()[0].numnb; ++k) {
        const Vertexx* nb = cell->sites()[0].nb[k];
        const double d[3] = {nb->x - sites[i][0], nb->y - sites[i][1], nb->z - sites[i][2]};
        // One corner is enough, because d is perpendicular to the face and every corner of it
        // gives the same dot product. For the unit cube's top face, d = (0,0,1) and the result is
        // 1 - 0.5 = 0.5.
        const DualMesh* c = cell->face(k).corners[0];
        const double toCorner[3] = {c->x - ctr[0], c->y - ctr[1], c->z - ctr[2]};
        EXPECT_GT(VoronoiGrid::dotProduct(d, toCorner), 0);
      }
    }
    ++checked;
  }
  // Without a minimum, the test would pass even if every cell had been skipped.
  EXPECT_GE(checked, 5);
}
