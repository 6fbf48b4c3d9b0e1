// Label volume and label-information files.
#include "segmentation/surface_tesselation.h"

void SurfaceTesselation::saveDataConnectedComponent() {}
void SurfaceTesselation::saveDataConnectedComponent4D() {}
