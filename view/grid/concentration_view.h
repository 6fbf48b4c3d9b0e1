// The concentration view: loaded simulation results drawn on the dual
// tetrahedral grid of a VoronoiGrid at one time step. The tetrahedra as a thin
// wire coloured by the volume concentration of their sites, a horizontal slice
// as translucent polygons coloured by the interpolated concentration, the cut
// of the membrane surfaces with the slice plane as thick lines, the mesh and
// (on request) the filled triangles of surface 1 coloured by the surface
// concentration, and a marker on one surface-1 vertex. Drawn through a GlSink
// with the log lines on a stream; the grid is read and never written.
//
// Everything is bounded by what the grid holds: counts are capped at the
// lengths of the record arrays they count, surface 1 is read only when the
// grid has it, tetrahedra and triangles with a missing corner are passed over,
// and a concentration whose row or time step was not loaded reads as 0.
// Without a grid nothing is drawn.
#pragma once

#include <ostream>

#include "view/core/gl_sink.h"

class VoronoiGrid;

namespace quorvel {

// What the view reads besides the grid.
struct ConcentrationViewOptions {
  int z = 0;                   // slice height z / 100 and the marked surface-1 vertex
  int t = 0;                   // requested time step
  bool drawgridlayer = false;  // the edges of every cut tetrahedron
  bool drawsurface = false;    // the filled triangles of surface 1
};

// What a build leaves in the view.
struct ConcentrationViewState {
  double zdouble = 0.0;      // height of the slice plane
  int currentTimepoint = 0;  // the time step drawn
};

// The requested time step moved into 0 .. steps - 1; 0 when no step is loaded.
int clampTimepoint(int t, int steps);

// The whole picture, in drawing order; returns the height and time step used.
ConcentrationViewState drawConcentrationView(const VoronoiGrid* grid,
                                             const ConcentrationViewOptions& options, GlSink& sink,
                                             std::ostream& log);

}  // namespace quorvel
