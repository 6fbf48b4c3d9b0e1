// The grid surface view: the surface grids of a VoronoiGrid as small crosses
// with their neighbour edges and normals, the triangle normals, the faces of
// the volume sites that touch a surface, the inspection of one volume site,
// and the filled, depth-ordered surface triangles. Drawn through a GlSink with
// the log lines on a stream; the grid is read and never written.
//
// Everything is bounded by what the grid holds: counts are capped at the
// lengths of the record arrays they count (an array that is not a record array
// counts as empty), null rows, sites, faces and corners
// are passed over. Without a grid nothing is drawn.
#pragma once

#include <ostream>

#include "view/core/gl_sink.h"

class VoronoiGrid;

namespace quorvel {

// The z shift of every surface item: (zmax + zmin) * -0.5.
double surfaceZShift(const VoronoiGrid& grid);

// What the wire and inspection view reads besides the grid.
struct GridSurfaceWireOptions {
  int site = -1;            // volume site to inspect; none outside 0..vorosize-1
  int neighbour = 0;        // neighbour index to highlight (zintnb)
  bool volumewire = false;  // also the faces of the surface-touching sites
};

// The wire and inspection view: the origin marker, the surface counts, then
// per surface its vertices, edges and normals, its triangle normals, and (in
// every pass) the faces at the surface and the inspected site.
void drawGridSurfaceWire(const VoronoiGrid* grid, const GridSurfaceWireOptions& options,
                         GlSink& sink, std::ostream& log);

// The surface triangles of every surface as filled triangles, lowest centroid
// z first, with alpha 1 - transparency: surface 0 red, surface 1 green, any
// further surface in the colour last set. Each record of a surface's array is
// one triangle whatever its stored index; one marked repeated (index -2) is
// not drawn again.
void drawGridSurfaceFill(const VoronoiGrid* grid, double transparency, GlSink& sink,
                         std::ostream& log);

}  // namespace quorvel
