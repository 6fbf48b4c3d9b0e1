// Connected components of the green and blue classes.
#include "segmentation/surface_tesselation.h"

// Each definition here has an empty body, so a call returns at once and leaves the object's state
// unchanged.
void SurfaceTesselation::concomp3D(int) {}
// The mask pointer is never read, so null behaves like any other.
void SurfaceTesselation::concomp3D_IL7(quorvel::Volume<short>*, int) {}

void SurfaceTesselation::labelAndFilterComponents() {}
void SurfaceTesselation::removeSmallBlueComponents(int) {}
void SurfaceTesselation::removeSmallGreenComponents(int) {}
void SurfaceTesselation::removeSmallBlueComponentsWithCentroids(int) {}
void SurfaceTesselation::countComponents(int) {}
void SurfaceTesselation::keepLargestBlueComponent() {}
