// The grid file as the "Load Grid" command reads it; a grid that loads is
// saved, must load again from what was saved, and gets "Compute TetraGrid".
#include "fuzz/fuzz_support.h"
#include "fuzz/shared_grid.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VoronoiGrid* grid = &fuzz::sharedGrid();
  VoronoiGrid* reloaded = &fuzz::reloadedGrid();
  fuzz::writeInput(fuzz::scratchPath("input.grid"), data, size);
  QString name = fuzz::scratchPath("input.grid");
  if (!grid->loadvoro(name)) return 0;
  QString saved = fuzz::scratchPath("saved.grid");
  if (!grid->savevoro(saved)) fuzz::fail("a loaded grid could not be saved");
  saved = fuzz::scratchPath("saved.grid");
  if (!reloaded->loadvoro(saved)) fuzz::fail("a saved grid did not load");
  grid->computeDualTetraGrid();
  return 0;
}
