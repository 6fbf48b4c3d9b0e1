// The tetrahedron overview, the plane section through the tetrahedron ring
// and the corner-walk demonstration.
#include <cmath>

#include "platform/log.h"
#include "view/grid/grid_view_helpers.h"
#include "view/grid/grid_wire_views.h"
#include "view/grid/tetra_edges.h"

namespace quorvel {

using namespace gridview;

namespace {

// A sixth of the absolute triple product of the three edges leaving site 0; their order changes
// only the sign, which fabs removes. With sites at the origin and at 1 on each axis the product is
// 1 and the volume 1/6. All four sites are dereferenced, so the caller must check allCorners
// first.
double tetraVolume(const Tetra& t) {
  const Vertexx& s0 = *t.sites[0];
  const double a[3] = {t.sites[2]->x - s0.x, t.sites[2]->y - s0.y, t.sites[2]->z - s0.z};
  const double b[3] = {t.sites[3]->x - s0.x, t.sites[3]->y - s0.y, t.sites[3]->z - s0.z};
  const double c[3] = {t.sites[1]->x - s0.x, t.sites[1]->y - s0.y, t.sites[1]->z - s0.z};
  double ab[3];
  VoronoiGrid::crossProduct(a, b, ab);
  return std::fabs(VoronoiGrid::dotProduct(ab, c)) / 6.0;
}

// Sites of other (by Vertexx::index) that are also sites of t.
int sharedSites(const Tetra& t, const Tetra& other) {
  int shared = 0;
  for (const Vertexx* s : other.sites) {
    for (const Vertexx* u : t.sites) {
      if (s->index == u->index) {
        ++shared;
        // One match is enough: a site of other counts at most once.
        break;
      }
    }
  }
  return shared;
}

}  // namespace

// The origin cross and the volume line come out even without a grid, with a sum of 0. The sum
// takes in each tetrahedron that has all its sites, emphasised or not; a tetra outside the range
// emphasises none and logs no tricounter.
void drawVoronoiAndTetra(const VoronoiGrid* grid, int tetra,
                         const std::array<Colour3, 20>& colorTable, GlSink& sink,
                         std::ostream& log) {
  colour(sink, colorTable[0]);
  cross(sink, 0.0, 0.0, 0.0, 0.07);
  double sum = 0.0;
  if (grid != nullptr) {
    const VoronoiGrid& g = *grid;
    const int n = readable(g.voroVertex, g.vorosize);
    colour(sink, colorTable[2]);
    for (int i = 0; i < n; ++i)
      cross(sink, g.voroVertex[i].x, g.voroVertex[i].y, g.voroVertex[i].z, 0.05);

    // The first row pointer may be read only when the grid claims a surface and the array holds at
    // least one row; otherwise row0 is null and no vertex is drawn.
    const Vertexx* row0 =
        g.NumberOfSurfaces > 0 && readable(g.suvoVertex, 1) == 1 ? g.suvoVertex[0] : nullptr;
    const int m = readable(row0, g.suvosize);
    colour(sink, colorTable[0]);
    for (int j = 0; j < m; ++j) cross(sink, row0[j].x, row0[j].y, row0[j].z, 0.07);

    const int count = readable(g.tetragrid, g.tetrasize);
    for (int k = 0; k < count; ++k) {
      const Tetra& t = g.tetragrid[k];
      if (!allCorners(t.sites)) continue;
      const bool emphasised = k == tetra;
      sink.lineWidth(emphasised ? 8.0 : 1.0);
      if (emphasised)
        sink.color(1.0, 1.0, 0.0);
      else
        sink.color(0.0, 1.0, 0.0);
      edgeSegments(sink, t.sites, kOverviewTetraEdges);
      sum += tetraVolume(t);
      if (!emphasised) continue;
      int neighbours = 0;
      for (int o = 0; o < count; ++o) {
        const Tetra& other = g.tetragrid[o];
        // Three shared sites make a common face. The tetrahedron itself is left out because it
        // would match on all its sites, and the corner test must come before sharedSites, which
        // dereferences every site.
        if (o == k || !allCorners(other.sites) || sharedSites(t, other) < 3) continue;
        ++neighbours;
        sink.lineWidth(4.0);
        sink.color(1.0, 0.0, 1.0);
        edgeSegments(sink, other.sites, kOverviewTetraEdges);
      }
      log << "tricounter=" << neighbours << endl;
    }
  }
  sink.lineWidth(1.0);
  log << "TOTAL SUM TETRA VOLUME =" << sum << endl;
}

// Copies the corner coordinates into local ring points so that planeCuts can work on plain arrays.
// Entries of out from the returned count on are left untouched.
int tetraPlaneCuts(const double* const corners[4], double zp, PlaneCut out[4]) {
  RingPoint points[4];
  const RingPoint* p[4];
  for (int i = 0; i < 4; ++i) {
    points[i] = {corners[i][0], corners[i][1], corners[i][2]};
    p[i] = &points[i];
  }
  // Six edges, but a plane cuts at most four of them strictly.
  PlaneCut cuts[6];
  const int n = planeCuts(p, kCutTetraEdges, zp, cuts);
  for (int i = 0; i < n; ++i) out[i] = cuts[i];
  return n;
}

void drawPlaneSection(const std::list<TetraNode>* ring, int plane,
                      const std::array<Colour3, 20>& colorTable, GlSink& sink) {
  // The plane index counts thirtieths: 15 gives a height of 0.5.
  const double zp = plane / 30.0;
  if (ring == nullptr) return;
  if (!ring->empty() && allCorners(ring->front().corners)) {
    sink.lineWidth(7.0);
    colour(sink, colorTable[5]);
    edgeSegments(sink, ring->front().corners, kRingTetraEdges);
  }
  sink.lineWidth(2.0);
  colour(sink, colorTable[2]);
  for (const TetraNode& node : *ring) {
    if (!allCorners(node.corners)) continue;
    PlaneCut p[6];
    const int n = planeCuts(node.corners, kCutTetraEdges, zp, p);
    if (n == 3 || n == 4) {
      static constexpr int kTriangle[3][2] = {{0, 1}, {1, 2}, {2, 0}};
      // The four cuts are joined as 0, 1, 3, 2 and not in stored order, which ties this outline to
      // the order in which planeCuts fills p from kCutTetraEdges.
      static constexpr int kQuad[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
      sink.lineWidth(1.0);
      colour(sink, colorTable[2]);
      const int(*outline)[2] = n == 3 ? kTriangle : kQuad;
      for (int i = 0; i < n; ++i)
        segment(sink, p[outline[i][0]].x, p[outline[i][0]].y, zp, p[outline[i][1]].x,
                p[outline[i][1]].y, zp);
    }
    if (n >= 1) {
      sink.lineWidth(3.0);
      colour(sink, colorTable[3]);
      edgeSegments(sink, node.corners, kRingTetraEdges);
    }
  }
}

namespace {

constexpr double kWalkPoints[6][3] = {
    {0.023887696244339594, -0.109509248133504, 0.31153356950860966},
    {-0.012291729857412259, -0.1432753737039096, 0.2625946828240962},
    {0.021885178120012595, -0.10981811839552723, 0.30876426510378996},
    {-0.0006115945679902905, -0.17448641675783377, 0.28002866628454387},
    {0.02766242584077, -0.11498152065278355, 0.3169886918647097},
    {-0.01282066656091153, -0.1663741313601026, 0.2627566300670771},
};
constexpr double kWalkReference[3] = {-0.006072788812763311, -0.03888931660518358,
                                      0.06725663361964745};

}  // namespace

// From each point the walk steps to the one with the largest dot product, for unit vectors the
// smallest angle, among those on the negative side of reference. With unit vectors at 0, 90, 180
// and 270 degrees in the xy plane and reference along +z, it visits 0, 3, 2, 1 and closes with
// length 4. The walk array needs room for n entries.
int walkCorners(const double (*u)[3], int n, const double* reference, int* walk,
                std::ostream& log) {
  if (n <= 0) return 0;
  // The walk may step onto a point it has visited and never come back to
  // point 0: it ends when its list of n is full, or when no point lies on the
  // turning side.
  walk[0] = 0;
  int length = 1;
  int current = 0;
  while (true) {
    log << "c0=" << current << endl;
    int next = -1;
    double best = -1000.0;
    for (int j = 0; j < n; ++j) {
      if (j == current) continue;
      double c[3];
      VoronoiGrid::crossProduct(u[current], u[j], c);
      // Parallel, opposite and zero vectors give a zero cross product and are skipped here too.
      if (VoronoiGrid::dotProduct(c, reference) >= 0) continue;
      const double d = VoronoiGrid::dotProduct(u[current], u[j]);
      if (d > best) {
        best = d;
        next = j;
      }
    }
    // Tested before the length, so a walk that has filled its list can still be reported as
    // closed.
    if (next == 0) {
      log << "cercle ferme!" << endl;
      return length;
    }
    if (next < 0 || length >= n) return length;
    walk[length++] = next;
    current = next;
  }
}

void drawCornerOrderingTest(int viewIndex, GlSink& sink, std::ostream& log) {
  log << "zint=" << viewIndex << endl;
  log << "draw tesselation_voronoiDL ..." << endl;
  constexpr int n = 6;
  double centre[3] = {0.0, 0.0, 0.0};
  for (const auto& p : kWalkPoints)
    for (int i = 0; i < 3; ++i) centre[i] += p[i];
  for (double& c : centre) c /= n;
  double u[n][3];
  for (int j = 0; j < n; ++j) {
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = kWalkPoints[j][i] - centre[i];
    const double l = std::sqrt(VoronoiGrid::dotProduct(d, d));
    // A point lying on the centre gets a zero vector instead of a division by zero, and the walk
    // then never selects it.
    for (int i = 0; i < 3; ++i) u[j][i] = l > 0 ? d[i] / l : 0.0;
  }

  int walk[n] = {0};
  const int length = walkCorners(u, n, kWalkReference, walk, log);

  sink.lineWidth(1.0);
  const double h = 0.002;
  sink.color(1.0, 0.0, 0.0);
  cross(sink, kWalkPoints[0][0], kWalkPoints[0][1], kWalkPoints[0][2], h);
  sink.color(1.0, 0.8, 0.0);
  cross(sink, kWalkPoints[1][0], kWalkPoints[1][1], kWalkPoints[1][2], h);
  sink.color(0.0, 1.0, 0.0);
  for (int j = 2; j < n; ++j)
    cross(sink, kWalkPoints[j][0], kWalkPoints[j][1], kWalkPoints[j][2], h);
  sink.color(0.0, 0.0, 1.0);
  cross(sink, centre[0], centre[1], centre[2], h);
  for (int i = 0; i < length; ++i) {
    const double* a = kWalkPoints[walk[i]];
    // The modulo joins the last point back to the first, whether or not the walk itself closed.
    const double* b = kWalkPoints[walk[(i + 1) % length]];
    if (length > 1) segment(sink, a[0], a[1], a[2], b[0], b[1], b[2]);
  }
}

}  // namespace quorvel
