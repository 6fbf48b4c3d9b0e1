// Per-slice thresholds, voxel classes and the histogram file.
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cmath>
#include <cstdint>

#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "segmentation/threshold_filters.h"

using quorvel::endl;
using quorvel::logStream;

namespace quorvel {

// Turns the parameter p into the distance, in grey levels, over which searchThreshold looks for a
// fall. The result is 3 / p rounded to the nearest level: 0.1 gives 30 and 0.5 gives 6. The -1 for
// an unusable p makes searchThreshold report failure.
int thresholdLag(double p) {
  if (!(p > 0.0) || !std::isfinite(p)) return -1;
  const double lag = 3.0 / p + 0.5;
  // Any window of 250 levels or more finds nothing; keep the conversion defined.
  return lag >= 1000.0 ? 1000 : static_cast<int>(lag);
}

Histogram sliceHistogram(const Volume<VoxelRGB>& voxels, int channel, int z) {
  Histogram h{};
  for (int y = 1; y < voxels.ny() - 1; ++y)
    for (int x = 1; x < voxels.nx() - 1; ++x) {
      const VoxelRGB& v = voxels.at(x, y, z);
      ++h[channel == 1 ? v.green : v.blue];
    }
  return h;
}

void smoothAndNormalise(Histogram& h) {
  for (int pass = 0; pass < 25; ++pass) {
    // The means go into a copy, so each one uses only values of the previous pass.
    Histogram s = h;
    // Truncation lets sparse levels die out: a lone count of 2 becomes 0. Bins 0 and 253 to 255
    // are never smoothed but still take part in the maximum below.
    for (int j = 1; j <= 252; ++j) s[j] = static_cast<int>((h[j - 1] + h[j] + h[j + 1]) / 3.0);
    for (int j = 1; j <= 252; ++j) h[j] = s[j];
  }
  int m = 0;
  for (int v : h) m = v > m ? v : m;
  if (m == 0) return;
  // The largest bin becomes 255. The product is 64-bit because a count above 8421504 times 255
  // would overflow a 32-bit int.
  for (int& v : h) v = static_cast<int>(static_cast<int64_t>(v) * 255 / m);
}

// Returns the highest level whose count lies more than minimumFall below the count lag levels
// lower. With lag 6 and minimumFall 3, h[94] = 9 and h[100] = 5 make level 100 qualify. Since i is
// at least 1, 0 can only mean that nothing was found.
int searchThreshold(const Histogram& h, int lag, int minimumFall) {
  if (lag < 0) return 0;
  for (int i = 250; i >= lag + 1; --i)
    if (h[i - lag] - h[i] > minimumFall) return i;
  return 0;
}

void appendHistogramLine(const QString& path, int threshold, const Histogram& h) {
  // Must be asked before the open, which creates a missing file; the column header would otherwise
  // never be written.
  const bool exists = QFileInfo::exists(path);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
  QTextStream ts(&f);
  if (!exists) {
    ts << "threshold ";
    for (int i = 1; i <= 255; ++i) ts << i << ' ';
    ts << "\n\n";
  }
  ts << threshold;
  for (int i = 1; i <= 255; ++i) ts << ' ' << h[i];
  ts << '\n';
}

// Skips the outermost voxels on all three axes, the same ones applyThreshold leaves unclassified,
// so a bright frame cannot distort the scaling in classifySlice.
void interiorMaxima(const Volume<VoxelRGB>& voxels, int& maxGreen, int& maxBlue) {
  maxGreen = maxBlue = 0;
  for (int z = 1; z < voxels.nz() - 1; ++z)
    for (int y = 1; y < voxels.ny() - 1; ++y)
      for (int x = 1; x < voxels.nx() - 1; ++x) {
        const VoxelRGB& v = voxels.at(x, y, z);
        if (v.green > maxGreen) maxGreen = v.green;
        if (v.blue > maxBlue) maxBlue = v.blue;
      }
}

void classifySlice(const Volume<VoxelRGB>& voxels, int z, int G, int B, int maxGreen, int maxBlue,
                   Volume<short>& classes) {
  const int nx = voxels.nx();
  for (int y = 1; y < voxels.ny() - 1; ++y) {
    // The row pointers reach one row up and down, which is why y and x stay off the frame. Frame
    // cells of classes keep their old values.
    const VoxelRGB* row = voxels.slice(z) + static_cast<size_t>(y) * nx;
    const VoxelRGB* up = row - nx;
    const VoxelRGB* down = row + nx;
    short* out = classes.slice(z) + static_cast<size_t>(y) * nx;
    for (int x = 1; x < nx - 1; ++x) {
      const int g = row[x].green, b = row[x].blue;
      const bool gOver = g > G, bOver = b > B;
      short c = kClassBackground;
      // A voxel over one threshold only counts if an in-plane neighbour is over the same
      // threshold; a single bright voxel becomes background.
      if (bOver && !gOver) {
        if (row[x - 1].blue > B || row[x + 1].blue > B || up[x].blue > B || down[x].blue > B)
          c = kClassBlue;
      } else if (gOver && !bOver) {
        if (row[x - 1].green > G || row[x + 1].green > G || up[x].green > G || down[x].green > G)
          c = kClassGreen;
      } else if (gOver && bOver) {
        // Over both thresholds, the channel nearer its own maximum wins and a tie goes to blue:
        // green 100 of 200 loses to blue 90 of 100. With thresholds of 0 or more, neither maximum
        // can be 0 here.
        c = static_cast<double>(g) / maxGreen > static_cast<double>(b) / maxBlue ? kClassGreen
                                                                                 : kClassBlue;
      }
      out[x] = c;
    }
  }
}

namespace {
int inPlaneCount(const short* row, int nx, int x, short c) {
  return (row[x - 1] == c) + (row[x + 1] == c) + (row[x - nx] == c) + (row[x + nx] == c);
}

// Visits the voxels off the in-plane frame of every slice in order, in place.
template <class F>
void inPlanePass(Volume<short>& classes, F f) {
  // Changes take effect at once, so a voxel sees the new classes of its left and upper neighbours
  // and the old ones of the other two.
  const int nx = classes.nx();
  for (int z = 0; z < classes.nz(); ++z)
    for (int y = 1; y < classes.ny() - 1; ++y) {
      short* row = classes.slice(z) + static_cast<size_t>(y) * nx;
      for (int x = 1; x < nx - 1; ++x) f(row, nx, x);
    }
}
}  // namespace

void fillPass(Volume<short>& classes) {
  inPlanePass(classes, [](short* row, int nx, int x) {
    short& c = row[x];
    // With four neighbours, three blue and three green cannot occur together, so at most one of
    // the two rules applies to a voxel.
    if ((c == kClassBackground || c == kClassGreen) && inPlaneCount(row, nx, x, kClassBlue) >= 3)
      c = kClassBlue;
    if ((c == kClassBackground || c == kClassBlue) && inPlaneCount(row, nx, x, kClassGreen) >= 3)
      c = kClassGreen;
  });
}

void erosionPass(Volume<short>& classes) {
  inPlanePass(classes, [](short* row, int nx, int x) {
    short& c = row[x];
    // Because the pass works in place, a one-voxel-wide line along x in background unravels from
    // its left end within a single pass.
    if (c == kClassGreen && inPlaneCount(row, nx, x, kClassBackground) >= 3) c = kClassBackground;
    if (c == kClassBlue && inPlaneCount(row, nx, x, kClassBackground) >= 3) c = kClassBackground;
  });
}

}  // namespace quorvel

