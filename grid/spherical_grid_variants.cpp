/*
 * Gives ten VoronoiGrid methods bodies that do nothing: arguments are ignored, the grid stays
 * unchanged, and the one method with a result returns 0.
 */
#include "grid/voronoi_grid.h"
void VoronoiGrid::generateSecondTier() {}
int VoronoiGrid::printSurfaceRings(double) { return 0; }
void VoronoiGrid::removeCloseVertices() {}
void VoronoiGrid::surface_thread(ThreadArgs*) {}
void VoronoiGrid::iterateVolumeGridThreeTimes() {}
void VoronoiGrid::computeSingleVoronoiCell(int, const int*, int) {}
void VoronoiGrid::cleanUpBorder() {}
void VoronoiGrid::buildNearestTable(NeighborCandidate*, int) {}
void VoronoiGrid::generateRandomSphereGrid() {}
void VoronoiGrid::initVoroVertexTestSites() {}
