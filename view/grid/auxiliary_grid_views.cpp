/*
 * Draws auxiliary pictures of a grid through a GlSink: point clouds, crosses at sites, wire
 * tetrahedra, edge rings and Voronoi faces. A typical function tests the grid for null, limits the
 * claimed record counts through readable, and then emits the records, passing over those with
 * missing corners. The two ring templates hold the loops shared by the tetrahedron and edge views
 * and take callbacks for what differs. Colour and line width are state of the sink and carry over
 * from one call to the next, so the order of the calls decides how a shape looks. The grid itself
 * is only read.
 */
#include "view/grid/auxiliary_grid_views.h"

#include <cmath>
#include <vector>

#include "grid/voronoi_grid.h"
#include "platform/random15.h"
#include "view/grid/grid_view_helpers.h"
#include "view/grid/tetra_edges.h"

namespace quorvel {

using gridview::colour;
using gridview::readable;

// Fills three consecutive blocks of kCubePoints doubles, first the x, then the y, then the z
// values, which is the layout drawPointCloud reads. The caller must provide room for 3 *
// kCubePoints values. In double arithmetic the tenth sum of 0.1 is 0.9999999999999999, still below
// 1, so each axis gets ten steps and not nine.
void generateCubePoints(double* values) {
  if (values == nullptr) return;
  int i = 0;
  // Accumulated, not multiplied: the lattice values carry the sums' rounding.
  for (double z = 0.1; z < 1.0; z += 0.1)
    for (double y = 0.1; y < 1.0; y += 0.1)
      for (double x = 0.1; x < 1.0; x += 0.1) {
        // Rounding may yield an eleventh step; never write past the block.
        if (i >= kCubePoints) continue;
        // x varies fastest: point 0 is (0.1, 0.1, 0.1) and point 1 is (0.2, 0.1, 0.1).
        values[i] = x;
        values[kCubePoints + i] = y;
        values[2 * kCubePoints + i] = z;
        ++i;
      }
}

// The three axes come before the null test, so a missing cloud still shows them. A non-null
// pointer must lead to 3 * kCubePoints values, because no count is passed that could limit the
// loop.
void drawPointCloud(const double* values, const Colour3& c, GlSink& sink) {
  colour(sink, c);
  segment(sink, 0, 0, 0, 2, 0, 0);
  segment(sink, 0, 0, 0, 0, 2, 0);
  segment(sink, 0, 0, 0, 0, 0, 2);
  if (values == nullptr) return;
  sink.begin(GlPrimitive::Points);
  for (int i = 0; i < kCubePoints; ++i)
    sink.vertex(values[i], values[kCubePoints + i], values[2 * kCubePoints + i]);
  sink.end();
}

void drawSiteCrosses(const VoronoiGrid* grid, int first, double h,
                     const std::array<Colour3, 20>& table, GlSink& sink) {
  if (grid == nullptr) return;
  const int n = readable(grid->voroVertex, grid->vorosize);
  // A negative first starts at site 0; a first at or past the readable count draws nothing.
  for (int i = std::max(0, first); i < n; ++i) {
    const Vertexx& v = grid->voroVertex[i];
    colour(sink, table[v.surfaceVertex ? 0 : 2]);
    cross(sink, v.x, v.y, v.z, h);
  }
}

void drawSurfaceVertexCrosses(const VoronoiGrid* grid, GlSink& sink, std::ostream& log) {
  int c = 0;
  if (grid != nullptr) {
    const int n = readable(grid->voroVertex, grid->vorosize);
    for (int i = 0; i < n; ++i) {
      const Vertexx& v = grid->voroVertex[i];
      if (!v.surfaceVertex) continue;
      sink.color(0, 1, 0);
      sink.lineWidth(1);
      cross(sink, v.x, v.y, v.z, 0.005);
      ++c;
    }
  }
  // Written for a null grid too, then as c=0.
  log << "c=" << c << "\n";
}

void drawGridAndMarkerPoints(const VoronoiGrid* grid, const std::array<Colour3, 20>& table,
                             GlSink& sink) {
  if (grid == nullptr) return;
  drawSiteCrosses(grid, 0, 0.005, table, sink);
  const int n = readable(grid->markerPoints, grid->bgPointCount);
  for (int i = 0; i < n; ++i) {
    const MeasuringPoint& p = grid->markerPoints[i];
    // A negative site would give a negative remainder: keep the index in the table.
    const int entry = ((p.site + 1) % 20 + 20) % 20;
    // Site 18 takes entry 19, site 19 wraps round to entry 0, and site -5 gives -4 and then 16.
    colour(sink, table[entry]);
    sink.begin(GlPrimitive::Points);
    sink.vertex(p.x, p.y, p.z);
    sink.end();
  }
}

// The log line and the colour are set even without a grid. The volume wires use that colour at
// width 0.5; the surface wires switch to a fixed dark blue and set no width, so they are drawn at
// 0.5 after volume wires and otherwise at the width the sink had before.
void drawTetraWireGrid(const VoronoiGrid* grid, bool volumewire, bool surfwire,
                       const std::array<Colour3, 20>& table, GlSink& sink, std::ostream& log) {
  log << "drawing tetrawiregrid ...\n";
  colour(sink, table[0]);
  if (grid == nullptr) return;
  if (volumewire) {
    const int n = readable(grid->tetragrid, grid->tetrasize);
    sink.lineWidth(0.5);
    for (int t = 0; t < n; ++t) {
      const Tetra& tet = grid->tetragrid[t];
      if (gridview::allCorners(tet.sites)) gridview::edgeSegments(sink, tet.sites, kWireTetraEdges);
    }
  }
  if (surfwire) {
    sink.color(0, 0, 0.5);
    for (int s = 0; s < gridview::surfaceCount(*grid); ++s) {
      const gridview::SurfaceRow r = gridview::surfaceRow(*grid, s);
      for (int t = 0; t < r.triangleCount; ++t) {
        const SurfTri& tri = r.triangles[t];
        if (gridview::allCorners(tri.corners))
          gridview::edgeSegments(sink, tri.corners, kWireTriangleEdges);
      }
    }
  }
}

namespace {
// Sets neither colour nor width, so the caller's last settings apply.
void axes(GlSink& sink, double l) {
  segment(sink, 0, 0, 0, l, 0, 0);
  segment(sink, 0, 0, 0, 0, l, 0);
  segment(sink, 0, 0, 0, 0, 0, l);
}

void writePoint(std::ostream& log, const char* label, const RingPoint& p) {
  log << label << p.x << " " << p.y << " " << p.z << "\n";
}

// The tetrahedron ring in colour c, every complete node with width 1; node e
// is drawn again with width 4 after `emphasis`. `each` sees every node's
// number before it is drawn.
template <class Each, class Emphasis>
void drawTetraRing(const VoronoiGrid* grid, int e, const Colour3& c, GlSink& sink, Each each,
                   Emphasis emphasis) {
  if (grid == nullptr) return;
  int i = 0;
  for (const TetraNode& node : grid->tetraNodeList) {
    each(i);
    if (gridview::allCorners(node.corners)) {
      colour(sink, c);
      sink.lineWidth(1);
      gridview::edgeSegments(sink, node.corners, kRingTetraEdges);
      if (i == e) {
        emphasis(node);
        sink.lineWidth(4);
        gridview::edgeSegments(sink, node.corners, kRingTetraEdges);
      }
    }
    // Incomplete nodes are counted as well, so e is a position in the ring and not among the drawn
    // nodes: if node 1 is incomplete, e = 2 still means the third node. If e names an incomplete
    // node or lies outside the ring, nothing is emphasised.
    ++i;
  }
}
}  // namespace

void drawTetraListRed(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                      GlSink& sink, std::ostream& log) {
  log << "DRAWGREEN ... \n";
  drawTetraRing(
      grid, e, table[0], sink, [&](int i) { log << "i=" << i << "\n"; },
      [&](const TetraNode& node) {
        // The corners can be dereferenced because drawTetraRing calls this only for a node that
        // allCorners has accepted.
        static const char* const labels[4] = {"v1 : ", "v2 : ", "v3 : ", "v4 : "};
        for (int k = 0; k < 4; ++k) writePoint(log, labels[k], *node.corners[k]);
        log << "drawn element has address : " << static_cast<const void*>(&node) << "\n";
      });
  colour(sink, table[0]);
  // The width is the one left by the ring: 4 if node e was the last one drawn, 1 after any other
  // node.
  axes(sink, 3);
}

namespace {
// The edge ring as segments in `entry`; node e is reported, gets `extra`
// before its emphasis and is drawn again with width 4; then short axes.
template <class Extra>
void drawEdgeRing(const VoronoiGrid* grid, int e, int entry, const std::array<Colour3, 20>& table,
                  GlSink& sink, std::ostream& log, Extra extra) {
  log << "DRAWGREEN ... \n";
  colour(sink, table[entry]);
  if (grid != nullptr) {
    int i = 0;
    for (const EdgeNode& node : grid->edgeNodeList) {
      const RingPoint* a = node.ends[0];
      const RingPoint* b = node.ends[1];
      if (a != nullptr && b != nullptr) {
        colour(sink, table[entry]);
        sink.lineWidth(1);
        segment(sink, *a, *b);
        if (i == e) {
          writePoint(log, "v1 : ", *a);
          writePoint(log, "v2 : ", *b);
          // The end points go on by reference, because drawEdgeListAngles recognises them in the
          // tetrahedra by their addresses; copies would never match.
          extra(*a, *b);
          sink.lineWidth(4);
          segment(sink, *a, *b);
        }
      }
      // As in the tetrahedron ring, an edge with a missing end still takes up a number.
      ++i;
    }
  }
  colour(sink, table[entry]);
  axes(sink, 0.5);
}

struct Vec3 {
  double x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 crossOf(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 vec(const RingPoint& p) { return {p.x, p.y, p.z}; }

// The normal n of the face with centre f, turned to point towards t.
Vec3 towards(Vec3 n, Vec3 f, Vec3 t) {
  // Compares the distances from t to a point slightly along n and to one slightly against it. The
  // difference of the squares is 0.4 * dot(n, f - t), so the step of 0.1 does not affect the
  // choice, and a tie keeps n. With f = (0, 0, 0), t = (0, 0, 1) and n = (0, 0, -2) the squares
  // are 1.44 and 0.64, so n is turned to (0, 0, 2).
  const Vec3 in = f + 0.1 * n - t, out = f - 0.1 * n - t;
  return dot(out, out) < dot(in, in) ? -1.0 * n : n;
}
}  // namespace

// The points a and b are the shared edge, c and d the third corners of its two faces. Both normals
// are turned towards the tetrahedron's centroid, so the result is the negative of the cosine of
// the inner angle between the faces: 0 for a right angle, -1/3 for a regular tetrahedron. If a, b
// and c or a, b and d lie on one line, a normal is zero and the division gives NaN.
double edgeFaceAngleCosine(const RingPoint& a, const RingPoint& b, const RingPoint& c,
                           const RingPoint& d) {
  const Vec3 A = vec(a), B = vec(b), C = vec(c), D = vec(d);
  const Vec3 t = 0.25 * (A + B + C + D);
  const Vec3 n1 = towards(crossOf(A - B, A - C), (1.0 / 3.0) * (A + B + C), t);
  const Vec3 n2 = towards(crossOf(A - B, A - D), (1.0 / 3.0) * (A + B + D), t);
  return dot(n1, n2) / (std::sqrt(dot(n1, n1)) * std::sqrt(dot(n2, n2)));
}

void drawEdgeList(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                  GlSink& sink, std::ostream& log) {
  drawEdgeRing(grid, e, 2, table, sink, log, [](const RingPoint&, const RingPoint&) {});
}

void drawEdgeListAngles(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                        GlSink& sink, std::ostream& log) {
  // This callback runs only for edge e and only inside the ring loop, where the grid is known to
  // be non-null. It then scans the whole tetrahedron ring for nodes that contain both ends.
  drawEdgeRing(grid, e, 0, table, sink, log, [&](const RingPoint& a, const RingPoint& b) {
    int counter = 0;
    for (const TetraNode& node : grid->tetraNodeList) {
      if (!gridview::allCorners(node.corners)) continue;
      // Four places are needed, since a tetrahedron that touches neither end puts all its corners
      // here before it is rejected.
      const RingPoint* others[4];
      int m = 0;
      bool hasA = false, hasB = false;
      for (const RingPoint* p : node.corners) {
        if (p == &a)
          hasA = true;
        else if (p == &b)
          hasB = true;
        else
          others[m++] = p;
      }
      // Having both ends is not enough: if a corner pointer occurs twice, fewer than two others
      // may remain, and others[1] would be read without having been set.
      if (!hasA || !hasB || m != 2) continue;
      log << " edgecounter " << e << " ######### winkelzaehler = " << counter
          << "    cos = " << edgeFaceAngleCosine(a, b, *others[0], *others[1]) << "\n";
      ++counter;
    }
  });
}

void drawVoronoiSurfaceFV(const VoronoiGrid* grid, int z, GlSink& sink, std::ostream& log) {
  log << "entering drawVoronoiSurfaceFV ...\n";
  log << "zint=" << z << "\n";
  if (grid == nullptr) return;
  const int n = readable(grid->voroVertex, grid->vorosize);
  for (int i = 0; i < n; ++i) {
    const Vertexx& v = grid->voroVertex[i];
    // Written as a negated comparison, so that a site whose z is NaN is skipped along with those
    // at or above -0.1.
    if (v.surf2Vertex || !(v.z < -0.1)) continue;
    const int faces = gridview::neighbourCount(v);
    for (int k = 0; k < faces; ++k) {
      const InterfaceWIN* f = v.interfaces[k];
      if (f == nullptr) continue;
      const int m = gridview::cornerCount(*f);
      if (v.subdomain != 0)
        sink.color(0.6, 0, 0);
      else
        sink.color(0, 0, 0.6);
      sink.lineWidth(1);
      PrimitiveOnDemand face(sink, GlPrimitive::Polygon);
      for (int c = 0; c < m; ++c)
        if (const DualMesh* p = f->corners[c]) face.vertex(*p);
      face.finish();
      // The grey outline follows finish because one primitive cannot be opened inside another;
      // drawn last, it comes on top of the fill.
      sink.color(0.1, 0.1, 0.1);
      sink.lineWidth(1);
      gridview::faceLoop(sink, f);
    }
  }
}

void drawTetraListBlue(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                       GlSink& sink, std::ostream& log) {
  log << "DRAWGREEN ... \n";
  // The callbacks are empty, so nothing is logged per node, but node e is still drawn again with
  // width 4.
  drawTetraRing(
      grid, e, table[2], sink, [](int) {}, [](const TetraNode&) {});
  log << "TOTALLENGTH=" << 0 << "\n";
}

void drawSurfPoints(const VoronoiGrid* grid, const std::array<Colour3, 20>& table, GlSink& sink,
                    std::ostream& log) {
  log << "drawsurfpoints ..."
      << "\n";
  if (grid == nullptr) return;
  // Nothing guarantees the claimed records: read only those the array holds.
  const int all = readable(grid->bgPoints, 100000);
  colour(sink, table[2]);
  for (int i = 0; i < all; ++i) {
    const MeasuringPoint& p = grid->bgPoints[i];
    cross(sink, p.x, p.y, p.z, 0.01);
  }
  // These points are a leading part of the same array and already have a small cross from the
  // first pass; the larger cross in entry 0 marks them as belonging to surface 0.
  const int first = readable(grid->bgPoints, gridview::perSurface(grid->suvosizepart, *grid, 0));
  colour(sink, table[0]);
  for (int i = 0; i < first; ++i) {
    const MeasuringPoint& p = grid->bgPoints[i];
    cross(sink, p.x, p.y, p.z, 0.03);
  }
}

void drawVoronoiBackground(const VoronoiGrid* grid, const std::array<Colour3, 20>& table,
                           GlSink& sink, std::ostream& log) {
  log << "in drawvoronoibg ...\n";
  if (grid == nullptr) return;
  const gridview::SurfaceRow row = gridview::surfaceRow(*grid, 0);
  std::vector<int> index(static_cast<std::size_t>(row.vertexCount));
  // One draw per site, made before the points are visited, so that the points of a site share a
  // colour. A draw of 6553 gives 0.9999 and entry 0, 6554 gives entry 1, and 32767 gives entry 5.
  // As the draws are repeated on each call, the colours can differ from one picture to the next.
  for (int& k : index) k = static_cast<int>(random15() * 5.0 / 32767.0);
  const int n = readable(grid->bgPoints, grid->bgPointCount);
  for (int i = 0; i < n; ++i) {
    const MeasuringPoint& p = grid->bgPoints[i];
    // The site number indexes the colour vector, which has one entry per vertex of surface 0, so
    // points with a site outside it are left out.
    if (p.site < 0 || p.site >= row.vertexCount) continue;
    colour(sink, table[index[static_cast<std::size_t>(p.site)]]);
    sink.begin(GlPrimitive::Points);
    sink.vertex(p.x, p.y, p.z);
    sink.end();
  }
  colour(sink, table[2]);
  for (int i = 0; i < row.vertexCount; ++i) {
    const Vertexx& v = row.vertices[i];
    // The crosses are flat: 0.02 long in x and in y, with no arm along z.
    segment(sink, v.x - 0.01, v.y, v.z, v.x + 0.01, v.y, v.z);
    segment(sink, v.x, v.y - 0.01, v.z, v.x, v.y + 0.01, v.z);
  }
}

void drawVoronoiQhull(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                      GlSink& sink, std::ostream& log) {
  log << "in drawVoronoiexeQHULL ..."
      << "\n";
  // Drawn before the null test and before a colour is chosen, so the origin is marked even without
  // a grid, in the sink's current colour.
  cross(sink, 0, 0, 0, 0.1);
  if (grid == nullptr) return;
  colour(sink, table[2]);
  sink.lineWidth(3);
  const int duals = readable(grid->dualmesh, grid->dualsize);
  for (int i = 0; i < duals; ++i) {
    const DualMesh& d = grid->dualmesh[i];
    cross(sink, d.x, d.y, d.z, 0.01 - 0.003);
  }
  colour(sink, table[0]);
  sink.lineWidth(1);
  const int qv = readable(grid->qhullVertices, grid->qhullVertexCount);
  for (int i = 0; i < qv; ++i) {
    const DualMesh& d = grid->qhullVertices[i];
    cross(sink, d.x, d.y, d.z, 0.015);
  }
  sink.lineWidth(1);
  colour(sink, table[6]);
  // Region e needs both a region and a site.
  if (e < 0 || e >= readable(grid->qhullRegions, grid->qhullRegionCount) ||
      e >= readable(grid->voroVertex, grid->vorosize) || grid->voroVertex[e].surf2Vertex)
    return;
  const QhullRegion& r = grid->qhullRegions[e];
  const int m = std::clamp(r.count, 0, static_cast<int>(kMaxQhullCorners));
  std::vector<const DualMesh*> chain;
  // The extra step c == m returns to corner 0 and closes the outline: four corners give 0, 1, 2,
  // 3, 0. The test m > 0 keeps an empty region from adding corner 0. A corner left out below joins
  // its neighbours directly, so without corner 2 the chain is 0, 1, 3, 0; without corner 0 it
  // stays open as 1, 2, 3.
  for (int c = 0; c <= m && m > 0; ++c) {
    const DualMesh* p = r.corners[c == m ? 0 : c];
    // The point at infinity of the qhull output sits far below every site.
    if (p != nullptr && p->x > -5) chain.push_back(p);
  }
  // A single remaining corner has no segment, so no primitive is opened for it.
  if (chain.size() < 2) return;
  sink.begin(GlPrimitive::Lines);
  for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
    sink.vertex(chain[k]->x, chain[k]->y, chain[k]->z);
    sink.vertex(chain[k + 1]->x, chain[k + 1]->y, chain[k + 1]->z);
  }
  sink.end();
}

void drawGridPoints(const VoronoiGrid* grid, const std::array<Colour3, 20>& table, GlSink& sink) {
  colour(sink, table[0]);
  cross(sink, 0, 0, 0, 0.07);
  if (grid == nullptr) return;
  const int n = readable(grid->voroVertex, grid->vorosize);
  for (int i = 0; i < n; ++i) {
    const Vertexx& v = grid->voroVertex[i];
    // Other subdomains keep the colour of the site before.
    if (v.subdomain >= 1 && v.subdomain <= 3) colour(sink, table[v.subdomain + 1]);
    // Subdomains 1, 2 and 3 use entries 2, 3 and 4; sites before the first of these keep entry 0
    // from the origin cross.
    cross(sink, v.x, v.y, v.z, 0.05);
  }
  const gridview::SurfaceRow row = gridview::surfaceRow(*grid, 0);
  colour(sink, table[0]);
  for (int i = 0; i < row.vertexCount; ++i)
    cross(sink, row.vertices[i].x, row.vertices[i].y, row.vertices[i].z, 0.025);
  if (row.vertices == nullptr) return;
  // Covers the records of row 0 that lie past its vertexCount, up to the size listed for surface
  // 1. If that size is not larger, the loop below draws nothing.
  const int end = readable(row.vertices, gridview::perSurface(grid->suvosizepart, *grid, 1));
  colour(sink, table[5]);
  for (int i = std::max(0, row.vertexCount); i < end; ++i)
    cross(sink, row.vertices[i].x, row.vertices[i].y, row.vertices[i].z, 0.025);
}

namespace {
// Vertex 0 of row 1 of a per-surface vertex table, when the grid has it.
const Vertexx* firstOfSurfaceOne(const VoronoiGrid& g, Vertexx* const* rows) {
  // Two rows must be readable before rows[1] may be read, and the row itself is then checked for
  // at least one record.
  if (readable(rows, gridview::surfaceCount(g)) < 2) return nullptr;
  const Vertexx* row = rows[1];
  return readable(row, 1) == 1 ? row : nullptr;
}
}  // namespace

// Draws four layers: the intersection lines, the triangles round the first vertex of surface 1 in
// suvoVertexAlt, one edge per interface of that vertex in suvoVertex, and the interface corners of
// the first of these vertices. The two vertices are looked up separately, so either may be missing
// without suppressing the other's layers.
void drawSurfaceDebug(const VoronoiGrid* grid, GlSink& sink, std::ostream& log) {
  if (grid == nullptr) return;
  sink.color(0.5, 0.4, 0);
  const int lines = std::clamp(grid->numIntersectionLines, 0, kMaxIntersectionLines);
  for (int i = 0; i < lines; ++i) {
    const double* p = grid->intersectionLines[i].point;
    const double* d = grid->intersectionLines[i].direction;
    // The line reaches one direction vector to each side of its point: point (1, 0, 0) with
    // direction (0, 2, 0) gives (1, -2, 0) to (1, 2, 0).
    segment(sink, p[0] - d[0], p[1] - d[1], p[2] - d[2], p[0] + d[0], p[1] + d[1], p[2] + d[2]);
  }
  const Vertexx* alt = firstOfSurfaceOne(*grid, grid->suvoVertexAlt);
  if (alt != nullptr) {
    sink.color(0.5, 0, 0.3);
    const int n = std::clamp(alt->numTriangles, 0, kMaxVertexTriangles);
    for (int t = 0; t < n; ++t) {
      const SurfTri* tri = alt->triangles[t];
      if (tri == nullptr || !gridview::allCorners(tri->corners)) continue;
      sink.begin(GlPrimitive::LineLoop);
      for (int c : {0, 1, 2, 0})
        sink.vertex(tri->corners[c]->x, tri->corners[c]->y, tri->corners[c]->z);
      sink.end();
    }
  }
  if (const Vertexx* v = firstOfSurfaceOne(*grid, grid->suvoVertex)) {
    for (int k = 0; k < gridview::neighbourCount(*v); ++k) {
      const InterfaceWIN* f = v->interfaces[k];
      if (f == nullptr || gridview::cornerCount(*f) < 2 || !f->corners[0] || !f->corners[1])
        continue;
      // No colour is chosen for these edges: they take the triangles' colour if alt exists,
      // otherwise that of the intersection lines.
      segment(sink, *f->corners[0], *f->corners[1]);
    }
  }
  // Tested only now, because the edges above do not depend on alt.
  if (alt == nullptr) return;
  sink.lineWidth(1);
  static const Colour3 firstThree[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 0; k < gridview::neighbourCount(*alt); ++k) {
    const InterfaceWIN* f = alt->interfaces[k];
    if (f == nullptr) continue;
    for (int j = 0; j < gridview::cornerCount(*f); ++j) {
      const DualMesh* p = f->corners[j];
      if (p == nullptr) continue;
      // Red, green and blue show the order of the first three corners; later ones keep the colour
      // set last.
      if (j < 3) colour(sink, firstThree[j]);
      log << "ifa=" << j << "\n" << p->x << "  " << p->y << "  " << p->z << "\n";
      cross(sink, p->x, p->y, p->z, 0.01);
    }
  }
}

void drawVoronoiSurfaces(const VoronoiGrid* grid, const std::array<Colour3, 20>& table,
                         GlSink& sink, std::ostream& log) {
  log << "ixxn drawVoronoiexe ..."
      << "\n";
  if (grid == nullptr) return;
  // Both tables are indexed by s, so the shorter one limits the rows, and no more than two are
  // drawn.
  const int rows = std::min(readable(grid->surfaceSites, 2), readable(grid->DomainSize, 2));
  for (int s = 0; s < rows; ++s) {
    Vertexx* const* row = grid->surfaceSites[s];
    const int n = readable(row, grid->DomainSize[s]);
    // Row 0 shows each site that is present, row 1 only those below z = 0. Both loops use this one
    // test, so crosses and face outlines appear for the same sites.
    auto shown = [&](int i) { return row[i] != nullptr && (s == 0 || row[i]->z < 0); };
    colour(sink, table[2]);
    for (int i = 0; i < n; ++i)
      if (shown(i)) cross(sink, row[i]->x, row[i]->y, row[i]->z, 0.015);
    for (int i = 0; i < n; ++i) {
      if (!shown(i)) continue;
      const Vertexx& v = *row[i];
      sink.lineWidth(i == 566 ? 3 : 1);
      gridview::subdomainFaceLoops(sink, v, table[5], kMaxFaceCorners);
    }
  }
}

void drawSurfVoronoi(const VoronoiGrid* grid, int e, const std::array<Colour3, 20>& table,
                     GlSink& sink, std::ostream& log) {
  log << "in drawsurfVoronoiexe ..."
      << "\n";
  if (grid == nullptr) return;
  constexpr int kSurfaceSlots = 20;
  const gridview::SurfaceRow row = gridview::surfaceRow(*grid, 0);
  // Draws a vertex's links to its neighbours and the first edge of each matching interface; nb and
  // interfaces are parallel, so slot k belongs to the same neighbour in both. The result counts
  // the neighbours present, including those whose interface cannot be drawn, but none past the
  // first kSurfaceSlots slots.
  auto links = [&](const Vertexx& v, int nbEntry, int faceEntry) {
    int l = 0;
    const int slots = std::min(gridview::neighbourCount(v), kSurfaceSlots);
    for (int k = 0; k < slots; ++k) {
      if (v.nb[k] == nullptr) continue;
      ++l;
      colour(sink, table[nbEntry]);
      segment(sink, v, *v.nb[k]);
      const InterfaceWIN* f = v.interfaces[k];
      if (f == nullptr || gridview::cornerCount(*f) < 2 || !f->corners[0] || !f->corners[1])
        continue;
      colour(sink, table[faceEntry]);
      segment(sink, *f->corners[0], *f->corners[1]);
    }
    return l;
  };
  for (int i = 0; i < row.vertexCount; ++i) {
    const Vertexx& v = row.vertices[i];
    // surfaceVertex takes precedence: a vertex with both flags gets entry 0, one with only
    // surf2Vertex entry 3, and the rest entry 2.
    colour(sink, table[v.surfaceVertex ? 0 : v.surf2Vertex ? 3 : 2]);
    cross(sink, v.x, v.y, v.z, 0.005);
    sink.lineWidth(1);
    links(v, 3, 5);
  }
  if (e < 0 || e >= row.vertexCount) return;
  sink.lineWidth(3);
  // The links of vertex e are drawn a second time, wider and in entries 1 and 0, so they have to
  // follow the loop over all vertices to stand out against it.
  const int l = links(row.vertices[e], 1, 0);
  log << "number of neighbors=" << l << "\n";
  sink.lineWidth(3);
}

}  // namespace quorvel
