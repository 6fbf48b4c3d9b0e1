// The surface tesselation file as the "Load Surface Triangulation" command
// reads it, then the cell-track analysis on the loaded surface. A file that
// loads must save and load again.
#include <QFile>
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "platform/prompts.h"
#include "platform/settings.h"
#include "segmentation/surface_tesselation.h"
#include "segmentation/tesselation/tesselation_file.h"
#include "tracking/tracking_commands.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  settings().cellTrackPath = fuzz::scratchPath("tracks.txt");
  fuzz::writeInput(settings().cellTrackPath, fuzz::seedFile("cell_tracks", "three_tracks.txt"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString path = fuzz::scratchPath("surface.tes");
  fuzz::writeInput(path, data, size);
  SurfaceTesselation st(QString(), 0, QString(), 0, 0, 0, 0, 0);
  st.setCellTracking(&trackingCommands());
  ScriptedPrompts prompts;
  prompts.answer(path);
  ScopedPrompts scope(prompts);
  st.openSurfaceTesselation(QString());
  if (st.numberofsurfaces == 0 && st.voronoiVertexCount == 0) return 0;  // refused or empty

  // Saved by the save command, the surface loads again.
  const QString saved = fuzz::scratchPath("saved.tes");
  QFile::remove(saved);
  prompts.answer(saved);
  st.saveSurfaceTesselation(QString());
  QFile savedFile(saved);
  TesselationModel again;
  if (!savedFile.open(QIODevice::ReadOnly) || !readSurfaceTesselation(savedFile, again).ok ||
      again.voronoiVertexCount != st.voronoiVertexCount)
    fuzz::fail("a saved surface did not load");

  // The analysis of the cell tracks against it, with a segmented volume of
  // the loaded extents (kept small: the extents are the file's).
  const int nx = std::min(st.xrange, 64), ny = std::min(st.yrange, 64);
  const int nz = std::min(st.nslices, 16);
  st.binaryVolume.reset(std::max(nx, 1), std::max(ny, 1), std::max(nz, 1), 1);
  st.voxelSizeX = st.voxelSizeY = 1.0;
  st.readCellTracks();
  return 0;
}
