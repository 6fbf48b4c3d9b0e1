// Per-slice thresholds, voxel classes and the histogram file.
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/log.h"
#include "platform/parallel_for.h"
#include "segmentation/stack/threshold_filters.h"
#include "segmentation/surface_tesselation.h"

using quorvel::endl;
using quorvel::logStream;

namespace quorvel {

// Rounds 3 / p to the nearest whole number: p = 0.8 gives 3.75 + 0.5 = 4.25, so 4. The negated
// comparison also catches NaN, which fails every ordering test.
int thresholdLag(double p) {
  if (!(p > 0.0) || !std::isfinite(p)) return -1;
  const double lag = 3.0 / p + 0.5;
  // Any window of 250 levels or more finds nothing; keep the conversion defined.
  return lag >= 1000.0 ? 1000 : static_cast<int>(lag);
}

// A slice less than three voxels wide or high has no interior and yields an all-zero histogram.
// Any channel other than 1 is counted as blue.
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
    Histogram s = h;
    // Reads h and writes s, so within a pass no level sees a neighbour that is already smoothed.
    // Counts 0, 9, 0 between zeros become 3, 3, 3. Levels 0 and 253 to 255 keep their raw counts,
    // yet 0 and 253 still feed the levels beside them.
    for (int j = 1; j <= 252; ++j) s[j] = static_cast<int>((h[j - 1] + h[j] + h[j + 1]) / 3.0);
    for (int j = 1; j <= 252; ++j) h[j] = s[j];
  }
  int m = 0;
  // The maximum covers all 256 levels, so a high unsmoothed peak at level 0 scales the other
  // levels down.
  for (int v : h) m = v > m ? v : m;
  if (m == 0) return;
  // The product needs 64 bits, since a count above about 8.4 million times 255 overflows an int.
  // With m = 200, a count of 50 becomes 12750 / 200 = 63.
  for (int& v : h) v = static_cast<int>(static_cast<int64_t>(v) * 255 / m);
}

int searchThreshold(const Histogram& h, int lag, int minimumFall) {
  if (lag < 0) return 0;
  // The lower bound keeps i - lag at 1 or more, so level 0 is never compared. With lag 6 and
  // minimumFall 3, h[94] = 40 and h[100] = 30 make level 100 a match, returned if no higher level
  // matches.
  for (int i = 250; i >= lag + 1; --i)
    if (h[i - lag] - h[i] > minimumFall) return i;
  return 0;
}

void appendHistogramLines(const QString& path, const std::vector<HistogramLine>& lines) {
  if (lines.empty()) return;
  // Must be asked before open, which creates a missing file and would hide that the header is
  // still needed.
  const bool exists = QFileInfo::exists(path);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
  QTextStream ts(&f);
  if (!exists) {
    ts << "threshold ";
    for (int i = 1; i <= 255; ++i) ts << i << ' ';
    ts << "\n\n";
  }
  for (const HistogramLine& line : lines) {
    ts << line.threshold;
    for (int i = 1; i <= 255; ++i) ts << ' ' << line.histogram[i];
    ts << '\n';
  }
}

void appendHistogramLine(const QString& path, int threshold, const Histogram& h) {
  appendHistogramLines(path, {HistogramLine{threshold, h}});
}

void interiorMaxima(const Volume<VoxelRGB>& voxels, int& maxGreen, int& maxBlue) {
  const int nz = voxels.nz();
  // Each worker writes only its own slice's entry, so no lock is needed. The entries of the first
  // and last slice stay 0 and cannot affect the maxima.
  std::vector<std::array<int, 2>> perSlice(size_t(std::max(0, nz)), {0, 0});
  parallelFor(nz - 2, [&](int k) {
    const int z = k + 1;
    std::array<int, 2>& m = perSlice[z];
    for (int y = 1; y < voxels.ny() - 1; ++y)
      for (int x = 1; x < voxels.nx() - 1; ++x) {
        const VoxelRGB& v = voxels.at(x, y, z);
        if (v.green > m[0]) m[0] = v.green;
        if (v.blue > m[1]) m[1] = v.blue;
      }
  });
  maxGreen = maxBlue = 0;
  for (const std::array<int, 2>& m : perSlice) {
    maxGreen = std::max(maxGreen, m[0]);
    maxBlue = std::max(maxBlue, m[1]);
  }
}

