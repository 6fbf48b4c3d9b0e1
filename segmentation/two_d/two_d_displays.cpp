// Slice displays of the loaded stack in the object's image labels. A slice
// outside a volume, or a label outside its colour table, shows black.
#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "segmentation/two_d/two_d_segmentation.h"

using quorvel::endl;
using quorvel::logStream;

namespace {

constexpr int kSliceViewSide = 1000;

template <class Colour>
QImage sliceImage(int w, int h, Colour colourAt) {
  QImage image(std::max(0, w), std::max(0, h), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, colourAt(x, y));
  return image;
}

}  // namespace

void SurfaceTesselation::displayImageSlice(int z) {
  logStream() << "Displaying slice = " << z << endl;
  const QImage image = sliceImage(xrange, yrange, [&](int x, int y) -> QRgb {
    if (!classMap.contains(x, y, z)) return qRgb(0, 0, 0);
    switch (classMap.at(x, y, z)) {
      case kClassBlue:
        return qRgb(0, 0, 255);
      case kClassGreen: {
        const int l = greenLabels.contains(x, y, z) ? greenLabels.at(x, y, z) : 0;
        const bool interfacing =
            l >= 0 && static_cast<size_t>(l) < greenInterfacing.size() && greenInterfacing[l];
        return interfacing ? qRgb(250, 200, 0) : qRgb(0, 255, 0);
      }
      case kClassGreenInterface:
        return qRgb(255, 0, 0);
      default:
        return qRgb(0, 0, 0);
    }
  });
  quorvel::showImageInLabel(imageLabel, image, kSliceViewSide);
}

void SurfaceTesselation::displayThresholdedSlice(int greenThresholdValue, int blueThresholdValue,
                                                 int z) {
  logStream() << "Displaying slice = " << z << endl;
  const QImage image = sliceImage(xrange, yrange, [&](int x, int y) -> QRgb {
    if (!voxelData.contains(x, y, z)) return qRgb(0, 0, 0);
    const VoxelRGB& v = voxelData.at(x, y, z);
    if (v.green > greenThresholdValue) return qRgb(0, 255, 0);
    if (v.blue > blueThresholdValue) return qRgb(0, 0, 255);
    return qRgb(0, 0, 0);
  });
  quorvel::showImageInLabel(imageLabel, image, kSliceViewSide);
}

// Slice z under the thresholds the stack was last classified with.
void SurfaceTesselation::displayZ(int z) {
  displayThresholdedSlice(GREENTHRESHOLD, BLUETHRESHOLD, z);
}

// The middle slice with threshold th for the channel color names (a blue
// class value selects blue, anything else green); the other channel keeps
// its last threshold.
void SurfaceTesselation::displayThreshold(int th, short color) {
  if (color == kClassBlue)
    displayThresholdedSlice(GREENTHRESHOLD, th, nslices / 2);
  else
    displayThresholdedSlice(th, BLUETHRESHOLD, nslices / 2);
}

void SurfaceTesselation::viewcc2D(int z) {
  logStream() << "view cc image." << endl
              << "slice = " << z << endl
              << "==============> z=" << z << endl
              << "current z displayed is " << z << endl;
  const QImage image = sliceImage(xrange, yrange, [&](int x, int y) -> QRgb {
    const int l =
        labelVolume.contains(x + 1, y + 1, z + 1) ? labelVolume.at(x + 1, y + 1, z + 1) : 0;
    if (l < 0) return qRgb(255, 255, 255);
    if (l == 0 || static_cast<size_t>(l) >= labelColours.size()) return qRgb(0, 0, 0);
    const auto& c = labelColours[l];
    return qRgb(c[0], c[1], c[2]);
  });
  quorvel::showImageInLabel(ccImageLabel, image, kSliceViewSide);
}
