// view/segmentation: pictures of the segmentation and tracking data (tesselation, tracks).
// May use segmentation/, tracking/, platform/ and view/core; never the grid.
//
// The pictures of the segmentation data (surface tesselation, surface voxels,
// test triangle, selection-tool crosshair), drawn through a GlSink with their
// log lines on a stream. Each reads its data and never writes it; missing data
// (no SurfaceTesselation, no surface) draws nothing.
#pragma once

#include <ostream>

#include "platform/volume.h"
#include "view/core/gl_sink.h"
#include "view/core/view_state.h"

class SurfaceTesselation;
struct TesselationVertex;
struct TesselationTriangle;

namespace quorvel {

// Mean normalised position of the tesselation's vertices; (0, 0, 0) without
// vertices or without a SurfaceTesselation.
Point3d tesselationCentreOf(const SurfaceTesselation* st);

// One filled triangle (1, 0, 0), (0, 1, 0), (0, 0, 1) in the current colour.
void drawTestTriangle(GlSink& sink, std::ostream& log);

// The white crosshair of the selection tool: three lines through p, each
// reaching 1 to either side.
void drawSelectionTool(const Point3d& p, GlSink& sink, std::ostream& log);

// One red point at (i/xrange - 0.5, j/yrange - 0.5, k/nslices - 0.5) for every
// set voxel of surfaceShell (within both the shell and the given extents).
void drawMicroscopyData(const Volume<unsigned char>& surfaceShell, int xrange, int yrange,
                        int nslices, GlSink& sink, std::ostream& log);

// What the surface views read: the vertex array and the triangles of surface
// 0 (none when the tesselation has no surface), and the centre c.
struct TesselationView {
  const TesselationVertex* vertices = nullptr;
  int vertexCount = 0;
  const TesselationTriangle* triangles = nullptr;
  int triangleCount = 0;
  Point3d centre;
};

// Gathers the view of st (empty without st); counts are bounded by the arrays.
TesselationView tesselationViewOf(const SurfaceTesselation* st, const Point3d& centre);

// Micrometre picture: neighbour lines and normal ticks of the vertices at
// ((real - c) / 500, / 500, / 250), normal ticks of the triangles, and the
// triangles back to front by centroid z with alphas running across each.
void drawTesselation(const TesselationView& t, GlSink& sink, std::ostream& log);

// The same in normalised coordinates (p - c), with a red cross of half-width
// 1.01 through centerOfGC - c and one colour per triangle.
void drawTesselationNormalized(const TesselationView& t, const Point3d& centerOfGC, GlSink& sink,
                               std::ostream& log);

}  // namespace quorvel
