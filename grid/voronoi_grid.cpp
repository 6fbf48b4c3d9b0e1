#include "grid/voronoi_grid.h"

#include "grid/kernel/generation_support.h"

using quorvel::releaseRecords;
using quorvel::releaseRows;

bool candidateDistanceLess(const NeighborCandidate& a, const NeighborCandidate& b) {
  return a.distance < b.distance;
}

VoronoiGrid::VoronoiGrid(quorvel::GridHost* mainWindow_) : mainWindow(mainWindow_) {}

// Releases every array the grid holds. Each table of rows knows how many
// rows it has, so a surface count changed since the rows were made (a load,
// a generation with one surface) cannot make us free too few or too many.
VoronoiGrid::~VoronoiGrid() {
  releaseRecords(voroVertex);
  releaseRecords(oldvoroVertex);
  releaseRecords(dualmesh);
  releaseRecords(interfaceArray);
  releaseRows(suvoVertex);
  releaseRows(suvoVertexAlt);
  releaseRows(surfdualmesh);
  releaseRows(surfinterfaceArray);
  releaseRows(surftrigrid);
  releaseRows(surfaceSites);
  releaseRows(conctimex);
  releaseRows(conctimex_surf);
  releaseRecords(suvosizepart);
  releaseRecords(surfinterfacesizepart);
  releaseRecords(surfdualsizepart);
  releaseRecords(surftrisizepart);
  releaseRecords(surfMinSpacing);
  releaseRecords(surfCenter);
  releaseRecords(surfRadius);
  releaseRecords(DomainSize);
  releaseRecords(tetragrid);
  releaseRecords(qhullVertices);
  releaseRecords(qhullRegions);
  releaseRecords(icoVertex);
  releaseRecords(icoTriangles);
  releaseRecords(bgPoints);
  releaseRecords(markerPoints);
  subTriList.clear();
  baseTriList.clear();
  triList.clear();
}

void VoronoiGrid::enableHostAction(quorvel::GridAction action) {
  if (mainWindow != nullptr) mainWindow->enableGridAction(action);
}

void VoronoiGrid::markGridPresent() {
  if (mainWindow != nullptr) mainWindow->setGridPresent(true);
}

void VoronoiGrid::markTetragridPresent() {
  if (mainWindow != nullptr) mainWindow->setTetragridPresent(true);
}

bool VoronoiGrid::runGuarded(const char* operation, const std::function<void()>& body) {
  return quorvel::runGridStep(operation, body, true);
}