// Writes interior voxels only; the outer frame of the slice keeps the classes it had. A voxel over
// one threshold needs at least one in-plane neighbour over the same threshold, which drops
// isolated bright voxels.
void classifySlice(const Volume<VoxelRGB>& voxels, int z, int G, int B, int maxGreen, int maxBlue,
                   Volume<short>& classes) {
  const int nx = voxels.nx();
  for (int y = 1; y < voxels.ny() - 1; ++y) {
    const VoxelRGB* row = voxels.slice(z) + static_cast<size_t>(y) * nx;
    const VoxelRGB* up = row - nx;
    const VoxelRGB* down = row + nx;
    short* out = classes.slice(z) + static_cast<size_t>(y) * nx;
    for (int x = 1; x < nx - 1; ++x) {
      const int g = row[x].green, b = row[x].blue;
      const bool gOver = g > G, bOver = b > B;
      short c = kClassBackground;
      if (bOver && !gOver) {
        if (row[x - 1].blue > B || row[x + 1].blue > B || up[x].blue > B || down[x].blue > B)
          c = kClassBlue;
      } else if (gOver && !bOver) {
        if (row[x - 1].green > G || row[x + 1].green > G || up[x].green > G || down[x].green > G)
          c = kClassGreen;
      } else if (gOver && bOver) {
        // Each intensity is weighed against its channel's maximum, so a dim channel can still win:
        // green 100 of 200 is 0.5, blue 60 of 100 is 0.6, giving blue. Ties go to blue. For
        // thresholds of 0 or more and a slice covered by the maxima, both divisors are positive
        // here.
        c = static_cast<double>(g) / maxGreen > static_cast<double>(b) / maxBlue ? kClassGreen
                                                                                 : kClassBlue;
      }
      out[x] = c;
    }
  }
}

namespace {
// Reads one voxel to each side and one row up and down, so x and its row must lie off the frame.
int inPlaneCount(const short* row, int nx, int x, short c) {
  return (row[x - 1] == c) + (row[x + 1] == c) + (row[x - nx] == c) + (row[x + nx] == c);
}

// Visits the voxels off the in-plane frame of slices z0 .. z1 - 1 in order,
// in place; true when a class changed.
template <class F>
bool inPlanePass(Volume<short>& classes, int z0, int z1, F f) {
  const int nx = classes.nx();
  bool changed = false;
  for (int z = z0; z < z1; ++z)
    for (int y = 1; y < classes.ny() - 1; ++y) {
      short* row = classes.slice(z) + static_cast<size_t>(y) * nx;
      // The |= calls f for every voxel, where || would stop after the first change. Changes are
      // made in place, so later voxels of the same pass already see them.
      for (int x = 1; x < nx - 1; ++x) changed |= f(row, nx, x);
    }
  return changed;
}

// With four neighbours, three blue and three green cannot occur together, so at most one of the
// two changes happens per call.
bool fillVoxel(short* row, int nx, int x) {
  short& c = row[x];
  const short before = c;
  if ((c == kClassBackground || c == kClassGreen) && inPlaneCount(row, nx, x, kClassBlue) >= 3)
    c = kClassBlue;
  if ((c == kClassBackground || c == kClassBlue) && inPlaneCount(row, nx, x, kClassGreen) >= 3)
    c = kClassGreen;
  return c != before;
}

// Since the scan sees its own changes, a one-voxel-wide horizontal line surrounded by background
// vanishes in a single pass: its left end goes first, which then exposes the next voxel.
bool erodeVoxel(short* row, int nx, int x) {
  short& c = row[x];
  const short before = c;
  if (c == kClassGreen && inPlaneCount(row, nx, x, kClassBackground) >= 3) c = kClassBackground;
  if (c == kClassBlue && inPlaneCount(row, nx, x, kClassBackground) >= 3) c = kClassBackground;
  return c != before;
}
}  // namespace

void fillPass(Volume<short>& classes) { inPlanePass(classes, 0, classes.nz(), fillVoxel); }

void erosionPass(Volume<short>& classes) { inPlanePass(classes, 0, classes.nz(), erodeVoxel); }

void fillAndErodeSlice(Volume<short>& classes, int z, int passes) {
  if (z < 0 || z >= classes.nz()) return;
  // A pass that changes nothing leaves the slice as the next pass of its
  // kind finds it, so the remaining passes of that kind would change nothing.
  for (int i = 0; i < passes; ++i)
    if (!inPlanePass(classes, z, z + 1, fillVoxel)) break;
  for (int i = 0; i < passes; ++i)
    if (!inPlanePass(classes, z, z + 1, erodeVoxel)) break;
}

}  // namespace quorvel

