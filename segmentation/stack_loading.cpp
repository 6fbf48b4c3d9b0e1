// Loading a slice stack into the voxel volume.
#include "segmentation/surface_tesselation.h"

bool SurfaceTesselation::loadImageStack(QString, int, QString) { return false; }
bool SurfaceTesselation::loadImageStackManual() { return false; }
