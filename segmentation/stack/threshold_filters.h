// Per-slice thresholds and voxel classes: the intensity histogram with its
// dynamic threshold search, the classification of a slice into background,
// green and blue, the in-place fill and erosion passes, and the histogram file.
#pragma once

#include <QString>
#include <array>
#include <vector>

#include "platform/volume.h"
#include "segmentation/surface_tesselation.h"

namespace quorvel {

using Histogram = std::array<int, 256>;

// Window of the dynamic search: int(3.0 / p + 0.5). A parameter that is not a
// positive finite number gives -1, with which the search fails; very small
// parameters are capped at a window no search can use.
int thresholdLag(double parameter);

// Histogram of a channel (1 green, 2 blue) over the interior voxels
// x = 1 .. nx - 2, y = 1 .. ny - 2 of slice z.
Histogram sliceHistogram(const Volume<VoxelRGB>& voxels, int channel, int z);

// 25 three-level smoothing passes (levels 1 .. 252), then scaling to a largest
// value of 255 (truncated; all zero when the histogram is).
void smoothAndNormalise(Histogram& h);

// The highest level i (250 down to lag + 1) with h[i - lag] - h[i] > minimumFall;
// 0 when there is none or the lag is negative.
int searchThreshold(const Histogram& h, int lag, int minimumFall);

// Appends "threshold h[1] .. h[255]" to the histogram file, writing its header
// first when the file does not exist. Existing lines are never touched;
// a file that cannot be opened is skipped silently.
void appendHistogramLine(const QString& path, int threshold, const Histogram& h);

// One row of the histogram file: a threshold and the histogram it came from.
struct HistogramLine {
  int threshold = 0;
  Histogram histogram{};
};
// The same for several rows in the given order, with one opening of the file;
// nothing happens for no rows.
void appendHistogramLines(const QString& path, const std::vector<HistogramLine>& lines);

// Largest green and blue intensity over the interior of slices 1 .. nz - 2.
void interiorMaxima(const Volume<VoxelRGB>& voxels, int& maxGreen, int& maxBlue);

// Classes of the interior voxels of slice z from thresholds G, B and the
// interior maxima (rows of the classification table, first match wins).
void classifySlice(const Volume<VoxelRGB>& voxels, int z, int G, int B, int maxGreen, int maxBlue,
                   Volume<short>& classes);

// One in-place fill pass (background or green with three blue in-plane
// neighbours turns blue, then background or blue with three green ones turns
// green) and one in-place erosion pass (green, then blue, with three
// background neighbours turns background), over every slice.
void fillPass(Volume<short>& classes);
void erosionPass(Volume<short>& classes);

// `passes` fill passes and then `passes` erosion passes over slice z alone.
// Since no pass looks across slices, doing this for every slice (in any
// order, or at once) gives the classes of the stack-wide passes in turn.
void fillAndErodeSlice(Volume<short>& classes, int z, int passes);

}  // namespace quorvel
