// Two-dimensional analyses on single slices and image series: not built yet.
#include "segmentation/surface_tesselation.h"

// These bodies are empty, so a call returns at once: no pointer argument is read, a null one
// included, and images, masks and members stay as they were.
void SurfaceTesselation::displayImageSlice(int) {}
void SurfaceTesselation::displayThreshold(int, short) {}
void SurfaceTesselation::displayZ(int) {}
void SurfaceTesselation::reconnectSegmentation(quorvel::Volume<short>*) {}
void SurfaceTesselation::viewcc2D(int) {}
void SurfaceTesselation::analyzeProximity(QImage*, QImage*, int, int**) {}
void SurfaceTesselation::computeVoronoiProximityRegion(QImage*, int) {}
void SurfaceTesselation::controlLowImageQualitySegmentation() {}
void SurfaceTesselation::computeDensity(QImage*, QImage*) {}
