// The surface dual grid: per surface vertex, its Voronoi cell restricted to
// the triangulated surface. Each dual edge (one per neighbour) joins the
// points where the lines of two bisector planes cross the surface triangles.
#include "grid/surface/surface_dual_grid.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/point_distance.h"

using quorvel::endl;
using quorvel::logStream;

namespace quorvel {

// The stream is a parameter, and both collectors of surface lines, the one by neighbour lists and
// the one by nearest vertices, report through here.
void reportDroppedSurfaceLines(std::ostream& out, int i) {
  out << "Surface vertex " << i << " has more than " << kMaxIntersectionLines
      << " intersection lines; the rest are left out." << endl;
}

}  // namespace quorvel

namespace {

using quorvel::kMaxIntersectionLines;

// Capacity is pooled over a whole row, not enforced per vertex. With six neighbours in a closed
// ring a vertex has at most 6 lines. Each crossing is stored once per neighbour sharing the line,
// so the vertex takes at most 12 crossing points, 6 midpoints and 6 edges.
constexpr int kDualPointsPerVertex = 50;  // dual point capacity per surface vertex
constexpr int kDualEdgesPerVertex = 60;   // dual edge capacity per surface vertex

// Compares addresses, so w must point into the same vertex row that v.nb refers to. Only v's own
// list is searched.
bool isNeighbourOf(const Vertexx& v, const Vertexx* w) {
  for (int k = 0; k < v.numnb; ++k) {
    if (v.nb[k] == w) return true;
  }
  return false;
}

// Exact comparison without a tolerance: lines that differ in the last bit count as two.
bool sameLine(const IntersectionLine& a, const IntersectionLine& b) {
  for (int c = 0; c < 3; ++c) {
    if (a.point[c] != b.point[c] || a.direction[c] != b.direction[c]) return false;
  }
  return true;
}

// The first of the triangles t[0..n) the line crosses, -1 for none.
int firstHit(SurfTri* const* t, int n, const IntersectionLine& L, double* X) {
  // The result is a slot in t, not the triangle's index, so two results can be compared only when
  // both came from the same t.
  for (int k = 0; k < n; ++k) {
    if (t[k] == nullptr) continue;
    const Vertexx* const* c = t[k]->corners;
    if (c[0] == nullptr || c[1] == nullptr || c[2] == nullptr) continue;
    const double A[3] = {c[0]->x, c[0]->y, c[0]->z};
    const double B[3] = {c[1]->x, c[1]->y, c[1]->z};
    const double C[3] = {c[2]->x, c[2]->y, c[2]->z};
    if (VoronoiGrid::LineTriangleIntersection(X, L.point, L.direction, A, B, C)) return k;
  }
  return -1;
}

// Rows of one surface being filled, with their capacities.
struct DualRows {
  DualMesh* points = nullptr;
  std::int64_t pointCapacity = 0;
  InterfaceWIN* edges = nullptr;
  std::int64_t edgeCapacity = 0;
};

}  // namespace

// Allocates all new rows before touching the old ones, so a failed allocation leaves the previous
// dual grid in place. Only surface 0 is built here.
void VoronoiGrid::computeSurfaceDualGrid() {
  using quorvel::allocateRecords;
  using quorvel::releaseRows;
  const int ns = NumberOfSurfaces > 0 ? NumberOfSurfaces : 0;
  DualMesh** points = nullptr;
  InterfaceWIN** edges = nullptr;
  int* pointCounts = nullptr;
  int* edgeCounts = nullptr;
  const bool allocated = runGuarded("the surface dual grid", [&] {
    pointCounts = allocateRecords<int>(ns);
    edgeCounts = allocateRecords<int>(ns);
    points = allocateRecords<DualMesh*>(ns);
    edges = allocateRecords<InterfaceWIN*>(ns);
    const std::int64_t n = suvosize > 0 ? suvosize : 0;
    for (int s = 0; s < ns; ++s) {
      // Row lengths follow suvosize, not the surface's own vertex count: 1000 vertices give 50000
      // points and 60000 edges.
      points[s] = allocateRecords<DualMesh>(kDualPointsPerVertex * n);
      edges[s] = allocateRecords<InterfaceWIN>(kDualEdgesPerVertex * n);
    }
  });
  if (!allocated) {
    releaseRows(points);
    releaseRows(edges);
    quorvel::releaseRecords(pointCounts);
    quorvel::releaseRecords(edgeCounts);
    return;
  }
  // The surface vertices' edge pointers refer into the rows about to go.
  const std::int64_t rows = quorvel::recordCount(suvoVertex);
  for (std::int64_t s = 0; s < rows; ++s) {
    Vertexx* row = suvoVertex[s];
    const std::int64_t n = quorvel::recordCount(row);
    for (std::int64_t i = 0; i < n; ++i) {
      for (InterfaceWIN*& f : row[i].interfaces) f = nullptr;
    }
  }
  releaseRows(surfdualmesh);
  releaseRows(surfinterfaceArray);
  surfdualmesh = points;
  surfinterfaceArray = edges;
  // Rows that are not built hold nothing.
  quorvel::releaseRecords(surfdualsizepart);
  quorvel::releaseRecords(surfinterfacesizepart);
  surfdualsizepart = pointCounts;
  surfinterfacesizepart = edgeCounts;
  logStream() << "NumberofSurfaces=" << NumberOfSurfaces << endl;
  buildSurfaceDualGrid(0);
  enableHostAction(quorvel::GridAction::GenerateVolumeGrid);
}

