// The cell-track file as the "Read Cell Tracks" command reads it, analysed
// against a loaded surface tesselation and segmented volume.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "platform/prompts.h"
#include "platform/settings.h"
#include "segmentation/surface_tesselation.h"
#include "tracking/tracking_commands.h"

using namespace quorvel;

namespace {
// Gives arbitrary bytes to the track reader through the file named by settings().cellTrackPath.
// Initialization builds one surface object, and every input then overwrites the file and has this
// same object read it, so whatever a run leaves in the object is still there for the next.
SurfaceTesselation* loaded = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  settings().cellTrackPath = fuzz::scratchPath("tracks.txt");
  const QString surface = fuzz::scratchPath("surface.tes");
  fuzz::writeInput(surface, fuzz::seedFile("tesselation", "octahedron.tes"));
  loaded = new SurfaceTesselation(QString(), 0, QString(), 0, 0, 0, 0, 0);
  loaded->setCellTracking(&trackingCommands());
  ScriptedPrompts prompts;
  prompts.answer(surface);
  // The scripted answer has to be in place before the open call, which gets an empty name and
  // takes the path from the prompt.
  ScopedPrompts scope(prompts);
  loaded->openSurfaceTesselation(QString());
  if (loaded->numberofsurfaces < 1) fuzz::fail("the fixed surface did not load");
  loaded->binaryVolume.reset(loaded->xrange, loaded->yrange, loaded->nslices, 0);
  // Fills a block through all slices: with a range of 20, x and y run from 5 to 9.
  for (int z = 0; z < loaded->nslices; ++z)
    for (int y = loaded->yrange / 4; y < loaded->yrange / 2; ++y)
      for (int x = loaded->xrange / 4; x < loaded->xrange / 2; ++x)
        loaded->binaryVolume.at(x, y, z) = 1;
  loaded->voxelSizeX = loaded->voxelSizeY = 0.5;
  loaded->xmin = loaded->ymin = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeInput(settings().cellTrackPath, data, size);
  loaded->readCellTracks();
  return 0;
}