// Handles one slice and leaves voxelData and classMap alone. The row is appended even when the
// search fails, with threshold 0; a slice outside the stack returns 0 without writing.
int SurfaceTesselation::dynamicThreshold(int channel, int z, int lag, int minimumFall,
                                         QString directory) {
  if (z < 0 || z >= voxelData.nz()) return 0;
  quorvel::Histogram h = quorvel::sliceHistogram(voxelData, channel, z);
  quorvel::smoothAndNormalise(h);
  const int threshold = quorvel::searchThreshold(h, lag, minimumFall);
  quorvel::appendHistogramLine(directory + "/" + "HistogramData" + ".txt", threshold, h);
  return threshold;
}

// Classifies the loaded stack in two stages: a parallel one that computes thresholds and classes
// per slice, then a serial one that logs, sets the member thresholds and gathers histogram rows.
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
  // A greenThreshold of -1 switches both channels to the dynamic search; blueThreshold is then
  // ignored.
  const bool dynamic = greenThreshold == -1;
  const int lagGreen = dynamic ? quorvel::thresholdLag(greenThresholdParameter) : 0;
  const int lagBlue = dynamic ? quorvel::thresholdLag(blueThresholdParameter) : 0;

  // The passes look only at in-plane neighbours, so each slice runs its own
  // classification and all its fill and erosion passes, on all cores; the
  // classes are those of the stack-wide pass-by-pass order. Lines and
  // histogram rows are kept per slice and written in slice order.
  struct SliceThresholds {
    int G = 0, B = 0;
    quorvel::HistogramLine green, blue;
  };
  std::vector<SliceThresholds> slices(static_cast<size_t>(nslices));
  // Returns the fixed value untouched, or fills the given line and returns its search result,
  // where 0 means no level fell steeply enough.
  auto threshold = [&](int channel, int z, int lag, int fixed, quorvel::HistogramLine& line) {
    if (!dynamic) return fixed;
    line.histogram = quorvel::sliceHistogram(voxelData, channel, z);
    quorvel::smoothAndNormalise(line.histogram);
    line.threshold = quorvel::searchThreshold(line.histogram, lag, 3);
    return line.threshold;
  };
  quorvel::parallelFor(nslices, [&](int z) {
    // The first and last slice get no thresholds or classification, but their existing classes
    // still go through the fill and erosion passes.
    if (z >= 1 && z <= nslices - 2) {
      SliceThresholds& t = slices[z];
      t.G = threshold(1, z, lagGreen, greenThreshold, t.green);
      t.B = threshold(2, z, lagBlue, blueThreshold, t.blue);
      // The 0 is replaced only in the arguments and stays in t, because the serial loop below
      // needs it to log the fallback. The value 2 must agree in both places.
      quorvel::classifySlice(voxelData, z, t.G == 0 ? 2 : t.G, t.B == 0 ? 2 : t.B, maxG, maxB,
                             classMap);
    }
    quorvel::fillAndErodeSlice(classMap, z, 10);
  });

  std::vector<quorvel::HistogramLine> histogramLines;
  for (int z = 1; z <= nslices - 2; ++z) {
    SliceThresholds& t = slices[z];
    if (t.G == 0) {
      log << "dynamic thresholding for channel GREEN failed, setting threshold to 2." << endl;
      t.G = 2;
    }
    if (t.B == 0) {
      log << "dynamic thresholding for channel BLUE failed, setting threshold to 2." << endl;
      t.B = 2;
    }
    // Set here rather than in the workers, which would race on them; after the loop they hold the
    // values of slice nslices - 2.
    GREENTHRESHOLD = t.G;
    BLUETHRESHOLD = t.B;
    log << "slice=" << z << " GREENTHRESHOLD = " << t.G << "   BLUETHRESHOLD=" << t.B << endl;
    if (dynamic) {
      // A failed search is stored as threshold 0 in its row, although the slice was classified
      // with 2.
      histogramLines.push_back(t.green);
      histogramLines.push_back(t.blue);
    }
  }
  quorvel::appendHistogramLines(directory + "/" + "HistogramData" + ".txt", histogramLines);
}
