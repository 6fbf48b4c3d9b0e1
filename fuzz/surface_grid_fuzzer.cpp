// The surface grid file as its loader reads it from the working directory,
// then "Generate Dual Voronoi Grid for Surface Parameterization".
#include <QDir>

#include "fuzz/fuzz_support.h"
#include "fuzz/shared_grid.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VoronoiGrid* grid = &fuzz::sharedGrid();
  fuzz::writeInput(fuzz::scratchPath("tcell_surfgrid40it.dat"), data, size);
  // The loader reads a fixed name in the working directory; the fuzzer's
  // own paths are relative to the one it started in.
  const QString started = QDir::currentPath();
  QDir::setCurrent(fuzz::scratchPath(""));
  grid->loadSurfaceGrid();
  QDir::setCurrent(started);
  if (grid->NumberOfSurfaces < 1) return 0;
  grid->computeSurfaceDualGrid();
  return 0;
}
