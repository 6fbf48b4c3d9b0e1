// The view's toggles: each flips (or sets) one flag; a few rebuild a picture.
#include "platform/log.h"
#include "view/core/gl_graphics.h"

using quorvel::endl;
using quorvel::logStream;

// The flag is flipped before updateSurfaceAndTracks runs, so the update already reads the new
// value. The lighting and blending toggles keep the same order.
void GLGraphics::toggleSurfaceFilling() {
  FillSurface = !FillSurface;
  updateSurfaceAndTracks(0);
}

void GLGraphics::toggleLighting() {
  lighting = !lighting;
  logStream() << "toggleLighting" << endl;
  updateSurfaceAndTracks(0);
}

void GLGraphics::toggleBlending() {
  blending = !blending;
  updateSurfaceAndTracks(0);
}

// From here to toggleDrawAllTracks the functions change a flag and request no drawing, so a new
// value shows only once something else rebuilds or repaints the view.
void GLGraphics::toggleClipPlane0On() { clipPlane0On = !clipPlane0On; }
void GLGraphics::toggleClipPlane1On() { clipPlane1On = !clipPlane1On; }
void GLGraphics::toggleClipPlane2On() { clipPlane2On = !clipPlane2On; }
// While clipPlaneFix is set, clipPlanes leaves the third plane's offset at 0, even if
// moveClipPlane is set as well.
void GLGraphics::toggleClipPlaneFix() { clipPlaneFix = !clipPlaneFix; }
void GLGraphics::toggleMoveClipPlane() { moveClipPlane = !moveClipPlane; }
void GLGraphics::toggleVolumewire() { volumewire = !volumewire; }
void GLGraphics::toggleNeighbors() { drawNeighbors = !drawNeighbors; }
void GLGraphics::toggleSurfwire() { surfwire = !surfwire; }
void GLGraphics::toggleVertices() { verticesOn = !verticesOn; }
// With the tool on, a right-button drag moves the crosshair in applyMouseMove; with it off, the
// same drag zooms.
void GLGraphics::selectionTool() { selectionToolOn = !selectionToolOn; }
void GLGraphics::toggleDrawSurface() { showSurface = !showSurface; }
void GLGraphics::toggleDrawTracks() { showTracks = !showTracks; }
void GLGraphics::toggleDrawAllTracks() { showAllTracks = !showAllTracks; }

// The grid is redrawn at the current zint and timepoint, after the flip, so the call works with
// the new setting.
void GLGraphics::setcheckstatus_wholegrid() {
  drawwholegrid = !drawwholegrid;
  drawtetragrid(zint, timepoint);
}

void GLGraphics::setcheckstatus_gridlayer() {
  drawgridlayer = !drawgridlayer;
  logStream() << "drawgridlayer=" << (drawgridlayer ? 1 : 0) << endl;
  drawtetragrid(zint, timepoint);
}

void GLGraphics::setcheckstatus_membrane() {
  drawsurface = !drawsurface;
  logStream() << "drawsurface=" << (drawsurface ? 1 : 0) << endl;
  drawtetragrid(zint, timepoint);
}

void GLGraphics::toggleInnerSurfFilled() {
  disf = !disf;
  logStream() << "disf=" << (disf ? 1 : 0) << endl;
}

void GLGraphics::toggleExtracellularGrid() { extracellularGrid = !extracellularGrid; }
void GLGraphics::toggletimespace() { timespace = !timespace; }
void GLGraphics::toggleFVdisplay() { timespace = !timespace; }
void GLGraphics::renderTetraOn() { tetraOn = !tetraOn; }
void GLGraphics::renderVoronoiOn() { voronoiOn = !voronoiOn; }
// Sets the flag rather than flipping it, so repeating the call changes nothing; togglesurfon is
// the way back.
void GLGraphics::togglegridon() { surfaceOn = false; }
void GLGraphics::togglesurfon() { surfaceOn = true; }
