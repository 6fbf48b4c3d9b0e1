/*
 * Turns a surface tesselation, a voxel shell and a few fixed shapes into sink calls. For the
 * tesselation, tesselationViewOf first gathers array pointers and bounded counts, and both
 * tesselation pictures pass that view to drawSurface. The Mapping they hand over decides which
 * coordinate set is read and how it is scaled. The view only borrows the arrays, so the
 * SurfaceTesselation must outlive it and its vectors must not be resized in between.
 */
#include "view/segmentation/segmentation_views.h"

#include <algorithm>
#include <vector>

#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "view/core/gl_shapes.h"
#include "view/core/sort_by_value.h"

namespace quorvel {

Point3d tesselationCentreOf(const SurfaceTesselation* st) {
  Point3d c;
  if (st == nullptr) return c;
  // The stored count is capped at the array length: a count of 10 with 8 vertices held averages
  // those 8.
  const int n = std::min<int>(st->voronoiVertexCount, static_cast<int>(st->voronoiVertices.size()));
  if (n <= 0) return c;  // no vertices: the origin, not 0/0
  for (int i = 0; i < n; ++i) {
    c.x += st->voronoiVertices[i].x;
    c.y += st->voronoiVertices[i].y;
    c.z += st->voronoiVertices[i].z;
  }
  c.x /= n;
  c.y /= n;
  c.z /= n;
  return c;
}

void drawTestTriangle(GlSink& sink, std::ostream& log) {
  log << "draw tesselation ..." << endl;
  sink.begin(GlPrimitive::Triangles);
  sink.vertex(1.0, 0.0, 0.0);
  sink.vertex(0.0, 1.0, 0.0);
  sink.vertex(0.0, 0.0, 1.0);
  sink.end();
}

void drawSelectionTool(const Point3d& p, GlSink& sink, std::ostream& log) {
  log << "position selection tool." << endl;
  log << "Fadenkreuz position = " << p.x << ", " << p.y << ", " << p.z << endl;
  sink.lineWidth(1.0);
  sink.color(1.0, 1.0, 1.0);
  cross(sink, p, 1.0);
}

void drawMicroscopyData(const Volume<unsigned char>& shell, int xrange, int yrange, int nslices,
                        GlSink& sink, std::ostream& log) {
  log << "in drawMicroscopyDataDL." << endl;
  sink.color(1.0, 0.0, 0.0);
  // The caps bound only the loops; positions are still divided by the full extents. With xrange
  // 100 and a shell 50 wide, i runs to 49 and x from -0.5 to -0.01. A zero or negative extent
  // leaves its loop empty, so no division by zero is reached.
  const int ni = std::min(xrange, shell.nx());
  const int nj = std::min(yrange, shell.ny());
  const int nk = std::min(nslices, shell.nz());
  PrimitiveOnDemand points(sink, GlPrimitive::Points);
  for (int i = 0; i < ni; ++i)
    for (int j = 0; j < nj; ++j)
      for (int k = 0; k < nk; ++k) {
        if (shell.at(i, j, k) == 0) continue;
        points.vertex(static_cast<double>(i) / xrange - 0.5, static_cast<double>(j) / yrange - 0.5,
                      static_cast<double>(k) / nslices - 0.5);
      }
  points.finish();
}

TesselationView tesselationViewOf(const SurfaceTesselation* st, const Point3d& centre) {
  TesselationView t;
  t.centre = centre;
  if (st == nullptr) return t;
  t.vertices = st->voronoiVertices.data();
  // The outer max turns a negative stored count into 0, which the drawing loops treat as no
  // vertices.
  t.vertexCount = std::max(
      0, std::min<int>(st->voronoiVertexCount, static_cast<int>(st->voronoiVertices.size())));
  // Both containers are checked before entry 0 is read; otherwise the triangle pointer stays null
  // with a count of 0.
  if (st->numberofsurfaces > 0 && !st->surftrigrid.empty() && !st->surftrisizepart.empty()) {
    t.triangles = st->surftrigrid[0].data();
    t.triangleCount = std::max(
        0, std::min<int>(st->surftrisizepart[0], static_cast<int>(st->surftrigrid[0].size())));
  }
  return t;
}

namespace {

// Where a surface view puts a point: micrometres scaled, or normalised.
struct Mapping {
  // The centre must be in the units of the chosen coordinates: micrometres for the scaled mapping,
  // normalised for the other. tesselationCentreOf averages x, y and z, so its result suits the
  // normalised one.
  Point3d c;
  bool micrometres = true;
  Point3d operator()(double x, double y, double z) const {
    if (micrometres) return {(x - c.x) / 500.0, (y - c.y) / 500.0, (z - c.z) / 250.0};
    return {x - c.x, y - c.y, z - c.z};
  }
  // Vertices carry both coordinate sets, and this picks the one that matches the scaling above.
  Point3d of(const TesselationVertex& v) const {
    return micrometres ? (*this)(v.realX, v.realY, v.realZ) : (*this)(v.x, v.y, v.z);
  }
};

// The offset is added after mapping, so a tick's length is in picture units and is not divided by
// 500 or 250.
Point3d plus(const Point3d& p, double s, const std::array<double, 3>& d) {
  return {p.x + s * d[0], p.y + s * d[1], p.z + s * d[2]};
}

// Corner colours (r, g, b, alpha) of the filled triangles.
struct CornerColours {
  // first belongs to corner 0 of a triangle, others to corners 1 and 2.
  double first[4], others[4];
};
// Unequal alphas make opacity run across the triangle, here from 0.4 at corner 0 to 0.8 at the
// other two; the flat sets below repeat one value.
constexpr CornerColours kInteriorRunning = {{0.1, 0.4, 0.0, 0.4}, {0.1, 0.4, 0.0, 0.8}};
constexpr CornerColours kBoundaryRunning = {{0.1, 0.0, 0.3, 0.2}, {0.1, 0.0, 0.3, 0.6}};
constexpr CornerColours kInteriorFlat = {{0.1, 0.4, 0.0, 0.8}, {0.1, 0.4, 0.0, 0.8}};
constexpr CornerColours kBoundaryFlat = {{0.1, 0.0, 0.3, 0.6}, {0.1, 0.0, 0.3, 0.6}};

void drawSurface(const TesselationView& t, const Mapping& map, bool runningAlpha, GlSink& sink) {
  sink.lineWidth(1.0);
  // Vertices: neighbour lines, then the normal tick.
  for (int i = 0; i < t.vertexCount; ++i) {
    const TesselationVertex& v = t.vertices[i];
    const Point3d pv = map.of(v);
    sink.begin(GlPrimitive::Lines);
    sink.color(0.0, 0.2, 0.8);
    // Clamping keeps the index inside the neighbour array even when the stored count is negative
    // or too large.
    const int nb = std::clamp(v.neighbourCount, 0, static_cast<int>(v.neighbours.size()));
    for (int k = 0; k < nb; ++k)
      if (v.neighbours[k] != nullptr) segmentEnds(sink, pv, map.of(*v.neighbours[k]));
    sink.color(1.0, 0.0, 0.0);
    segmentEnds(sink, pv, plus(pv, 0.01, v.normal));
    sink.end();
  }
  if (t.triangleCount <= 0) return;

  // Triangle normals.
  sink.color(1.0, 0.0, 0.0);
  sink.begin(GlPrimitive::Lines);
  for (int l = 0; l < t.triangleCount; ++l) {
    const TesselationTriangle& tri = t.triangles[l];
    const Point3d pc = map(tri.centroid[0], tri.centroid[1], tri.centroid[2]);
    segmentEnds(sink, pc, plus(pc, 0.005, tri.normal));
  }
  sink.end();

  // Back to front by stored centroid z; triangles are found by position.
  std::vector<int> ids(static_cast<size_t>(t.triangleCount));
  std::vector<double> keys(ids.size());
  // ids starts as the identity and is reordered by the keys, so the triangle array itself stays as
  // it is. The order matters because the alphas are below 1 and blending depends on what was drawn
  // before.
  for (int l = 0; l < t.triangleCount; ++l) {
    ids[l] = l;
    keys[l] = t.triangles[l].centroid[2];
  }
  sortByValue(ids.data(), keys.data(), t.triangleCount);

  sink.begin(GlPrimitive::Triangles);
  for (int l = 0; l < t.triangleCount; ++l) {
    const TesselationTriangle& tri = t.triangles[ids[l]];
    // The whole triangle is skipped before any vertex is sent, which keeps the batch in complete
    // groups of three.
    if (!tri.corners[0] || !tri.corners[1] || !tri.corners[2]) continue;
    const CornerColours& cc = runningAlpha ? (tri.interior ? kInteriorRunning : kBoundaryRunning)
                                           : (tri.interior ? kInteriorFlat : kBoundaryFlat);
    for (int c = 0; c < 3; ++c) {
      const TesselationVertex& v = *tri.corners[c];
      const double* col = c == 0 ? cc.first : cc.others;
      sink.color(col[0], col[1], col[2], col[3]);
      sink.normal(v.normal[0], v.normal[1], v.normal[2]);
      const Point3d p = map.of(v);
      sink.vertex(p.x, p.y, p.z);
    }
  }
  sink.end();
}

}  // namespace

void drawTesselation(const TesselationView& t, GlSink& sink, std::ostream& log) {
  log << "draw tesselation ..." << endl;
  drawSurface(t, Mapping{t.centre, true}, true, sink);
}

void drawTesselationNormalized(const TesselationView& t, const Point3d& centerOfGC, GlSink& sink,
                               std::ostream& log) {
  log << "draw tesselation ..." << endl;
  const Mapping map{t.centre, false};
  // The marker goes through the same mapping as the surface, so centerOfGC must be in normalised
  // coordinates too.
  const Point3d g = map(centerOfGC.x, centerOfGC.y, centerOfGC.z);
  sink.lineWidth(1.0);
  sink.color(1.0, 0.0, 0.0);
  cross(sink, g, 1.01);
  drawSurface(t, map, false, sink);
}

}  // namespace quorvel
