// The two image-series tools over PNG series in the working directory:
// overlap removal between a green and a red series, and the red series as a
// binary volume.
#include <QDir>
#include <limits>

#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/surface_tesselation.h"
#include "segmentation/two_d/two_d_segmentation.h"

using quorvel::endl;
using quorvel::logStream;

namespace {

// Together with the first number below, this covers files 10 to 59.
constexpr int kOverlapSlices = 50;
constexpr int kFirstSeriesNumber = 10;
// The series slice pixel of voxel (x, y): as for the stack loader, the
// one-pixel frame is dropped.
constexpr int kSeriesOffset = 1;

// A position outside the image counts as not red, and so does every position of an image that
// failed to load.
bool redAt(const QImage& image, int x, int y) {
  return image.valid(x, y) && qRed(image.pixel(x, y)) != 0;
}

}  // namespace

QString quorvel::redSeriesFileName(int slice) {
  return "A_red" + QString::number(slice + kFirstSeriesNumber) + ".png";
}

// Blackens each pixel of the green series whose red byte is non-zero where the red series has a
// non-zero red byte at the same position. The result goes to a third series, so both inputs stay
// unchanged.
void SurfaceTesselation::removeOverlap() {
  std::ostream& log = logStream();
  const QString greenStem = "A_green", redStem = "A_red", outStem = "A_green_mod";
  log << "Removing overlap between file series " << greenStem.toStdString() << " and "
      << redStem.toStdString() << endl;
  for (int i = 0; i < kOverlapSlices; ++i) {
    log << "slice # " << i << endl;
    const QString n = QString::number(i + kFirstSeriesNumber);
    QImage image0(greenStem + n + ".png");
    const QImage image1(redStem + n + ".png");
    // The two messages do not end the slice. With a null green image the pixel loops are empty;
    // with a null red one nothing is blackened.
    if (image0.isNull() || image1.isNull()) log << "Error! File could not be read!" << endl;
    if (image0.size() != image1.size()) log << "Sizes of image0 and image1 differ!" << endl;
    // Needed before setPixel, which takes a palette index on an indexed image, not a colour.
    quorvel::ensureTrueColour(image0);
    for (int y = 0; y < image0.height(); ++y)
      for (int x = 0; x < image0.width(); ++x)
        if (qRed(image0.pixel(x, y)) != 0 && redAt(image1, x, y))
          image0.setPixel(x, y, qRgba(0, 0, 0, 255));
    const QString out = outStem + n + ".png";
    log << "Saving overlap removal output file :" << out.toStdString() << endl;
    image0.save(out, "PNG");
  }
}

void SurfaceTesselation::loadRedImageSeries() {
  std::ostream& log = logStream();
  const QString path = quorvel::prompts().openFileName(this, tr("Open Image (middle slice) "),
                                                       QDir::currentPath(), QString());
  if (path.isEmpty()) return;
  // The chosen file supplies only xsize and ysize. The voxels come from the fixed series names in
  // the working directory.
  const QImage chosen(path);
  if (chosen.isNull()) {
    quorvel::prompts().information(this, tr("Opening image failed."),
                                   tr("Cannot load %1.").arg(path));
    return;
  }
  // nslices is overwritten with the replicated depth at the end, so a repeated load must go back
  // to the file count. With 5 slices and a factor of 3, nslices becomes 15; the next load finds it
  // equal to redSeriesDepth and uses 5 again, not 15.
  const int seriesSlices =
      redSeriesDepth > 0 && nslices == redSeriesDepth ? redSeriesSlices : std::max(0, nslices);
  const long long depth = static_cast<long long>(seriesSlices) * zReplicationFactor;
  // Checked before any member changes, so a refused load leaves the previous volumes and sizes in
  // place.
  if (zReplicationFactor < 1 || depth > std::numeric_limits<int>::max()) {
    log << "Cannot replicate " << seriesSlices << " slices " << zReplicationFactor
        << " times; nothing loaded." << endl;
    return;
  }
  xsize = chosen.width();
  ysize = chosen.height();
  log << "xsize=" << xsize << endl << "ysize=" << ysize << endl;

  // surfaceShell is written alongside, so it gets the same extent.
  binaryVolume.reset(xrange, yrange, static_cast<int>(depth), 0);
  surfaceShell.reset(xrange, yrange, static_cast<int>(depth), 0);
  for (int j = 0; j < seriesSlices; ++j) {
    log << "slice # " << j << endl;
    const QString name = quorvel::redSeriesFileName(j);
    log << "loading file : " << name.toStdString() << endl;
    const QImage slice(name);
    // The slice is still processed: redAt returns false throughout, so its planes are filled with
    // 0.
    if (slice.isNull()) log << "Error! File could not be read!" << endl;
    for (int r = 0; r < zReplicationFactor; ++r) {
      // Each file fills consecutive planes: with a factor of 3, slice 2 fills planes 6, 7 and 8.
      const int z = j * zReplicationFactor + r;
      for (int y = 0; y < binaryVolume.ny(); ++y)
        for (int x = 0; x < binaryVolume.nx(); ++x) {
          const unsigned char v = redAt(slice, x + kSeriesOffset, y + kSeriesOffset) ? 1 : 0;
          binaryVolume.at(x, y, z) = v;
          surfaceShell.at(x, y, z) = v;
        }
    }
  }
  // These three belong together: the test on seriesSlices above recognises an earlier load only
  // while nslices still equals redSeriesDepth.
  nslices = static_cast<int>(depth);
  redSeriesSlices = seriesSlices;
  redSeriesDepth = nslices;
}
