// The surface road end to end on an icosphere: a surface grid file laid out
// by hand, the surface dual grid, the volume grid with subdomain 0 kept, and
// the grid file written, read and written again. The cells must tile the
// polyhedron (their volumes against qhull's), the cells next to the surface
// must reach it, and a second volume run must build the same cells.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/generation_support.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"
#include "support/qhull_tools.h"

using quorvel::testing::Point3;

namespace {

// The sphere's radius; dividing a vertex position by it gives the unit normal there.
constexpr double kRadius = 0.4;

Point3 sub(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point3 cross(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Point3& a) { return std::sqrt(dot(a, a)); }
Point3 scaled(const Point3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
// Coordinates are copied unchanged, so the tests can compare places exactly with ==.
Point3 at(const Vertexx& v) { return {v.x, v.y, v.z}; }
Point3 at(const DualMesh& d) { return {d.x, d.y, d.z}; }

// The icosahedron subdivided twice onto the sphere of radius 0.4: 162
// vertices, 320 triangles, each triangle wound outward.
struct Icosphere {
  std::vector<Point3> p;
  std::vector<std::array<int, 3>> tri;

  // Each level turns one triangle into four: 12 vertices and 20 triangles become 42 and 80, then
  // 162 and 320. The work is done on the unit sphere and scaled to the radius at the end.
  Icosphere() {
    const double X = 0.5257311121191336, Z = 0.8506508083520399;
    p = {{-X, 0, Z}, {X, 0, Z},   {-X, 0, -Z}, {X, 0, -Z}, {0, Z, X},  {0, Z, -X},
         {0, -Z, X}, {0, -Z, -X}, {Z, X, 0},   {-Z, X, 0}, {Z, -X, 0}, {-Z, -X, 0}};
    tri = {{0, 4, 1}, {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
           {5, 3, 8}, {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
           {0, 1, 6}, {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11}};
    for (int level = 0; level < 2; ++level) {
      // Midpoints by edge, with the smaller vertex first, so the two triangles sharing an edge get
      // the same new vertex. Without this the surface would fall apart into unconnected triangles.
      std::map<std::pair<int, int>, int> middle;
      auto mid = [&](int a, int b) {
        const auto key = std::make_pair(std::min(a, b), std::max(a, b));
        auto it = middle.find(key);
        if (it != middle.end()) return it->second;
        const Point3 m = {p[a][0] + p[b][0], p[a][1] + p[b][1], p[a][2] + p[b][2]};
        p.push_back(scaled(m, 1 / norm(m)));
        middle[key] = static_cast<int>(p.size()) - 1;
        return middle[key];
      };
      std::vector<std::array<int, 3>> finer;
      for (const auto& t : tri) {
        const int ab = mid(t[0], t[1]), bc = mid(t[1], t[2]), ca = mid(t[2], t[0]);
        // Three triangles at the old corners and one in the middle, each keeping the winding of
        // its parent.
        finer.push_back({t[0], ab, ca});
        finer.push_back({t[1], bc, ab});
        finer.push_back({t[2], ca, bc});
        finer.push_back({ab, bc, ca});
      }
      tri = finer;
    }
    for (Point3& q : p) q = scaled(q, kRadius);
    for (auto& t : tri) {
      // The origin lies inside, so a normal with a negative product with a corner points inward;
      // swapping two corners turns it round. `normalOf` and `outside` depend on this.
      if (dot(cross(sub(p[t[1]], p[t[0]]), sub(p[t[2]], p[t[0]])), p[t[0]]) < 0) {
        std::swap(t[1], t[2]);
      }
    }
  }

  Point3 normalOf(int t) const {
    const Point3 n = cross(sub(p[tri[t][1]], p[tri[t][0]]), sub(p[tri[t][2]], p[tri[t][0]]));
    return scaled(n, 1 / norm(n));
  }

  // The surface grid file: big-endian, one surface.
  QByteArray file() const {
    const int n = static_cast<int>(p.size()), m = static_cast<int>(tri.size());
    // For each vertex, its neighbours and the triangles around it. `at` here is a local list that
    // hides the functions of that name.
    std::vector<std::vector<int>> nb(n), at(n);
    for (int t = 0; t < m; ++t) {
      for (int c = 0; c < 3; ++c) {
        at[tri[t][c]].push_back(t);
        for (int d = 0; d < 3; ++d) {
          const int a = tri[t][c], b = tri[t][d];
          // An edge belongs to two triangles, so without the search each neighbour would be listed
          // twice.
          if (a != b && std::find(nb[a].begin(), nb[a].end(), b) == nb[a].end()) {
            nb[a].push_back(b);
          }
        }
      }
    }
    QByteArray bytes;
    // QDataStream writes big-endian by default, and the qint32 casts fix each count and index at
    // four bytes.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(1) << qint32(n) << qint32(m);
    for (int k = 0; k < n; ++k) {
      out << qint32(k) << p[k][0] << p[k][1] << p[k][2] << qint32(nb[k].size());
      for (int w : nb[k]) out << qint32(w);
      // The zero is the unused number between the neighbours and the triangles.
      out << qint32(0) << qint32(at[k].size());
      for (int t : at[k]) out << qint32(t);
      for (int c = 0; c < 3; ++c) out << p[k][c] / kRadius;
    }
    for (int t = 0; t < m; ++t) {
      out << qint32(t) << qint32(tri[t][0]) << qint32(tri[t][1]) << qint32(tri[t][2]);
      const Point3 nrm = normalOf(t);
      for (int c = 0; c < 3; ++c) out << nrm[c];
      for (int c = 0; c < 3; ++c) out << (p[tri[t][0]][c] + p[tri[t][1]][c] + p[tri[t][2]][c]) / 3;
    }
    return bytes;
  }

  // How far X lies outside the polyhedron (negative inside).
  double outside(const Point3& X) const {
    // The result is the largest signed distance to any triangle's plane. As the polyhedron is
    // convex, a point is inside when all of these are negative, and on the surface when the
    // largest is zero.
    double worst = -1e300;
    for (int t = 0; t < static_cast<int>(tri.size()); ++t) {
      worst = std::max(worst, dot(normalOf(t), sub(X, p[tri[t][0]])));
    }
    return worst;
  }
};

// A face's corners, distinct and in boundary order around their mean.
std::vector<Point3> faceLoop(const InterfaceWIN& face, const Point3& normal) {
  std::vector<Point3> c;
  for (int j = 0; j < face.count; ++j) {
    const Point3 q = at(*face.corners[j]);
    if (std::find(c.begin(), c.end(), q) == c.end()) c.push_back(q);
  }
  Point3 mean = {0, 0, 0};
  for (const Point3& q : c) mean = {mean[0] + q[0], mean[1] + q[1], mean[2] + q[2]};
  // The lower bound of 1 keeps an empty face from dividing by zero.
  mean = scaled(mean, 1.0 / std::max<std::size_t>(1, c.size()));
  // The helper axis must not be parallel to the normal, or the cross product vanishes and its
  // length cannot be divided by. For normal (1, 0, 0) the y axis is taken.
  const Point3 u0 = std::fabs(normal[0]) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0};
  const Point3 u = scaled(cross(normal, u0), 1 / norm(cross(normal, u0)));
  const Point3 v = cross(normal, u);
  // Sorting by angle around the mean gives the boundary order because a Voronoi face is convex.
  std::sort(c.begin(), c.end(), [&](const Point3& a, const Point3& b) {
    return std::atan2(dot(sub(a, mean), v), dot(sub(a, mean), u)) <
           std::atan2(dot(sub(b, mean), v), dot(sub(b, mean), u));
  });
  return c;
}

// Volume of the cones from apex to the site's faces: the cell's volume when
// the faces close it, or when the only gap lies in planes through the apex.
double coneVolume(const Vertexx& site, const Point3& apex) {
  const Point3 p = apex;
  double volume = 0;
  for (int k = 0; k < site.numnb; ++k) {
    // A Voronoi face is perpendicular to the line between its two sites, so this direction serves
    // as its normal.
    const Point3 d = sub(at(*site.nb[k]), at(site));
    const Point3 n = scaled(d, 1 / norm(d));
    const std::vector<Point3> loop = faceLoop(*site.interfaces[k], n);
    Point3 area = {0, 0, 0};
    for (std::size_t j = 0; j < loop.size(); ++j) {
      const Point3 a = cross(loop[j], loop[(j + 1) % loop.size()]);
      area = {area[0] + a[0], area[1] + a[1], area[2] + a[2]};
    }
    if (loop.size() < 3) continue;
    // The summed cross products are twice the area, and a cone is a third of area times height: a
    // unit square at height 1 gives 2 / 2 * 1 / 3 = 1/3. The area loses its sign, so the sort
    // direction does not matter, but the height keeps it. A face in a plane through the apex adds
    // nothing.
    volume += std::fabs(dot(area, n)) / 2 * dot(sub(loop[0], p), n) / 3;
  }
  return volume;
}

// Gives an empty string when the file cannot be opened, so callers must check the size before
// trusting a comparison.
std::string readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

class SurfaceRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    previous_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    // A fixed clock value takes the time of day out of the grid's seeding.
    quorvel::setGridSeedClock([] { return 77u; });
    QFile f(dir_.filePath("tcell_surfgrid40it.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ico_.file());
  }
  void TearDown() override {
    // The clock and the random state live outside the fixture, so they are set again here and not
    // left for the next test.
    quorvel::setGridSeedClock(nullptr);
    quorvel::seedRandom15(1);
    QDir::setCurrent(previous_);
  }
  std::string volumeRun(VoronoiGrid& g) {
    std::ostringstream log;
    quorvel::ScopedLogCapture capture(log);
    // Seeding on every call lets two runs start from the same random sequence, which the
    // comparison of two runs needs.
    quorvel::seedRandom15(3);
    g.generate_initialize_anygeom();
    return log.str();
  }
  // Prepares everything the volume run needs: the surface must be loaded before its dual grid is
  // computed, and the flag must be cleared before `volumeRun`.
  void surfaceRoad(VoronoiGrid& g) {
    std::ostringstream log;
    quorvel::ScopedLogCapture capture(log);
    g.loadSurfaceGrid();
    g.computeSurfaceDualGrid();
    g.skipSubdomainZero = false;
  }
  QString path(const char* name) const { return dir_.filePath(name); }

  Icosphere ico_;
  QTemporaryDir dir_;
  QString previous_;
};

TEST_F(SurfaceRoad, IcosphereCellsTileThePolyhedronAndSaveAndLoad) {
  VoronoiGrid g(nullptr);
  surfaceRoad(g);
  ASSERT_EQ(g.suvosizepart[0], 162);
  const std::string log = volumeRun(g);
  ASSERT_NE(log.find("Finished dualmesh computation!"), std::string::npos) << log;
  EXPECT_NE(log.find(" before the repair, 0 after ("), std::string::npos);

  int layer = 0;
  double total = 0;
  for (int i = 0; i < g.vorosize; ++i) {
    const Vertexx& v = g.voroVertex[i];
    // These sites are expected to have no cell, so they add nothing to the volume.
    if (v.surf2Vertex) {
      EXPECT_EQ(v.numnb, 0);
      continue;
    }
    SCOPED_TRACE("site " + std::to_string(i));
    // A closed cell in space needs at least four faces.
    ASSERT_GT(v.numnb, 3);
    std::vector<Point3> corners;
    for (int k = 0; k < v.numnb; ++k) {
      const InterfaceWIN& f = *v.interfaces[k];
      // Neighbouring faces share corners, so the search for duplicates begins at this face's own
      // first corner.
      const std::size_t first = corners.size();
      for (int j = 0; j < f.count; ++j) {
        const Point3 q = at(*f.corners[j]);
        // A face takes each place once.
        EXPECT_EQ(std::find(corners.begin() + first, corners.end(), q), corners.end());
        corners.push_back(q);
      }
      // Every face is seen from both sides.
      const Vertexx& w = *v.nb[k];
      EXPECT_NE(std::find(w.nb, w.nb + w.numnb, &v), w.nb + w.numnb) << "neighbour " << w.index;
    }
    for (const Point3& c : corners) EXPECT_LT(ico_.outside(c), 1e-9);
    // A cell next to the surface reaches it: every corner of its surface
    // vertex's dual edges is one of its corners, so that its gap is the
    // surface patch around the surface vertex, on the triangles that meet
    // there.
    const Vertexx* sv = v.surfaceVertex ? v.surfaceLink : nullptr;
    // An inner cell is closed, so its own site can be the apex. A cell at the surface lacks the
    // faces on the surface; with the surface vertex as apex, the triangles meeting there have
    // height zero, and the missing patch costs no volume.
    const double volume = coneVolume(v, sv != nullptr ? at(*sv) : at(v));
    total += volume;
    if (sv == nullptr) continue;
    ++layer;
    for (int k = 0; k < sv->numnb; ++k) {
      const InterfaceWIN& e = *sv->interfaces[k];
      for (int j = 0; j < e.count; ++j) {
        const Point3 q = at(*e.corners[j]);
        EXPECT_LT(std::fabs(ico_.outside(q)), 1e-9);
        EXPECT_NE(std::find(corners.begin(), corners.end(), q), corners.end()) << "edge " << k;
      }
    }
    // Only the first 40 surface cells are compared with qhull one by one; the total below covers
    // the others.
    if (layer <= 40 && quorvel::testing::qhullToolsPresent()) {
      // The surface vertex is a corner of the cell but need not be on any face between sites, so
      // it is added or the hull would come out too small.
      corners.push_back(at(*sv));
      const double hull = quorvel::testing::qhullHullVolume(corners);
      EXPECT_NEAR(volume, hull, 1e-9 * hull);
    }
  }
  EXPECT_EQ(layer, 162);
  if (quorvel::testing::qhullToolsPresent()) {
    const double polyhedron = quorvel::testing::qhullHullVolume(ico_.p);
    // Gaps would make the sum too small and overlaps too large.
    EXPECT_NEAR(total, polyhedron, 1e-12 * polyhedron);
  }

  // The program's own file comes back as it was written.
  QString first = path("road.grid");
  ASSERT_TRUE(g.savevoro(first));
  VoronoiGrid h(nullptr);
  QString name = path("road.grid");
  {
    // The log is kept so that a failed load can print its reason.
    std::ostringstream sink;
    quorvel::ScopedLogCapture capture(sink);
    ASSERT_TRUE(h.loadvoro(name)) << sink.str();
  }
  ASSERT_EQ(h.vorosize, g.vorosize);
  ASSERT_EQ(h.dualsize, g.dualsize);
  ASSERT_EQ(h.interfacesize, g.interfacesize);
  // The count is held in different fields: the built grid has it in `surfdualcounter`, the loaded
  // one in `surfdualsizepart`.
  ASSERT_EQ(h.surfdualsizepart[0], g.surfdualcounter);
  for (int i = 0; i < g.vorosize; ++i) {
    ASSERT_EQ(h.voroVertex[i].numnb, g.voroVertex[i].numnb) << i;
    for (int k = 0; k < g.voroVertex[i].numnb; ++k) {
      // The two grids own separate arrays, so neighbours are compared by index and not by address.
      EXPECT_EQ(h.voroVertex[i].nb[k]->index, g.voroVertex[i].nb[k]->index);
    }
  }
  QString second = path("again.grid");
  ASSERT_TRUE(h.savevoro(second));
  const std::string a = readAll(path("road.grid")), b = readAll(path("again.grid"));
  // Two unreadable files would both be empty and so equal; the size check rules that out.
  EXPECT_GT(a.size(), 100000u);
  // Comparing inside EXPECT_TRUE prints two sizes on failure, not the whole contents.
  EXPECT_TRUE(a == b) << a.size() << " and " << b.size() << " bytes";
}

TEST_F(SurfaceRoad, ASecondVolumeRunBuildsTheSameCells) {
  VoronoiGrid g(nullptr);
  surfaceRoad(g);
  // The address and the triangle count are noted to show that the volume run leaves the loaded
  // surface in place and adds no triangles to it.
  const SurfTri* triangles = g.surftrigrid[0];
  const int atVertex = g.suvoVertex[0][0].numTriangles;
  volumeRun(g);
  ASSERT_GT(g.dualsize, 0);
  // Indices and coordinates are copied out, as the second run works on the same grid object and
  // its arrays cannot serve as the reference.
  std::vector<std::vector<int>> neighbours(g.vorosize);
  std::vector<Point3> corners;
  for (int i = 0; i < g.vorosize; ++i) {
    for (int k = 0; k < g.voroVertex[i].numnb; ++k)
      neighbours[i].push_back(g.voroVertex[i].nb[k]->index);
  }
  for (int d = 0; d < g.dualsize; ++d) corners.push_back(at(g.dualmesh[d]));
  const int faces = g.interfacesize;

  const std::string log = volumeRun(g);
  EXPECT_EQ(log.find("There is no surface grid"), std::string::npos);
  EXPECT_EQ(g.surftrigrid[0], triangles);
  EXPECT_EQ(g.suvoVertex[0][0].numTriangles, atVertex);
  ASSERT_EQ(g.vorosize, static_cast<int>(neighbours.size()));
  EXPECT_EQ(g.interfacesize, faces);
  // The sizes must match before the loops below index the saved lists.
  ASSERT_EQ(g.dualsize, static_cast<int>(corners.size()));
  for (int i = 0; i < g.vorosize; ++i) {
    std::vector<int> again;
    for (int k = 0; k < g.voroVertex[i].numnb; ++k) again.push_back(g.voroVertex[i].nb[k]->index);
    EXPECT_EQ(again, neighbours[i]) << i;
  }
  // Exact equality is expected, without a tolerance, because both runs start from the same seed
  // and surface.
  for (int d = 0; d < g.dualsize; ++d) EXPECT_EQ(at(g.dualmesh[d]), corners[d]) << d;
}

}  // namespace
