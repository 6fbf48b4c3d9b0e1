// Channel surfaces, volumes and green-blue interfaces.
#include "segmentation/surface_tesselation.h"

void SurfaceTesselation::measureSurfacesAndInterfaces() {}
