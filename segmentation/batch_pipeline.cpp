// Result files and the batch pipeline.
#include "segmentation/surface_tesselation.h"

void SurfaceTesselation::saveData() {}

bool SurfaceTesselation::analyzeDatasetBatch() { return true; }
