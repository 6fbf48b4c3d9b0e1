// Operations the main window already calls whose bodies are still to come;
// each moves to its own file when it is built.
#include "platform/log.h"
#include "segmentation/surface_tesselation.h"

// "Load Microscopy Data": intentionally does nothing.
void SurfaceTesselation::loadImageStub() {}
