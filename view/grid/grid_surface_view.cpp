/*
 * Draws the surface grids of a VoronoiGrid in two ways: as a wire picture, with an optional close
 * look at one volume site, and as filled triangles sorted by height. Both entry points log first,
 * return when there is no grid, and read each surface through surfaceRow, so the loops stay within
 * counts that may be read. Surface items are moved along z by surfaceZShift, while the volume
 * faces and the inspection keep their stored coordinates. Colour and line width stay set in the
 * sink until changed, so each helper sets them before it draws.
 */
#include "view/grid/grid_surface_view.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "view/core/sort_by_value.h"
#include "view/grid/grid_view_helpers.h"

namespace quorvel {

namespace {

using gridview::cornerCount;
using gridview::faceLoop;
using gridview::neighbourCount;
using gridview::perSurface;
using gridview::readable;
using gridview::surfaceCount;
using gridview::SurfaceRow;
using gridview::surfaceRow;

// Steps over one surface: vertex crosses, neighbour edges with the vertex
// normals, triangle normals; all shifted along z.
void drawSurfaceItems(const SurfaceRow& r, double shift, GlSink& sink) {
  for (int i = 0; i < r.vertexCount; ++i) {
    const Vertexx& v = r.vertices[i];
    sink.color(0.0, 1.0, 0.0);
    sink.lineWidth(1.0);
    cross(sink, v.x, v.y, v.z + shift, 0.0015, CrossOrder::XZY);
  }
  for (int i = 0; i < r.vertexCount; ++i) {
    const Vertexx& v = r.vertices[i];
    sink.color(0.0, 0.2, 0.8);
    // The width is set ahead of begin because OpenGL accepts no width change between begin and
    // end, whereas a colour change, as for the normal below, is allowed there.
    sink.lineWidth(1.0);
    sink.begin(GlPrimitive::Lines);
    const int n = neighbourCount(v);
    for (int k = 0; k < n; ++k) {
      const Vertexx* w = v.nb[k];
      // Skipped before either vertex is sent: Lines takes vertices in pairs, and a lone one would
      // join the wrong points from there on.
      if (w == nullptr) continue;
      sink.vertex(v.x, v.y, v.z + shift);
      sink.vertex(w->x, w->y, w->z + shift);
    }
    // The normal is the last pair of the same batch, so a vertex without neighbours still shows
    // it. Its length is 0.01 for a unit normal.
    sink.color(1.0, 0.0, 0.0);
    sink.vertex(v.x, v.y, v.z + shift);
    sink.vertex(v.x + 0.01 * v.normal[0], v.y + 0.01 * v.normal[1],
                v.z + 0.01 * v.normal[2] + shift);
    sink.end();
  }
  // Leaves before begin, so a surface without triangles sends no empty primitive.
  if (r.triangleCount <= 0) return;
  sink.begin(GlPrimitive::Lines);
  for (int t = 0; t < r.triangleCount; ++t) {
    const SurfTri& tri = r.triangles[t];
    const double* c = tri.centroid;
    sink.color(1.0, 0.0, 0.0);
    sink.vertex(c[0], c[1], c[2] + shift);
    sink.vertex(c[0] + 0.005 * tri.normal[0], c[1] + 0.005 * tri.normal[1],
                c[2] + 0.005 * tri.normal[2] + shift);
  }
  sink.end();
}

// The faces of every surface-touching volume site: red towards a surface
// site, yellow otherwise.
void drawFacesAtSurface(const Vertexx* sites, int n, GlSink& sink) {
  for (int i = 0; i < n; ++i) {
    const Vertexx& v = sites[i];
    if (!v.surfaceVertex) continue;
    const int m = neighbourCount(v);
    for (int k = 0; k < m; ++k) {
      sink.lineWidth(1.0);
      const Vertexx* w = v.nb[k];
      // A missing neighbour counts as not touching the surface; its face is still drawn, in
      // yellow.
      if (w != nullptr && w->surfaceVertex)
        sink.color(1.0, 0.0, 0.0);
      else
        sink.color(1.0, 1.0, 0.0);
      faceLoop(sink, v.interfaces[k]);
    }
  }
}

// Line width and colour as one value, so that the inspection can settle on a highlight first and
// send it to the sink in one go.
struct Style {
  double width;
  double r, g, b;
};

void apply(GlSink& sink, const Style& s) {
  sink.lineWidth(s.width);
  sink.color(s.r, s.g, s.b);
}

// The inspected site: its neighbours and faces, the highlighted ones with
// their lines, the dual edges of its surface vertex and the whole cells of
// the highlighted neighbours.
void drawInspection(const Vertexx& site, int z, int zintnb, GlSink& sink, std::ostream& log) {
  log << "current vi=" << z << endl;
  const int n = neighbourCount(site);
  // An index below n highlights that neighbour, n itself highlights all of them, and anything else
  // none. With n = 5, a zintnb of 2 picks the third neighbour, 5 picks all five, and 6 picks
  // nothing.
  auto highlighted = [n, zintnb](int k) { return zintnb == k || zintnb == n; };
  for (int k = 0; k < n; ++k) {
    const Vertexx* w = site.nb[k];
    if (w == nullptr) continue;
    const InterfaceWIN* face = site.interfaces[k];
    apply(sink, {3.0, 0.0, 0.7, 1.0});
    segment(sink, site, *w);
    if (site.surfaceVertex) {
      log << "vi=" << z << " is surfaceVertex" << endl;
      apply(sink, {3.0, 1.0, 0.0, 1.0});
      if (site.surfaceLink != nullptr) segment(sink, site, *site.surfaceLink);
    }
    Style style{2.0, 0.8, 0.0, 0.7};
    if (highlighted(k)) {
      // The neighbour's details are logged only when a single one is selected, not when all are
      // highlighted.
      if (zintnb < n) {
        log << "Neighbor index = " << w->index << " has  "
            << "numberofinterfacevertices = " << (face != nullptr ? face->count : 0) << endl;
      }
      if (w->surfaceVertex) {
        log << "Neighbor is surfaceVertex." << endl;
        style = {4.0, 0.0, 1.0, 0.0};
      } else {
        style = {4.0, 0.0, 1.0, 0.5};
      }
    }
    apply(sink, style);
    log << "zintnb=" << zintnb << endl;
    faceLoop(sink, face);
    if (face != nullptr) {
      // The log above prints the stored count, but the loop uses the count clamped to the corner
      // array, so a bad record cannot lead the read past its end.
      const int c = cornerCount(*face);
      for (int j = 0; j < c; ++j) {
        const DualMesh* p = face->corners[j];
        if (p != nullptr) cross(sink, p->x, p->y, p->z, 0.0051);
      }
    }
    // Repeats the spoke from the start of the pass, now in the style chosen for this neighbour;
    // the style is still in force because faces and crosses set neither width nor colour.
    segment(sink, site, *w);
  }

  // A surface grid's interface is a dual edge, straight or bent through its
  // third corner.
  const Vertexx* link = site.surfaceLink;
  if (site.surfaceVertex && link != nullptr && link->numnb >= 1) {
    const int m = neighbourCount(*link);
    for (int k = 0; k < m; ++k) {
      const InterfaceWIN* edge = link->interfaces[k];
      if (edge == nullptr) continue;
      sink.color(0.0, 0.0, 1.0);
      sink.lineWidth(2.0);
      const DualMesh* a = edge->corners[0];
      const DualMesh* b = edge->corners[1];
      const DualMesh* c = edge->corners[2];
      // With a bend the edge runs from a through c to b, and each half is drawn on its own, so a
      // missing end loses only its half. Without a bend both ends are needed.
      if (c != nullptr) {
        if (a != nullptr) segment(sink, a->x, a->y, a->z, c->x, c->y, c->z);
        if (b != nullptr) segment(sink, b->x, b->y, b->z, c->x, c->y, c->z);
      } else if (a != nullptr && b != nullptr) {
        segment(sink, a->x, a->y, a->z, b->x, b->y, b->z);
      }
    }
  }

  // A separate pass, so that the highlighted cells are sent after all spokes, faces and dual
  // edges.
  for (int k = 0; k < n; ++k) {
    const Vertexx* w = site.nb[k];
    if (w == nullptr || !highlighted(k)) continue;
    log << "this vorovertex has subdomain = " << site.subdomain << endl;
    log << "this neighbor has subdomain = " << w->subdomain << endl;
    apply(sink, {3.0, 1.0, 0.8, 0.0});
    const int m = neighbourCount(*w);
    for (int j = 0; j < m; ++j) faceLoop(sink, w->interfaces[j]);
  }
}

}  // namespace

// Brings the middle of the z range to 0: with zmin = 0.2 and zmax = 0.6 the shift is -0.4, and a
// point at height 0.4 lands on 0.
double surfaceZShift(const VoronoiGrid& grid) { return (grid.zmax + grid.zmin) * (-0.5); }

void drawGridSurfaceWire(const VoronoiGrid* grid, const GridSurfaceWireOptions& options,
                         GlSink& sink, std::ostream& log) {
  log << "zint=" << options.site << endl;
  log << "draw tesselation_voronoiDL ..." << endl;
  if (grid == nullptr) return;
  const VoronoiGrid& g = *grid;

  sink.color(1.0, 0.0, 0.0);
  sink.lineWidth(5.0);
  cross(sink, 0.0, 0.0, 0.0, 0.01);

  // perSurface gives 0 for a surface the grid lacks, so both entries can be logged whatever the
  // number of surfaces.
  log << "suvosizepart[0]=" << perSurface(g.suvosizepart, g, 0) << endl;
  log << "suvosizepart[1]=" << perSurface(g.suvosizepart, g, 1) << endl << endl;
  log << "surftrisizepart[0]=" << perSurface(g.surftrisizepart, g, 0) << endl;
  log << "surftrisizepart[1]=" << perSurface(g.surftrisizepart, g, 1) << endl;

  const double shift = surfaceZShift(g);
  const int sites = readable(g.voroVertex, g.vorosize);
  const int z = options.site;
  for (int s = 0; s < surfaceCount(g); ++s) {
    drawSurfaceItems(surfaceRow(g, s), shift, sink);
    // The volume items do not depend on the surface; each pass draws them.
    if (options.volumewire) drawFacesAtSurface(g.voroVertex, sites, sink);
    // The range test guards the array access; the default site of -1 therefore means no
    // inspection.
    if (z >= 0 && z < sites) drawInspection(g.voroVertex[z], z, options.neighbour, sink, log);
  }
}

void drawGridSurfaceFill(const VoronoiGrid* grid, double transparency, GlSink& sink,
                         std::ostream& log) {
  log << "draw tesselation_voronoi fillsurface..." << endl;
  if (grid == nullptr) return;
  const VoronoiGrid& g = *grid;
  const double shift = surfaceZShift(g);
  const double alpha = 1.0 - transparency;
  // Triangles are sorted within one surface; the surfaces themselves follow in index order.
  for (int s = 0; s < surfaceCount(g); ++s) {
    const SurfaceRow r = surfaceRow(g, s);
    const int m = r.triangleCount;
    if (m <= 0) continue;
    std::vector<int> ids(static_cast<std::size_t>(m));
    std::vector<double> keys(ids.size());
    // A triangle is the record at its place in the surface's array, as the
    // wire view takes it: a stored index is the file's number (after a tetra
    // load it need not be the place), or -2 for a repeated triangle, which is
    // drawn once, as the triangle it repeats.
    for (int l = 0; l < m; ++l) {
      ids[l] = l;
      // The key leaves out the z shift, which is the same for all triangles and cannot change
      // their order.
      keys[l] = r.triangles[l].centroid[2];
    }
    // ids is reordered along with the keys, so ids[l] afterwards names the record to draw in place
    // l.
    sortByValue(ids.data(), keys.data(), m);
    for (int l = 0; l < m; ++l) {
      const SurfTri& tri = r.triangles[ids[l]];
      if (tri.index == -2) continue;
      // Checked before begin, so a started triangle gets all its vertices and no null corner is
      // dereferenced below.
      if (!gridview::allCorners(tri.corners)) continue;
      sink.begin(GlPrimitive::Triangles);
      for (const Vertexx* v : tri.corners) {
        if (s == 0)
          sink.color(1.0, 0.0, 0.0, alpha);
        else if (s == 1)
          sink.color(0.0, 0.8, 0.0, alpha);
        sink.normal(v->normal[0], v->normal[1], v->normal[2]);
        sink.vertex(v->x, v->y, v->z + shift);
      }
      sink.end();
    }
  }
}

}  // namespace quorvel
