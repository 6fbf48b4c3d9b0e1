/*
 * Colours a tetrahedral grid and its surface meshes by concentration at one time step and cuts
 * them with a plane of constant z. The entry routine fixes the step and the slice height, then
 * runs the drawing steps in turn, which read their values through one lookup object holding the
 * step and the two maxima. Tetrahedra and triangles share one cutting helper, which carries the
 * concentration along to each cut point. Line width persists on the sink from step to step.
 */
#include "view/grid/concentration_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "view/grid/grid_view_helpers.h"
#include "view/grid/tetra_edges.h"

namespace quorvel {

namespace {

using gridview::neighbourCount;
using gridview::readable;
using gridview::SurfaceRow;
using gridview::surfaceRow;

// Entry step of row `row` of a concentration table; 0 where nothing was loaded.
double tableValue(double* const* rows, int row, int step) {
  // The table's lengths are not known here, so INT32_MAX takes their place: row and step have to
  // lie within what was loaded.
  if (row < 0 || row >= readable(rows, INT32_MAX)) return 0.0;
  const double* r = rows[row];
  if (step < 0 || step >= readable(r, INT32_MAX)) return 0.0;
  return r[step];
}

// Reads the two tables at one time step and turns concentrations into colours.
class Concentrations {
 public:
  // A maximum of 0 is replaced by 1 to keep the colour divisions defined; a concentration of 0
  // then gives pure blue. The grid is held by reference and has to outlive this object.
  Concentrations(const VoronoiGrid& g, int step)
      : g_(g),
        step_(step),
        hv_(g.maxconc == 0.0 ? 1.0 : g.maxconc),
        hs_(g.maxconc_surf == 0.0 ? 1.0 : g.maxconc_surf) {}

  double volume(int row) const { return tableValue(g_.conctimex, row, step_); }
  double surface(int row) const { return tableValue(g_.conctimex_surf, row, step_); }
  // The table row is the record's own index, so corners and neighbours can be looked up without
  // knowing their array position.
  double volume(const Vertexx& v) const { return volume(v.index); }
  double surface(const Vertexx& v) const { return surface(v.index); }

  // Blue at 0, red at the maximum; not clamped.
  void volumeColor(GlSink& sink, double c) const { sink.color(c / hv_, 0.0, 1.0 - c / hv_); }
  // With a maximum of 4, a value of 1 gives (0.25, 0, 0.75) and a value of 5 gives (1.25, 0,
  // -0.25).
  void volumeColor(GlSink& sink, double c, double alpha) const {
    sink.color(c / hv_, 0.0, 1.0 - c / hv_, alpha);
  }
  void surfaceColor(GlSink& sink, double e) const { sink.color(e / hs_, 0.0, 1.0 - e / hs_); }
  // Blue is fixed at 0.3, so only red follows the value.
  void membraneColor(GlSink& sink, double e) const { sink.color(e / hs_, 0.0, 0.3); }

