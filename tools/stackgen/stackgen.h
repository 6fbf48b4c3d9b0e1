// Synthetic two-photon z-stacks for tests, benchmarks and the example data
// set: two-channel (green, blue) slices of soft ellipsoidal cell-like blobs
// over faint noise. Many green cells have a blue cell pressed against them, so
// the segmented channels share interfaces. The same layout and seed always give
// the same bytes.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace quorvel {
namespace stackgen {

struct StackLayout {
  int width = 128;     // pixels per row
  int height = 128;    // rows per slice
  int slices = 10;     // number of slice images
  int blobCount = 12;  // green cells; about half get a blue partner, a few blue cells stand alone
  unsigned seed = 1;   // seeds the project's 15-bit generator
  int minRadius = 5;   // in-plane radius range of a cell, pixels
  int maxRadius = 12;
  double zRadiusFactor =
      0.35;        // z radius (slices) = in-plane radius * factor: slices lie far apart
  int peak = 200;  // intensity at the centre of the brightest cells
  int noise = 12;  // background noise amplitude, 0 .. noise - 1
};

// One cell: centre, in-plane and z radius, channel (1 green, 2 blue).
struct Blob {
  double x = 0, y = 0, z = 0;
  double r = 0, rz = 0;
  int channel = 1;
  double brightness = 1.0;  // 0.6 .. 1: fraction of the peak at the centre
};

// The cells of a layout, drawn from the generator seeded with layout.seed.
// Restarts the project's generator's sequence.
std::vector<Blob> makeBlobs(const StackLayout& layout);

// Slice z of a stack of these cells: an RGB32 image, red 0. The noise depends
// only on the seed and the position, so slices can be rendered in any order.
QImage renderSlice(const StackLayout& layout, const std::vector<Blob>& blobs, int z);

// The file name of slice z: stem + (100 + z) + ".png".
QString sliceFileName(const QString& stem, int z);

// Writes every slice as dir/stem<100+z>.png; false (with a line on standard
// error) when the directory cannot be made or a file cannot be written.
bool writeStack(const QString& dir, const QString& stem, const StackLayout& layout);

}  // namespace stackgen
}  // namespace quorvel
