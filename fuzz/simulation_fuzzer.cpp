// The simulation result file (and its surface companion, given the same
// bytes) as "loadSimData" reads them with a fixed grid of two surfaces and
// tetrahedra, diagnostics included.
#include "fuzz/fuzz_support.h"
#include "fuzz/shared_grid.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  fuzz::writeInput(fuzz::scratchPath("base.grid"), fuzz::seedFile("grid", "sphere"));
  fuzz::writeInput(fuzz::scratchPath("base.grid.tetra"), fuzz::seedFile("tetra", "sphere.tetra"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VoronoiGrid* grid = &fuzz::sharedGrid();
  const QString simulation = fuzz::scratchPath("sim.dat");
  fuzz::writeInput(simulation, data, size);
  fuzz::writeInput(simulation + "_surface", data, size);
  grid->loadSimulationData(simulation, fuzz::scratchPath("base.grid"));
  return 0;
}
