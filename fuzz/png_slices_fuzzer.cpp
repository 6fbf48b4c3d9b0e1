// A slice image as the batch pipeline reads it: the input is every slice of
// a two-slice stack, then thresholds, labelling, measures and result files.
// Images beyond 256 x 256 pixels are passed over: they cost memory and time
// in proportion to their size and nothing else.
#include <QBuffer>
#include <QDir>
#include <QImageReader>

#include "fuzz/fuzz_support.h"
#include "segmentation/surface_tesselation.h"

using namespace quorvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  QDir(fuzz::scratchPath("")).mkpath("stack");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const QSize dimensions = QImageReader(&buffer).size();
  if (dimensions.width() > 256 || dimensions.height() > 256) return 0;

  const QString directory = fuzz::scratchPath("stack");
  for (const char* name : {"slice100.png", "slice101.png"})
    fuzz::writeInput(directory + "/" + name, data, size);
  // As the example run: dynamic green threshold, blue threshold 0,
  // parameters 1.0, components of at least 20 voxels.
  SurfaceTesselation st(directory, 2, QStringLiteral("slice"), -1, 0, 1.0, 1.0, 20);
  st.analyzeDatasetBatch();
  return 0;
}
