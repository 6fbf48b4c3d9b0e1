// view/grid: pictures of a VoronoiGrid (wire, cells, plane, surface, concentration, inspection).
// May use grid/, platform/ and view/core; never segmentation/ or tracking/.
//
// Small drawing and bounding helpers shared by the grid views: how far the
// grid's arrays may be read, the rows of one surface and face loops.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "view/core/gl_shapes.h"
#include "view/core/gl_sink.h"
#include "view/core/view_state.h"

namespace quorvel {
namespace gridview {

// Entries of p that may be read when n are claimed: n, capped at the length
// of the record array p; none for anything else.
template <class T>
int readable(const T* p, std::int64_t n) {
  return static_cast<int>(std::clamp<std::int64_t>(std::min(n, recordCount(p)), 0, INT32_MAX));
}

inline int surfaceCount(const VoronoiGrid& g) { return std::max(0, g.NumberOfSurfaces); }

// Entry s of a per-surface count array; 0 for a surface the grid does not
// have or an entry the array does not hold.
inline int perSurface(const int* counts, const VoronoiGrid& g, int s) {
  return s >= 0 && s < readable(counts, surfaceCount(g)) ? counts[s] : 0;
}

// The vertices and triangles of one surface that exist.
struct SurfaceRow {
  const Vertexx* vertices = nullptr;
  int vertexCount = 0;
  const SurfTri* triangles = nullptr;
  int triangleCount = 0;
};

inline SurfaceRow surfaceRow(const VoronoiGrid& g, int s) {
  SurfaceRow r;
  const int rows = surfaceCount(g);
  if (s < readable(g.suvoVertex, rows)) {
    r.vertices = g.suvoVertex[s];
    r.vertexCount = readable(r.vertices, perSurface(g.suvosizepart, g, s));
  }
  if (s < readable(g.surftrigrid, rows)) {
    r.triangles = g.surftrigrid[s];
    r.triangleCount = readable(r.triangles, perSurface(g.surftrisizepart, g, s));
  }
  return r;
}

inline int neighbourCount(const Vertexx& v) { return std::clamp(v.numnb, 0, kMaxNeighbors); }

inline int cornerCount(const InterfaceWIN& f) { return std::clamp(f.count, 0, f.corners.size()); }

inline void colour(GlSink& sink, const Colour3& c) { sink.color(c.r, c.g, c.b); }

// A line loop through the corners of f in stored order, at most the first
// `limit` of them, calling atCorner(corner) before each vertex; returns the
// number of corners it passed through.
template <class AtCorner>
int faceLoopWith(GlSink& sink, const InterfaceWIN* f, int limit, AtCorner atCorner) {
  if (f == nullptr) return 0;
  const int n = std::min(cornerCount(*f), limit);
  PrimitiveOnDemand loop(sink, GlPrimitive::LineLoop);
  int drawn = 0;
  for (int c = 0; c < n; ++c) {
    const DualMesh* p = f->corners[c];
    if (p == nullptr) continue;
    loop.open();
    ++drawn;
    atCorner(*p);
    sink.vertex(p->x, p->y, p->z);
  }
  loop.finish();
  return drawn;
}

inline int faceLoop(GlSink& sink, const InterfaceWIN* f, int limit = kMaxFaceCorners) {
  return faceLoopWith(sink, f, limit, [](const DualMesh&) {});
}

// The face loops of site v with each corner coloured by the site's
// subdomain: `inOne` for subdomain 1, (0.2, 0.1, 0.6) otherwise.
inline void subdomainFaceLoops(GlSink& sink, const Vertexx& v, const Colour3& inOne, int limit) {
  const int n = neighbourCount(v);
  for (int k = 0; k < n; ++k)
    faceLoopWith(sink, v.interfaces[k], limit, [&](const DualMesh&) {
      if (v.subdomain == 1)
        sink.color(inOne.r, inOne.g, inOne.b);
      else
        sink.color(0.2, 0.1, 0.6);
    });
}

// The loops of every face of v (its whole cell).
inline void cellLoops(GlSink& sink, const Vertexx& v, int limit = kMaxFaceCorners) {
  const int n = neighbourCount(v);
  for (int k = 0; k < n; ++k) faceLoop(sink, v.interfaces[k], limit);
}

// Whether every corner of a record (tetrahedron, triangle, ring node) is set.
template <class P, std::size_t N>
bool allCorners(P* const (&c)[N]) {
  for (P* p : c)
    if (p == nullptr) return false;
  return true;
}

// The edges of a tetrahedron or triangle, each its own segment, in the given
// order of corner pairs.
template <class P, int N>
void edgeSegments(GlSink& sink, const P* const* c, const int (&order)[N][2]) {
  for (const auto& e : order) segment(sink, *c[e[0]], *c[e[1]]);
}

}  // namespace gridview
}  // namespace quorvel
