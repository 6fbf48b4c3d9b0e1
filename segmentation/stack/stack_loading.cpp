// Loading a slice stack into the voxel volume.
#include <QDir>
#include <QImage>
#include <new>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/parallel_for.h"
#include "platform/prompts.h"
#include "segmentation/stack/stack_io.h"
#include "segmentation/surface_tesselation.h"

using quorvel::endl;
using quorvel::logStream;

namespace quorvel {

QString sliceBaseOf(const QString& ref) {
  int i = ref.size() - 1;
  while (i >= 0 && !ref.at(i).isDigit()) --i;
  if (i < 0) {
    // No number at all: number the slices after the name itself.
    const int dot = ref.lastIndexOf(QLatin1Char('.'));
    const int slash = ref.lastIndexOf(QLatin1Char('/'));
    return dot > slash ? ref.left(dot) : ref;
  }
  while (i >= 0 && ref.at(i).isDigit()) --i;
  return ref.left(i + 1);
}

QString slicePathOf(const QString& base, int number) {
  return base + QString::number(number) + QStringLiteral(".png");
}

void copySliceIntensities(const QImage& image, int z, bool withRed, Volume<VoxelRGB>& voxels) {
  // QImage::pixel outside the image does not give 0, so rows are read
  // directly from a 32-bit copy and the positions beyond it are zeroed.
  const QImage img = image.convertToFormat(QImage::Format_ARGB32);
  const int nx = voxels.nx(), ny = voxels.ny();
  for (int y = 0; y < ny; ++y) {
    VoxelRGB* out = voxels.slice(z) + static_cast<size_t>(y) * nx;
    const int py = y + 1;
    const QRgb* row =
        py < img.height() ? reinterpret_cast<const QRgb*>(img.constScanLine(py)) : nullptr;
    for (int x = 0; x < nx; ++x) {
      const int px = x + 1;
      const QRgb v = (row && px < img.width()) ? row[px] : 0u;
      out[x].red = withRed ? static_cast<unsigned char>(qRed(v)) : 0;
      out[x].green = static_cast<unsigned char>(qGreen(v));
      out[x].blue = static_cast<unsigned char>(qBlue(v));
    }
  }
}

}  // namespace quorvel

namespace {
const char* local8(const QString& s, QByteArray& keep) {
  keep = s.toLocal8Bit();
  return keep.constData();
}
}  // namespace

// Shared by both loaders from the point the reference image has been read:
// geometry, volumes and the slices. Returns false (object unchanged) for a
// reference image too small to hold one voxel.
static bool loadSlicesFrom(SurfaceTesselation& st, const QImage& reference, const QString& base,
                           int firstNumber, bool withRed, int count, bool countFromDialog,
                           const QString& referencePath) {
  QByteArray keep;
  std::ostream& log = logStream();
  if (reference.width() < 3 || reference.height() < 3) {
    log << "Image " << local8(referencePath, keep) << " is smaller than 3x3 pixels; nothing loaded."
        << endl;
    return false;
  }
  log << "Loaded file : " << local8(referencePath, keep) << endl;
  const int xsize = reference.width(), ysize = reference.height();
  log << "xsize=" << xsize << endl;
  log << "ysize=" << ysize << endl;
  if (countFromDialog) {
    const std::optional<int> n = quorvel::prompts().integer(
        &st, SurfaceTesselation::tr("Set"), SurfaceTesselation::tr("Number of z-stack slices"), 0,
        0, 500, 1);
    count = n ? *n : 0;
    if (count < 0 || count > 500) count = 0;
  }
  // The new volumes are made before anything changes, so a stack too large
  // for the memory leaves the object as it was.
  const int xrange = xsize - 2, yrange = ysize - 2;
  quorvel::Volume<short> classMap;
  quorvel::Volume<VoxelRGB> voxelData;
  try {
    classMap.reset(xrange, yrange, count, 0);
    voxelData.reset(xrange, yrange, count);
  } catch (const std::bad_alloc&) {
    log << "Not enough memory for " << count << " slices of " << xsize << "x" << ysize
        << " pixels; nothing loaded." << endl;
    return false;
  }
  st.xsize = xsize;
  st.ysize = ysize;
  st.XSCALING = xsize;
  st.YSCALING = ysize;
  st.xmin = 1;
  st.ymin = 1;
  st.xmax = xsize - 1;
  st.ymax = ysize - 1;
  st.xrange = xrange;
  st.yrange = yrange;
  st.zmin = 0;
  st.nslices = count;
  log << "xmin=" << 1 << " ymin=" << 1 << endl;
  log << "xmax=" << st.xmax << " ymax=" << st.ymax << endl;
  log << "xrange=" << st.xrange << endl;
  log << "yrange=" << st.yrange << endl;
  st.classMap = std::move(classMap);
  st.voxelData = std::move(voxelData);

  // Slices decode on all cores, each into its own z-range; the lines follow
  // in slice order once every slice is in.
  std::vector<unsigned char> unreadable(static_cast<size_t>(count), 0);
  quorvel::parallelFor(count, [&](int k) {
    const QImage slice(quorvel::slicePathOf(base, firstNumber + k));
    if (slice.isNull())
      unreadable[k] = 1;
    else
      quorvel::copySliceIntensities(slice, k, withRed, st.voxelData);
  });
  for (int k = 0; k < count; ++k) {
    log << "slice # " << k << endl;
    log << "loading file : " << local8(quorvel::slicePathOf(base, firstNumber + k), keep) << endl;
    if (unreadable[k]) log << "Error! File could not be read!" << endl;
  }
  return true;
}

bool SurfaceTesselation::loadImageStack(QString directory, int sliceCount_, QString fileStem_) {
  QByteArray keep;
  const QString reference = directory + "/" + fileStem_ + "100.png";
  logStream() << "load filename : " << local8(reference, keep) << endl;
  if (sliceCount_ < 0) {
    logStream() << "Cannot load a stack of " << sliceCount_ << " slices; nothing loaded." << endl;
    return false;
  }
  const QImage image(reference);
  if (image.isNull()) {
    quorvel::prompts().information(this, tr("Opening image failed."),
                                   tr("Cannot load %1.").arg(reference));
    return false;
  }
  return loadSlicesFrom(*this, image, quorvel::sliceBaseOf(reference), 100, false, sliceCount_,
                        false, reference);
}

// "Load Microscopy Data": intentionally does nothing.
void SurfaceTesselation::loadImageStub() {}

bool SurfaceTesselation::loadImageStackManual() {
  QByteArray keep;
  const QString file = quorvel::prompts().openFileName(this, tr("Load images (select any slice) "),
                                                       QDir::currentPath(), QString());
  if (file.isEmpty()) return false;
  logStream() << "(manual) load filename : " << local8(file, keep) << endl;
  const QImage image(file);
  if (image.isNull()) {
    quorvel::prompts().information(this, tr("Opening image failed."),
                                   tr("Cannot load %1.").arg(file));
    return false;
  }
  if (!loadSlicesFrom(*this, image, quorvel::sliceBaseOf(file), 10, true, 0, true, file))
    return false;
  DATAPATH_manual = file;
  return true;
}