// Two neighbours of v give a line only if they are also neighbours of each other. Six neighbours
// in a ring make 15 pairs, of which 6 qualify. The caller's array must have room for
// kMaxIntersectionLines entries; the return value says how many were filled.
int VoronoiGrid::surfaceIntersectionLines(int i, IntersectionLine* lines, int s) {
  const Vertexx& v = suvoVertex[s][i];
  std::vector<quorvel::SurfaceBisector> planes(v.numnb);
  for (int k = 0; k < v.numnb; ++k) planes[k] = quorvel::surfaceBisector(v, *v.nb[k]);
  std::vector<IntersectionLine> formed;
  formed.reserve(2 * v.numnb);
  for (int a = 0; a < v.numnb; ++a) {
    for (int b = a + 1; b < v.numnb; ++b) {
      if (!isNeighbourOf(*v.nb[a], v.nb[b])) continue;
      IntersectionLine line;
      // The line carries the index values of both neighbours, by which buildSurfaceDualGrid finds
      // the lines belonging to one dual edge.
      if (quorvel::bisectorLine(planes[a], planes[b], v.nb[a]->index, v.nb[b]->index, line)) {
        formed.push_back(line);
      }
    }
  }
  logStream() << "elements in SURFACE intersectionLINEarray= " << formed.size() << endl;
  int copied = 0;
  bool dropped = false;
  for (const IntersectionLine& line : formed) {
    bool repeated = false;
    // Repeats are judged by point and direction alone, so the first of them keeps its slot and its
    // neighbour pair.
    for (int k = 0; k < copied && !repeated; ++k) repeated = sameLine(lines[k], line);
    if (repeated) continue;
    // The scan goes on after the last slot is taken, so that dropped is set by a line that is
    // really new and not by a repeat.
    if (copied == kMaxIntersectionLines) {
      dropped = true;
      continue;
    }
    lines[copied++] = line;
  }
  if (dropped) quorvel::reportDroppedSurfaceLines(logStream(), i);
  return copied;
}

