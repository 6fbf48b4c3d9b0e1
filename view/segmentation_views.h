// The pictures of the segmentation data (surface tesselation, surface voxels,
// cell tracks, time-course objects, the selection-tool crosshair), drawn
// through a GlSink with their log lines on a stream. Each reads its data and
// never writes it; missing data (no SurfaceTesselation, no surface, no track
// table) draws nothing.
#pragma once

#include <ostream>

#include "view/gl_sink.h"
#include "view/view_state.h"

class SurfaceTesselation;

namespace quorvel {

// Mean normalised position of the tesselation's vertices; (0, 0, 0) without
// vertices or without a SurfaceTesselation.
Point3d tesselationCentreOf(const SurfaceTesselation* st);

// One filled triangle (1, 0, 0), (0, 1, 0), (0, 0, 1) in the current colour.
void drawTestTriangle(GlSink& sink, std::ostream& log);

// The white crosshair of the selection tool: three lines through p, each
// reaching 1 to either side.
void drawSelectionTool(const Point3d& p, GlSink& sink, std::ostream& log);

}  // namespace quorvel
