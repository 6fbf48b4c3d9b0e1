// Grid operations not built yet: empty bodies so that callers link. Whoever
// builds an operation removes its stub here.
#include "grid/voronoi_grid.h"

// --- volume grid from surfaces ---
void VoronoiGrid::generate_initialize_anygeom() {}
void VoronoiGrid::generateInitialBoundedGrid() {}
int VoronoiGrid::pointInsideSurface(const Vertexx&, int) { return -1; }
void VoronoiGrid::addSurfaceVertexPairs() {}
void VoronoiGrid::generateVolumeGrid(int) {}