 private:
  const VoronoiGrid& g_;
  int step_;
  double hv_;
  double hs_;
};

// A point where the slice plane cuts an edge, with its interpolated value.
struct Cut {
  // z is left out because every cut lies at the slice height, which the drawing code supplies.
  double x, y, c;
};

// The value is fetched by whoever fills the corner, which lets cutEdges serve both the volume and
// the surface table.
struct Corner {
  const Vertexx* site;
  double c;
};

// The plane cuts of the edges between the C corners, in the order of the
// table, each with the concentration interpolated along its edge. Returns the
// number of cut points.
template <int C, int N>
int cutEdges(const Corner (&corners)[C], const int (&edges)[N][2], double zd, Cut* out) {
  const Vertexx* sites[C];
  for (int k = 0; k < C; ++k) sites[k] = corners[k].site;
  PlaneCut cuts[N];
  const int n = planeCuts(sites, edges, zd, cuts);
  for (int i = 0; i < n; ++i) {
    // s is the fraction of the way from the edge's first end to its second: values 2 and 6 with s
    // = 0.25 give 2 + 0.25 * 4 = 3. out needs room for N entries.
    const double ca = corners[edges[cuts[i].edge][0]].c;
    const double cb = corners[edges[cuts[i].edge][1]].c;
    out[i] = {cuts[i].x, cuts[i].y, ca + cuts[i].s * (cb - ca)};
  }
  return n;
}

// The four sites of a tetrahedron with their volume concentrations; false when
// one is missing.
bool tetraCorners(const Tetra& t, const Concentrations& conc, Corner* out) {
  for (int k = 0; k < 4; ++k) {
    // out may be partly filled at this point, so callers have to drop the whole tetrahedron on
    // false.
    if (t.sites[k] == nullptr) return false;
    out[k] = {t.sites[k], conc.volume(*t.sites[k])};
  }
  return true;
}

void edgeList(GlSink& sink, const Corner* p, const int (&edges)[6][2]) {
  sink.begin(GlPrimitive::Lines);
  for (const auto& e : edges) segmentEnds(sink, *p[e[0]].site, *p[e[1]].site);
  sink.end();
}

void drawWire(const VoronoiGrid& g, int tetras, const Concentrations& conc, GlSink& sink) {
  sink.lineWidth(0.5);
  for (int k = 0; k < tetras; ++k) {
    Corner p[4];
    if (!tetraCorners(g.tetragrid[k], conc, p)) continue;
    sink.begin(GlPrimitive::Lines);
    for (const auto& e : kConcentrationTetraEdges) {
      for (int end : e) {
        conc.volumeColor(sink, p[end].c);
        sink.vertex(p[end].site->x, p[end].site->y, p[end].site->z);
      }
    }
    sink.end();
  }
}

void drawSlice(const VoronoiGrid& g, int tetras, double zd, bool gridLayer,
               const Concentrations& conc, GlSink& sink) {
  // Points 1, 2, 4, 3 bound the quadrilateral however the plane splits the sites.
  static const int kQuadOrder[4] = {0, 1, 3, 2};
  sink.lineWidth(1.0);
  for (int k = 0; k < tetras; ++k) {
    Corner p[4];
    if (!tetraCorners(g.tetragrid[k], conc, p)) continue;
    Cut cuts[6];
    const int n = cutEdges(p, kCutTetraEdges, zd, cuts);
    // A plane that parts one site from three cuts out a triangle, and one that parts two from two
    // a quadrilateral. Other counts enclose no area and are not filled.
    if (n == 3 || n == 4) {
      sink.begin(n == 3 ? GlPrimitive::Triangles : GlPrimitive::Polygon);
      for (int i = 0; i < n; ++i) {
        const Cut& c = cuts[n == 3 ? i : kQuadOrder[i]];
        conc.volumeColor(sink, c.c, 0.5);
        sink.vertex(c.x, c.y, zd);
      }
      sink.end();
    }
    // Needs just one cut point, so a tetrahedron that got no fill can still be outlined.
    if (n > 0 && gridLayer) {
      sink.lineWidth(3.0);
      sink.color(0.4, 0.1, 0.2);
      edgeList(sink, p, kRingTetraEdges);
    }
  }
}

// The cut of surfaces 1 and up with the slice plane, once at the plane and
// once pushed outward from the z axis.
void drawMembraneSlice(const VoronoiGrid& g, double zd, const Concentrations& conc, GlSink& sink) {
  for (int s = 1; s < g.NumberOfSurfaces; ++s) {
    const SurfaceRow row = surfaceRow(g, s);
    for (int k = 0; k < row.triangleCount; ++k) {
      const SurfTri& tri = row.triangles[k];
      sink.lineWidth(10.0);
      Corner q[3];
      bool complete = true;
      for (int j = 0; j < 3; ++j) {
        if (tri.corners[j] == nullptr)
          complete = false;
        else
          q[j] = {tri.corners[j], conc.surface(*tri.corners[j])};
      }
      if (!complete) continue;
      Cut cuts[3];
      // A triangle contributes one segment, which takes exactly two end points.
      if (cutEdges(q, kCutTriangleEdges, zd, cuts) != 2) continue;
      const Cut ends[2] = {cuts[1], cuts[0]};
      sink.begin(GlPrimitive::Lines);
      for (const Cut& c : ends) {
        conc.membraneColor(sink, c.c);
        sink.vertex(c.x, c.y, zd);
      }
      sink.end();
      sink.lineWidth(10.0);
      sink.begin(GlPrimitive::Lines);
      for (const Cut& c : ends) {
        // The shift is 0.015 * r times (x, y), so it grows with the square of the distance: (3, 4)
        // has r = 5 and moves to (3.225, 4.3), while a point on the axis stays put.
        const double r = std::sqrt(c.x * c.x + c.y * c.y);
        conc.membraneColor(sink, c.c);
        sink.vertex(c.x + 0.015 * r * c.x, c.y + 0.015 * r * c.y, zd);
      }
      sink.end();
    }
  }
}

void drawSurfaceMesh(const SurfaceRow& row, const Concentrations& conc, GlSink& sink) {
  PrimitiveOnDemand mesh(sink, GlPrimitive::Lines);
  for (int i = 0; i < row.vertexCount; ++i) {
    const Vertexx& v = row.vertices[i];
    const int n = neighbourCount(v);
    // Links are walked from each vertex, so two vertices that list each other have their link
    // drawn twice.
    for (int k = 0; k < n; ++k) {
      const Vertexx* w = v.nb[k];
      if (w == nullptr) continue;
      mesh.open();
      conc.surfaceColor(sink, conc.surface(v));
      sink.vertex(v.x, v.y, v.z);
      conc.surfaceColor(sink, conc.surface(*w));
      sink.vertex(w->x, w->y, w->z);
    }
  }
  mesh.finish();
}

void drawSurfaceTriangles(const SurfaceRow& row, const Concentrations& conc, GlSink& sink,
                          std::ostream& log) {
  log << "surftri ..." << endl;
  for (int k = 0; k < row.triangleCount; ++k) {
    const SurfTri& tri = row.triangles[k];
    if (!gridview::allCorners(tri.corners)) continue;
    sink.begin(GlPrimitive::Triangles);
    for (const Vertexx* v : tri.corners) {
      conc.surfaceColor(sink, conc.surface(*v));
      // The position serves as the normal, which is the outward direction on a sphere about the
      // origin. It is passed on without scaling to length 1.
      sink.normal(v->x, v->y, v->z);
      sink.vertex(v->x, v->y, v->z);
    }
    sink.end();
  }
}

void drawMarker(const Vertexx& v, GlSink& sink) {
  sink.lineWidth(5.0);
  sink.color(0.0, 1.0, 0.0);
  cross(sink, v, 0.025);
}

}  // namespace

int clampTimepoint(int t, int steps) {
  // With 5 steps, t = 7 gives 4 and t = -2 gives 0. With 0 steps the middle line yields -1, which
  // the last one lifts back to 0.
  int step = std::max(t, 0);
  if (step >= steps) step = steps - 1;
  return std::max(step, 0);
}

ConcentrationViewState drawConcentrationView(const VoronoiGrid* grid,
                                             const ConcentrationViewOptions& options, GlSink& sink,
                                             std::ostream& log) {
  ConcentrationViewState state;
  log << "drawing tetragrid ..." << endl;
  state.zdouble = options.z / 100.0;
  if (grid == nullptr) {
    state.currentTimepoint = clampTimepoint(options.t, 0);
    return state;
  }
  const VoronoiGrid& g = *grid;
  log << "maxconc_surf=" << g.maxconc_surf << endl;
  log << "maxconc volume=" << g.maxconc << endl;
  state.currentTimepoint = clampTimepoint(options.t, g.numberoftimesteps);
  const int tp = state.currentTimepoint;
  const Concentrations conc(g, tp);
  const SurfaceRow surface1 = surfaceRow(g, 1);

  log << "Konz:.........." << endl;
  for (int i = 0; i < g.vorosize; ++i)
    log << "conctimex[" << i << "][" << tp << "]=" << conc.volume(i) << endl;
  for (int i = 0; i < surface1.vertexCount; ++i)
    log << "conctimex_surf[" << i << "][" << tp << "]=" << conc.surface(i) << endl;
  log << "zdouble=" << state.zdouble << endl;

  const int tetras = readable(g.tetragrid, g.tetrasize);
  // drawSurfaceMesh sets no line width and takes the one left by the steps before it, so
  // reordering these calls changes how it looks.
  drawWire(g, tetras, conc, sink);
  drawSlice(g, tetras, state.zdouble, options.drawgridlayer, conc, sink);
  drawMembraneSlice(g, state.zdouble, conc, sink);
  drawSurfaceMesh(surface1, conc, sink);
  if (options.drawsurface) drawSurfaceTriangles(surface1, conc, sink, log);
  // options.z has two uses: 25 puts the slice at 0.25 and also marks vertex 25 of surface 1. A
  // negative z still slices but marks nothing.
  if (options.z >= 0 && options.z < surface1.vertexCount) {
    log << "drawing cross : " << options.z << endl;
    drawMarker(surface1.vertices[options.z], sink);
  }
  return state;
}

}  // namespace quorvel
