// Per-slice thresholds, voxel classes and the histogram file.
#include "segmentation/surface_tesselation.h"

void SurfaceTesselation::applyThreshold(QString) {}
int SurfaceTesselation::dynamicThreshold(int, int, int, int, QString) { return 0; }