// Returns 0 when z is outside the stack or no fall is found; applyThreshold then substitutes 2.
// Normalising comes before the search, so minimumFall is on the 0 to 255 scale whatever the slice
// size. A failed search still adds its histogram line.
int SurfaceTesselation::dynamicThreshold(int channel, int z, int lag, int minimumFall,
                                         QString directory) {
  if (z < 0 || z >= voxelData.nz()) return 0;
  quorvel::Histogram h = quorvel::sliceHistogram(voxelData, channel, z);
  quorvel::smoothAndNormalise(h);
  const int threshold = quorvel::searchThreshold(h, lag, minimumFall);
  quorvel::appendHistogramLine(directory + "/" + "HistogramData" + ".txt", threshold, h);
  return threshold;
}

void SurfaceTesselation::applyThreshold(QString directory) {
  std::ostream& log = logStream();
  log << "Applying Threshold to generated segmented image ..." << endl;
  // The geometry fields can describe another data set (the two-dimensional
  // analyses overwrite them); work only on a stack that matches them.
  if (voxelData.nx() != xrange || voxelData.ny() != yrange || voxelData.nz() != nslices ||
      classMap.nx() != xrange || classMap.ny() != yrange || classMap.nz() != nslices) {
    if (nslices > 0)
      log << "No slice stack of this geometry is loaded; nothing thresholded." << endl;
    return;
  }
  int maxG = 0, maxB = 0;
  quorvel::interiorMaxima(voxelData, maxG, maxB);
  // The green setting alone decides for both channels; blueThreshold is not read in dynamic mode.
  const bool dynamic = greenThreshold == -1;
  const int lagGreen = dynamic ? quorvel::thresholdLag(greenThresholdParameter) : 0;
  const int lagBlue = dynamic ? quorvel::thresholdLag(blueThresholdParameter) : 0;
  // The first and last slice are not classified, though the passes at the end do visit them.
  for (int z = 1; z <= nslices - 2; ++z) {
    int G = dynamic ? dynamicThreshold(1, z, lagGreen, 3, directory) : greenThreshold;
    if (G == 0) {
      log << "dynamic thresholding for channel GREEN failed, setting threshold to 2." << endl;
      G = 2;
    }
    int B = dynamic ? dynamicThreshold(2, z, lagBlue, 3, directory) : blueThreshold;
    if (B == 0) {
      log << "dynamic thresholding for channel BLUE failed, setting threshold to 2." << endl;
      B = 2;
    }
    // After the loop these hold the last classified slice's values, which displayZ then uses for
    // any slice.
    GREENTHRESHOLD = G;
    BLUETHRESHOLD = B;
    log << "slice=" << z << " GREENTHRESHOLD = " << G << "   BLUETHRESHOLD=" << B << endl;
    quorvel::classifySlice(voxelData, z, G, B, maxG, maxB, classMap);
  }
  // Filling comes first, so voxels that gain neighbours from closed gaps can withstand the
  // erosion.
  for (int i = 0; i < 10; ++i) quorvel::fillPass(classMap);
  for (int i = 0; i < 10; ++i) quorvel::erosionPass(classMap);
}
