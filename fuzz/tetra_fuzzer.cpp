// The tetra file as the grid load reads it beside a grid file that names it
// (a generated sphere grid, fixed); a grid whose tetrahedra load is saved and
// must load again with them.
#include "fuzz/fuzz_support.h"
#include "fuzz/shared_grid.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  fuzz::writeInput(fuzz::scratchPath("base.grid"), fuzz::seedFile("grid", "sphere"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VoronoiGrid* grid = &fuzz::sharedGrid();
  VoronoiGrid* reloaded = &fuzz::reloadedGrid();
  fuzz::writeInput(fuzz::scratchPath("base.grid.tetra"), data, size);
  QString name = fuzz::scratchPath("base.grid");
  if (!grid->loadvoro(name)) fuzz::fail("the fixed grid did not load");
  if (!grid->tetragridPresent) return 0;  // the tetra file was refused
  QString saved = fuzz::scratchPath("saved.grid");
  if (!grid->savevoro(saved)) fuzz::fail("a loaded grid could not be saved");
  saved = fuzz::scratchPath("saved.grid");
  if (!reloaded->loadvoro(saved) || !reloaded->tetragridPresent ||
      reloaded->tetrasize != grid->tetrasize)
    fuzz::fail("saved tetrahedra did not load");
  return 0;
}
