// Channel test, gap bridging, label sizes and the proximity band.
#include "segmentation/two_d/two_d_segmentation.h"

#include <QLabel>
#include <QPixmap>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace quorvel {

namespace {

// Any value other than the two named cases is read as blue, which is how index 2 of the loop in
// channelTest2D reaches the blue byte.
int channelByte(QRgb c, int channel) {
  switch (channel) {
    case kTwoDRed:
      return qRed(c);
    case kTwoDGreen:
      return qGreen(c);
    default:
      return qBlue(c);
  }
}

}  // namespace

void channelTest2D(const QImage& image, std::array<Volume<short>*, 3> masks, int plane) {
  const int w = image.width(), h = image.height();
  // The scan stays one pixel inside the image so that the 3 x 3 block never reads outside it. An
  // image under 3 pixels wide or high gives an empty loop.
  for (int x = 1; x <= w - 2; ++x)
    for (int y = 1; y <= h - 2; ++y) {
      const QRgb centre = image.pixel(x, y);
      for (int c = 0; c < 3; ++c) {
        Volume<short>* mask = masks[c];
        // A null mask skips its channel. Where the centre lacks the channel, the mask keeps the
        // value it had, so a mask that is reused is not cleared here.
        if (!mask || !mask->contains(x, y, plane) || channelByte(centre, c) == 0) continue;
        int count = 0;
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy)
            if (channelByte(image.pixel(x + dx, y + dy), c) != 0) ++count;
        // The centre counts itself, so three neighbours are enough. With only two the count is 3
        // and 0 is written, even over a 1 from an earlier run.
        mask->at(x, y, plane) = count >= 4 ? 1 : 0;
      }
    }
}

void bridgeGaps2D(Volume<short>& mask, int plane) {
  const int nx = mask.nx(), ny = mask.ny();
  if (plane < 0 || plane >= mask.nz()) return;
  // Hits are collected here and applied after the scan. Writing them straight into the mask would
  // let one bridged pixel support the next and make the result depend on scan order.
  std::vector<unsigned char> bridged(static_cast<size_t>(nx) * ny, 0);
  auto set = [&](int x, int y) { return mask.at(x, y, plane) > 0; };
  // Two pixels of margin are needed: a neighbour can lie at x - 1 = 1, and its own block then
  // reaches column 0.
  for (int x = 2; x <= nx - 3; ++x)
    for (int y = 2; y <= ny - 3; ++y) {
      if (!set(x, y)) continue;
      for (int xp = x - 1; xp <= x + 1; ++xp)
        for (int yp = y - 1; yp <= y + 1; ++yp) {
          // Only exact zeros are candidates, while set() asks for values above 0, so a negative
          // value is neither bridged nor counted.
          if (mask.at(xp, yp, plane) != 0) continue;
          int count = 0;
          for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
              if (set(xp + dx, yp + dy)) ++count;
          // The set pixel (x, y) is always in this block, so one more is enough. With only (4, 5)
          // and (6, 5) set, the gap (5, 5) counts 2 and is bridged, and so are (5, 4) and (5, 6).
          if (count >= 2) bridged[static_cast<size_t>(yp) * nx + xp] = 1;
        }
    }
  // Pixels bridged next to the frame are not applied: the round writes only
  // where it scans.
  for (int x = 2; x <= nx - 3; ++x)
    for (int y = 2; y <= ny - 3; ++y)
      if (bridged[static_cast<size_t>(y) * nx + x]) mask.at(x, y, plane) = 1;
}

void labelSizes2D(const Volume<int>& labels, int count, std::vector<int>& sizes,
                  std::vector<std::array<double, 3>>* centroids) {
  // A negative count gives empty results. Entry 0 exists when count is positive but stays 0, since
  // label 0 is skipped below.
  const size_t n = static_cast<size_t>(std::max(0, count));
  sizes.assign(n, 0);
  std::vector<std::array<double, 3>> sums(centroids ? n : 0, {0.0, 0.0, 0.0});
  for (int z = 0; z < labels.nz(); ++z)
    for (int y = 0; y < labels.ny(); ++y)
      for (int x = 0; x < labels.nx(); ++x) {
        const int l = labels.at(x, y, z);
        if (l <= 0 || l >= count) continue;
        ++sizes[l];
        if (centroids) {
          sums[l][0] += x;
          sums[l][1] += y;
          sums[l][2] += z;
        }
      }
  if (!centroids) return;
  for (size_t l = 0; l < n; ++l)
    if (sizes[l] > 0)
      for (double& s : sums[l]) s /= sizes[l];
  *centroids = std::move(sums);
}

