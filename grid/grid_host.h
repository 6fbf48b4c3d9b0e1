// What grid operations may do to the main window: enable its grid actions and
// set its grid flags. The main window implements it; tests fake it. The grid
// library therefore needs no widget headers.
#pragma once

namespace quorvel {

enum class GridAction {
  SaveGrid,                 // "&Save Grid"
  ComputeTetraGrid,         // "Compute TetraGrid"
  GenerateVolumeGrid,       // "Generate Volume Grid"
  GenerateDualVoronoiGrid,  // "Generate Dual Voronoi Grid for Surface Parameterization"
};

class GridHost {
 public:
  virtual ~GridHost() = default;
  virtual void enableGridAction(GridAction action) = 0;
  virtual void setGridPresent(bool present) = 0;
  virtual void setTetragridPresent(bool present) = 0;
};

}  // namespace quorvel
