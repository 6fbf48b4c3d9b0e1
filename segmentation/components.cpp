// Connected components of the green and blue classes.
#include "segmentation/surface_tesselation.h"

void SurfaceTesselation::concomp3D(int) {}
void SurfaceTesselation::concomp3D_IL7(quorvel::Volume<short>*, int) {}
