// Grid operations not built yet: empty bodies so that callers link. Whoever
// builds an operation removes its stub here.
#include "grid/voronoi_grid.h"

// --- volume grid from surfaces ---
void VoronoiGrid::generate_initialize_anygeom() {}
void VoronoiGrid::generateInitialBoundedGrid() {}
int VoronoiGrid::pointInsideSurface(const Vertexx&, int) { return -1; }
void VoronoiGrid::addSurfaceVertexPairs() {}
void VoronoiGrid::generateVolumeGrid(int) {}

// --- surface dual grid ---
void VoronoiGrid::computeSurfaceDualGrid() {}
void VoronoiGrid::buildSurfaceDualGrid(int) {}
int VoronoiGrid::surfaceIntersectionLines(int, IntersectionLine*, int) { return 0; }
int VoronoiGrid::surfaceIntersectionLinesNearest(int, IntersectionLine*, int) { return 0; }
void VoronoiGrid::surfaceCellPolygonCentroid(Vertexx*, Vertexx*, int, int) {}