void VoronoiGrid::buildSurfaceDualGrid(int s) {
  surfdualcounter = 0;
  surfinterfacecounter = 0;
  if (s < 0 || s >= quorvel::recordCount(suvoVertex) || s >= quorvel::recordCount(suvosizepart) ||
      s >= quorvel::recordCount(surfdualmesh) || s >= quorvel::recordCount(surfinterfaceArray) ||
      suvoVertex[s] == nullptr) {
    logStream() << "No surface grid to build the surface dual grid on." << endl;
    return;
  }
  DualRows rows{surfdualmesh[s], quorvel::recordCount(surfdualmesh[s]), surfinterfaceArray[s],
                quorvel::recordCount(surfinterfaceArray[s])};
  Vertexx* vertices = suvoVertex[s];
  std::int64_t n = suvosizepart[s];
  if (n > quorvel::recordCount(vertices)) n = quorvel::recordCount(vertices);
  IntersectionLine lines[kMaxIntersectionLines];
  int numLines = 0;
  bool full = false;
  std::int64_t current = 0;  // the vertex being built
  // A new dual point at p, or null (reported once) when the row is full.
  auto newPoint = [&](const double* p) -> DualMesh* {
    // The row has its full length from the start and does not grow here, so pointers handed out
    // stay valid. The counter doubles as the new point's index.
    if (surfdualcounter >= rows.pointCapacity) {
      full = true;
      return nullptr;
    }
    DualMesh& d = rows.points[surfdualcounter];
    d = DualMesh{};
    d.index = surfdualcounter++;
    d.x = p[0];
    d.y = p[1];
    d.z = p[2];
    return &d;
  };
  for (std::int64_t i = 0; i < n && !full; ++i) {
    current = i;
    Vertexx& v = vertices[i];
    // Every slot is reset because the whole array is copied to intersectionLines at the end,
    // including the slots past numLines.
    for (IntersectionLine& line : lines) line = IntersectionLine{};
    numLines = surfaceIntersectionLines(static_cast<int>(i), lines, s);
    int hits = 0;
    for (int k = 0; k < v.numnb && !full; ++k) {
      const Vertexx& w = *v.nb[k];
      DualMesh* crossing[2] = {nullptr, nullptr};
      int crossings = 0;
      bool sameTriangle = false;
      int firstTriangle = -1;
      for (int l = 0; l < numLines && !full; ++l) {
        const IntersectionLine& L = lines[l];
        if (L.neighbours[0] != w.index && L.neighbours[1] != w.index) continue;
        double X[3];
        // The triangles around v are tried first, those around its neighbours only if none of them
        // is hit.
        const int own = firstHit(v.triangles, v.numTriangles, L, X);
        bool hit = own >= 0;
        if (own >= 0) {
          // Slots 2 and 2 for two crossings set sameTriangle, slots 2 and 4 do not. Crossings
          // found through a neighbour's triangles take no part in this test.
          if (firstTriangle < 0) {
            firstTriangle = own;
          } else if (own == firstTriangle) {
            sameTriangle = true;
          }
        } else {
          for (int m = 0; m < v.numnb && !hit; ++m) {
            hit = firstHit(v.nb[m]->triangles, v.nb[m]->numTriangles, L, X) >= 0;
          }
        }
        if (!hit) continue;
        ++hits;
        DualMesh* p = newPoint(X);
        // An edge runs between two crossings; a further one gets its point but
        // no corner slot (slot 2 is the primal edge midpoint's).
        if (p != nullptr && crossings < 2) crossing[crossings] = p;
        ++crossings;
      }
      if (full) break;
      if (surfinterfacecounter >= rows.edgeCapacity) {
        full = true;
        break;
      }
      InterfaceWIN& e = rows.edges[surfinterfacecounter];
      e = InterfaceWIN{};
      e.index = surfinterfacecounter;
      // Within one triangle the straight segment between the crossings lies on the surface, so two
      // corners are enough. The area field holds the edge's length.
      if (sameTriangle && crossings >= 2) {
        e.corners.set(0, crossing[0]);
        e.corners.set(1, crossing[1]);
        e.count = 2;
        e.area = quorvel::pointDistance(*crossing[0], *crossing[1]);
      } else {
        // Other crossings are joined through the midpoint of v and w, which lies on their bisector
        // plane and on the edge between them. The length is then the sum of two legs, for example
        // 5 + 4 = 9.
        const double mid[3] = {0.5 * (v.x + w.x), 0.5 * (v.y + w.y), 0.5 * (v.z + w.z)};
        DualMesh* middle = newPoint(mid);
        if (middle == nullptr) break;
        // Too few crossings: the edge ends at the primal edge midpoint, so
        // every corner slot holds a point and the length stays finite.
        if (crossings < 2) {
          logStream() << "Surface vertex " << i << ": the edge to neighbour " << k << " has "
                      << crossings << " crossing point(s); it ends at the edge midpoint." << endl;
          // With one crossing, slot 1 becomes the midpoint and the second leg is 0; with none, the
          // whole edge has length 0.
          for (DualMesh*& c : crossing) {
            if (c == nullptr) c = middle;
          }
        }
        e.corners.set(0, crossing[0]);
        e.corners.set(1, crossing[1]);
        e.corners.set(2, middle);
        e.count = 3;
        e.area = quorvel::pointDistance(*middle, *crossing[0]) +
                 quorvel::pointDistance(*crossing[1], *middle);
      }
      v.interfaces[k] = &e;
      // Counted last, so an edge whose midpoint no longer fitted is neither linked from v nor part
      // of the count.
      ++surfinterfacecounter;
    }
    if (!full && hits != numLines) {
      logStream() << "Numberoflines != intersectcounter -> " << numLines << "|" << hits << endl;
    }
  }
  if (full) {
    logStream() << "The surface dual grid of surface " << s << " is full (" << rows.pointCapacity
                << " points, " << rows.edgeCapacity << " edges); building stopped at vertex "
                << current << "." << endl;
  }
  // These members end up with the lines of the last vertex handled, as each vertex overwrites the
  // lines of the one before.
  for (int k = 0; k < kMaxIntersectionLines; ++k) intersectionLines[k] = lines[k];
  numIntersectionLines = n > 0 ? numLines : 0;
  intersectionLinesPresent = 1;
  // The grid file and the deformations read the rows by these counts.
  if (s < quorvel::recordCount(surfdualsizepart)) surfdualsizepart[s] = surfdualcounter;
  if (s < quorvel::recordCount(surfinterfacesizepart)) {
    surfinterfacesizepart[s] = surfinterfacecounter;
  }
}