void dropSmallLabels2D(Volume<int>& labels, std::vector<int>& sizes, int minimum) {
  // The labels to drop are flagged first, so one pass over the volume clears them all. Labels that
  // have no entry in sizes are left as they are.
  std::vector<unsigned char> dropped(sizes.size(), 0);
  for (size_t j = 0; j < sizes.size(); ++j)
    if (sizes[j] < minimum) {
      sizes[j] = 0;
      dropped[j] = 1;
    }
  int* v = labels.data();
  for (size_t i = 0; i < labels.size(); ++i)
    if (v[i] >= 0 && static_cast<size_t>(v[i]) < dropped.size() && dropped[v[i]]) v[i] = 0;
}

std::vector<unsigned char> proximityBand(const QImage& image, int w, int h, int distance) {
  // The window is cut to the image, and the cut width is also the row stride of the returned
  // flags.
  w = std::max(0, std::min(w, image.width()));
  h = std::max(0, std::min(h, image.height()));
  std::vector<unsigned char> band(static_cast<size_t>(w) * h, 0);
  // A negative distance must stop here, because its square would turn it into a positive limit.
  if (distance < 0 || band.empty()) return band;
  auto idx = [w](int x, int y) { return static_cast<size_t>(y) * w + x; };
  std::vector<unsigned char> lit(band.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) lit[idx(x, y)] = !isBlackPixel(image.pixel(x, y));

  // Per column, the vertical distance to the nearest lit pixel of that column.
  const int64_t far = std::numeric_limits<int32_t>::max();
  std::vector<int64_t> g(band.size(), far);
  for (int x = 0; x < w; ++x) {
    // Two sweeps give the nearest lit pixel above or below. In a column of five lit only at y = 3,
    // the downward sweep gives far, far, far, 0, 1 and the upward one lowers this to 3, 2, 1, 0,
    // 1.
    int64_t d = far;
    for (int y = 0; y < h; ++y) {
      d = lit[idx(x, y)] ? 0 : (d == far ? far : d + 1);
      g[idx(x, y)] = d;
    }
    d = far;
    for (int y = h - 1; y >= 0; --y) {
      d = lit[idx(x, y)] ? 0 : (d == far ? far : d + 1);
      g[idx(x, y)] = std::min(g[idx(x, y)], d);
    }
  }
  // A black pixel is in the band when some column within the distance holds
  // a lit pixel no farther than the distance: integer squares, no rounding.
  const int64_t limit = static_cast<int64_t>(distance) * distance;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (lit[idx(x, y)]) continue;
      const int lo = static_cast<int>(std::max<int64_t>(0, static_cast<int64_t>(x) - distance));
      const int hi = static_cast<int>(std::min<int64_t>(w - 1, static_cast<int64_t>(x) + distance));
      for (int xp = lo; xp <= hi; ++xp) {
        const int64_t gy = g[idx(xp, y)];
        // A column without a lit pixel must not take part: far is a marker, and with a huge
        // distance its square could still pass the limit.
        if (gy == far) continue;
        const int64_t dx = xp - x;
        // With distance 5, an offset of 3 columns and 4 rows gives 25 and is in the band, while 4
        // and 4 gives 32 and is not.
        if (dx * dx + gy * gy <= limit) {
          band[idx(x, y)] = 1;
          break;
        }
      }
    }
  return band;
}

void setPixelInside(QImage& image, int x, int y, QRgb colour) {
  if (image.valid(x, y)) image.setPixel(x, y, colour);
}

void showImageInLabel(QLabel* label, const QImage& image, int side) {
  if (!label) return;
  label->setPixmap(QPixmap::fromImage(image));
  label->resize(side, side);
  label->show();
}

void ensureTrueColour(QImage& image) {
  if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
      image.format() == QImage::Format_MonoLSB)
    image = image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace quorvel
