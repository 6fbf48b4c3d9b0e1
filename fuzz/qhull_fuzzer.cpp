// The output of "qvoronoi o" as the import reads it from its fixed path, then
// the picture the view draws of it.
#include <array>
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "fuzz/shared_grid.h"
#include "platform/settings.h"
#include "view/grid/auxiliary_grid_views.h"
#include "view/core/gl_sink.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  settings().qhullVoronoiPath = fuzz::scratchPath("qvoronoi_output.txt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VoronoiGrid* grid = &fuzz::sharedGrid();
  fuzz::writeInput(settings().qhullVoronoiPath, data, size);
  grid->readQhullGrid(QStringLiteral("null"));
  const std::array<Colour3, 20> table = defaultColourTable();
  RecordingGlSink sink;
  std::ostream nowhere(nullptr);
  for (int e : {0, 1, 7}) drawVoronoiQhull(grid, e, table, sink, nowhere);
  if (sink.misuseCount() != 0) fuzz::fail("the picture misuses GL");
  return 0;
}
