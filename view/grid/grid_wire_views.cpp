/*
 * Draws the wire layers of a VoronoiGrid as the option switches ask, and logs a report on a
 * selected element. drawWireGrids sends the surface links first, then the vertex, tetrahedron and
 * Voronoi layers; drawVoronoiGridOld reuses the Voronoi helpers with its own rules for what each
 * site shows. The site count is capped once by readable and handed down with the array, so the
 * helpers rely on that pair matching. Colour and width persist in the sink from one helper to the
 * next, so the order of calls can affect the picture.
 */
#include "view/grid/grid_wire_views.h"

#include <cmath>

#include "platform/log.h"
#include "view/grid/grid_view_helpers.h"
#include "view/grid/tetra_edges.h"

namespace quorvel {

using namespace gridview;

namespace {

void drawSurfaceLinks(const Vertexx* sites, int n, GlSink& sink) {
  for (int i = 0; i < n; ++i) {
    const Vertexx& v = sites[i];
    const Vertexx* link = v.surfaceLink;
    // Only links with both ends in subdomain 1 are drawn. The null test must stand before
    // link->subdomain, which the short-circuit then never reaches for a missing link.
    if (v.subdomain != 1 || !v.surfaceVertex || link == nullptr || link->subdomain != 1) continue;
    sink.color(0.0, 1.0, 0.0);
    sink.lineWidth(3.0);
    segment(sink, v, *link);
  }
}

// The edge lengths of the inspected surface-1 vertex and its spokes.
void reportEdgeLengths(const Vertexx& v, GlSink& sink, std::ostream& log) {
  log << "Edgelength with nbs=";
  const int n = neighbourCount(v);
  for (int d = 0; d < n; ++d) {
    const InterfaceWIN* edge = v.interfaces[d];
    if (edge != nullptr) {
      // For a surface vertex the interface is an edge, and its area field is logged as the saved
      // length. The distance below is the straight line from corner 0 to corner 1 and ignores a
      // third corner, so for a bent edge the two numbers can differ.
      log << "edgelength saved: " << edge->area << " " << endl;
      const DualMesh* a = edge->corners[0];
      const DualMesh* b = edge->corners[1];
      if (a != nullptr && b != nullptr) {
        const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
        log << "distance = " << std::sqrt(dx * dx + dy * dy + dz * dz) << endl;
      }
    }
    // Comes after the log lines, so an edge is reported even when its neighbour is missing and no
    // spoke can be drawn.
    if (v.nb[d] == nullptr) continue;
    sink.color(1.0, 0.0, 0.0);
    sink.lineWidth(3.0);
    segment(sink, v, *v.nb[d]);
  }
  log << endl;
}

// The text report of volume site v (the short form leaves out the subdomain
// and the surface link) with its spokes and, on request, the cells of its
// neighbours.
void reportSite(const Vertexx& v, bool drawNeighbors, bool shortForm, GlSink& sink,
                std::ostream& log) {
  log << "index=" << v.index << " | surfaceVertex =" << (v.surfaceVertex ? 1 : 0)
      << " surf2Vertex = " << (v.surf2Vertex ? 1 : 0) << endl;
  if (!shortForm) log << " in subdomain : " << v.subdomain << endl;
  // The stored number is logged as it stands, while the loops use the clamped count; a corrupt
  // value thus shows in the log without driving a read out of range.
  log << "num of nb=" << v.numnb << endl;
  if (!shortForm) log << " ptr to surface :" << static_cast<const void*>(v.surfaceLink) << endl;
  const int n = neighbourCount(v);
  for (int k = 0; k < n; ++k) log << static_cast<const void*>(v.nb[k]) << " ";
  log << endl;
  for (int k = 0; k < n; ++k) {
    const Vertexx* w = v.nb[k];
    if (w == nullptr) continue;
    // Set again for each neighbour because drawing a cell below changes both width and colour.
    sink.lineWidth(4.0);
    sink.color(0.5, 0.0, 0.2);
    segment(sink, v, *w);
    if (drawNeighbors) {
      sink.color(0.0, 0.8, 0.0);
      sink.lineWidth(3.0);
      cellLoops(sink, *w);
    }
  }
}

void drawVertexLayer(const VoronoiGrid& g, const Vertexx* sites, int n, const GridWireOptions& o,
                     GlSink& sink, std::ostream& log) {
  for (int i = 0; i < n; ++i) {
    sink.color(0.3, 0.0, 0.7);
    sink.lineWidth(1.0);
    cross(sink, sites[i].x, sites[i].y, sites[i].z, 0.005);
  }
  for (int s = 0; s < surfaceCount(g); ++s) {
    const SurfaceRow r = surfaceRow(g, s);
    for (int j = 0; j < r.vertexCount; ++j) {
      const Vertexx& v = r.vertices[j];
      sink.color(0.7, 0.0, 0.0);
      sink.lineWidth(1.0);
      cross(sink, v.x, v.y, v.z, 0.005);
      // The element number is used twice in this layer: here directly as a vertex of surface 1,
      // and further down, with an offset, as a volume site.
      if (s == 1 && j == o.element) reportEdgeLengths(v, sink, log);
    }
  }
  // Widened before the comparison: an element near INT_MAX selects no site.
  const std::int64_t inspected = static_cast<std::int64_t>(o.element) + kInspectedSiteOffset;
  // The range test comes first, so the site record is read only for a valid index. Sites flagged
  // surf2Vertex get no report.
  if (inspected >= 0 && inspected < n && !sites[inspected].surf2Vertex)
    reportSite(sites[inspected], o.drawNeighbors, false, sink, log);
}

void drawTetraLayer(const VoronoiGrid& g, const GridWireOptions& o, GlSink& sink) {
  if (o.volumewire) {
    const int m = readable(g.tetragrid, g.tetrasize);
    for (int t = 0; t < m; ++t) {
      const Tetra& tet = g.tetragrid[t];
      if (!allCorners(tet.sites)) continue;
      // Only the width is set here. The tetrahedron edges take the colour last sent, which is the
      // start colour if neither the surface links nor the vertex layer has drawn anything.
      sink.lineWidth(1.0);
      edgeSegments(sink, tet.sites, kWireTetraEdges);
    }
  }
  if (o.surfwire) {
    for (int s = 0; s < surfaceCount(g); ++s) {
      const SurfaceRow r = surfaceRow(g, s);
      for (int t = 0; t < r.triangleCount; ++t) {
        const SurfTri& tri = r.triangles[t];
        if (!allCorners(tri.corners)) continue;
        sink.color(0.0, 0.0, 0.5);
        sink.lineWidth(1.0);
        edgeSegments(sink, tri.corners, kWireTriangleEdges);
      }
    }
  }
}

// The marker of one volume site of the Voronoi layer.
void drawSiteMarker(const Vertexx& v, bool inspected, GlSink& sink) {
  // Later tests override earlier ones: the subdomain gives the base colour, a surface site turns
  // red, and inspection wins over both. A surface site in subdomain 1 passes through green and
  // magenta and ends red; when inspected it ends bright green with width 3.
  if (v.subdomain == 0)
    sink.color(0.0, 0.0, 0.6);
  else
    sink.color(0.0, 0.6, 0.0);
  sink.lineWidth(1.0);
  if (v.subdomain == 1) sink.color(0.7, 0.0, 0.7);
  if (v.surfaceVertex) sink.color(0.8, 0.0, 0.0);
  if (inspected) {
    sink.color(0.0, 1.0, 0.0);
    sink.lineWidth(3.0);
  }
  cross(sink, v.x, v.y, v.z, 0.005);
}

// The faces and neighbour segments of one volume site of the Voronoi layer,
// and on request the cells of its neighbours.
void drawSiteFaces(const Vertexx& v, bool inspected, const GridWireOptions& o, GlSink& sink) {
  const int n = neighbourCount(v);
  const bool inner = v.subdomain < 2;
  // Sites of subdomain 0 and 1 show segments and faces. Others show segments only, and just below
  // z = 0 with extracellularGrid on: a subdomain 2 site at z = -0.1 then gets its segments, one at
  // z = 0.1 gets nothing.
  const bool drawn = inner || (v.z < 0 && o.extracellularGrid);
  for (int k = 0; k < n; ++k) {
    const Vertexx* w = v.nb[k];
    sink.lineWidth(inspected ? 4.0 : 1.0);
    // Subdomain 2 takes precedence over inspection in the colour, so an inspected site there
    // stands out by its width alone.
    if (v.subdomain == 2)
      sink.color(0.2, 0.1, 0.5);
    else if (inspected)
      sink.color(0.2, 0.1, 0.0);
    else
      sink.color(1.0, 0.6, 0.0);
    if (!drawn) continue;
    // The segment towards a surface-touching neighbour is left out, but the face between the two
    // is still drawn for an inner site.
    if (w != nullptr && !w->surfaceVertex) segment(sink, v, *w);
    if (inner) faceLoop(sink, v.interfaces[k]);
  }
  // Does not depend on drawn: the neighbours' cells appear even when the inspected site's own
  // segments and faces are held back.
  if (o.drawNeighbors && inspected) {
    for (int k = 0; k < n; ++k) {
      if (v.nb[k] == nullptr) continue;
      sink.color(0.0, 0.8, 0.0);
      sink.lineWidth(3.0);
      cellLoops(sink, *v.nb[k]);
    }
  }
}

// The surface cells: surface 0 filled on request, and the dual edges.
void drawSurfaceCells(const VoronoiGrid& g, bool disf, GlSink& sink) {
  for (int s = 0; s < surfaceCount(g); ++s) {
    const SurfaceRow r = surfaceRow(g, s);
    for (int j = 0; j < r.vertexCount; ++j) {
      const Vertexx& v = r.vertices[j];
      const int n = neighbourCount(v);
      sink.lineWidth(1.0);
      if (s == 0 && disf) {
        sink.color(0.6, 0.1, 0.0);
        // The polygon strings together corners 0 and 1 of each interface in stored neighbour
        // order, so its outline is only as orderly as that list. Missing corners are passed over.
        PrimitiveOnDemand cell(sink, GlPrimitive::Polygon);
        for (int k = 0; k < n; ++k) {
          const InterfaceWIN* f = v.interfaces[k];
          if (f == nullptr) continue;
          for (int c = 0; c < 2; ++c)
            if (const DualMesh* p = f->corners[c]) cell.vertex(*p);
        }
        cell.finish();
      }
      for (int k = 0; k < n; ++k) {
        const InterfaceWIN* f = v.interfaces[k];
        // A segment needs both ends, unlike the fill above, which takes whichever corners exist.
        if (f == nullptr || f->corners[0] == nullptr || f->corners[1] == nullptr) continue;
        if (s == 0)
          sink.color(0.0, 0.0, 0.5);
        else if (s == 1)
          sink.color(1.0, 0.5, 0.0);
        else
          sink.color(0.2, 0.2, 0.2);
        segment(sink, *f->corners[0], *f->corners[1]);
      }
    }
  }
}

}  // namespace

// The element comes from the caller and the rest from the view state. A new switch has to be
// assigned here as well, or the drawing functions will see only its default.
GridWireOptions gridWireOptionsOf(const GLViewState& s, int element) {
  GridWireOptions o;
  o.element = element;
  o.verticesOn = s.verticesOn;
  o.tetraOn = s.tetraOn;
  o.voronoiOn = s.voronoiOn;
  o.volumewire = s.volumewire;
  o.surfwire = s.surfwire;
  o.disf = s.disf;
  o.extracellularGrid = s.extracellularGrid;
  o.drawNeighbors = s.drawNeighbors;
  o.startColour = s.colorTable[0];
  return o;
}

void drawWireGrids(const VoronoiGrid* grid, const GridWireOptions& o, GlSink& sink,
                   std::ostream& log) {
  log << "drawing wire grids as selected ..." << endl;
  // Sent before the null check, so the start colour is set even without a grid.
  colour(sink, o.startColour);
  if (grid == nullptr) return;
  const VoronoiGrid& g = *grid;
  const Vertexx* sites = g.voroVertex;
  const int n = readable(sites, g.vorosize);

  drawSurfaceLinks(sites, n, sink);
  if (o.verticesOn) drawVertexLayer(g, sites, n, o, sink, log);
  if (o.tetraOn) drawTetraLayer(g, o, sink);
  if (o.voronoiOn) {
    // volumewire and surfwire choose the parts within a layer; they have no effect here unless
    // tetraOn or voronoiOn is set.
    if (o.volumewire) {
      for (int k = 0; k < n; ++k)
        if (!sites[k].surf2Vertex) {
          // The element is compared with the site index directly, without the offset that the
          // vertex layer adds.
          drawSiteMarker(sites[k], k == o.element, sink);
          drawSiteFaces(sites[k], k == o.element, o, sink);
        }
    }
    if (o.surfwire) drawSurfaceCells(g, o.disf, sink);
  }
}

// Ignores verticesOn, tetraOn and voronoiOn: the surface cells depend on surfwire, and each site
// not flagged surf2Vertex gets a marker in any case.
void drawVoronoiGridOld(const VoronoiGrid* grid, const GridWireOptions& o, GlSink& sink,
                        std::ostream& log) {
  if (grid == nullptr) return;
  const VoronoiGrid& g = *grid;
  const Vertexx* sites = g.voroVertex;
  const int n = readable(sites, g.vorosize);
  if (o.surfwire) drawSurfaceCells(g, o.disf, sink);
  for (int k = 0; k < n; ++k) {
    const Vertexx& v = sites[k];
    if (v.surf2Vertex) continue;
    const bool inspected = k == o.element;
    drawSiteMarker(v, inspected, sink);
    // Subdomain 0 sites keep just their marker here. With volumewire off and element 7, site 7 in
    // subdomain 1 gets a marker, its faces and the short report, while the other sites get markers
    // alone.
    if (v.subdomain != 0 && (o.volumewire || inspected)) drawSiteFaces(v, inspected, o, sink);
    if (!o.volumewire && inspected) reportSite(v, false, true, sink, log);
  }
}

}  // namespace quorvel
