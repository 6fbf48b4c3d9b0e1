// GridArrays: the arrays a generation or a load replaces as a whole (sites,
// cells, surfaces and their per-surface tables), held aside from the grid so
// that a failed operation can put the previous ones back and a finished one
// can release what it replaced.
#pragma once

#include "grid/kernel/grid_records.h"

class VoronoiGrid;

namespace quorvel {

struct GridArrays {
  Vertexx* voroVertex = nullptr;
  Vertexx* oldvoroVertex = nullptr;
  DualMesh* dualmesh = nullptr;
  InterfaceWIN* interfaceArray = nullptr;
  Vertexx** suvoVertex = nullptr;
  DualMesh** surfdualmesh = nullptr;
  InterfaceWIN** surfinterfaceArray = nullptr;
  double* surfMinSpacing = nullptr;
  int* suvosizepart = nullptr;
  int* surfdualsizepart = nullptr;
  int* surfinterfacesizepart = nullptr;
  double* surfCenter = nullptr;
  double* surfRadius = nullptr;
  int* DomainSize = nullptr;

  // Exchanges every array with the grid's field of the same name.
  void swapWith(VoronoiGrid& grid);
  // Releases every array (rows and all) and leaves nulls.
  void release();
};

}  // namespace quorvel
