/*
 * Copies the part of a slice image that fits the requested size into a zero-filled byte array, so
 * whatever the image does not cover stays black.
 */
#include "view/core/middle_slice.h"

#include <QColor>
#include <QImage>

namespace quorvel {

std::vector<unsigned char> middleSliceBytes(const QImage& slice, int xsize, int ysize) {
  if (xsize < 1 || ysize < 1) return {};
  std::vector<unsigned char> bytes(static_cast<std::size_t>(xsize) * ysize * 3, 0);
  const int w = std::min(xsize, slice.width());
  const int h = std::min(ysize, slice.height());
  for (int k = 0; k < w; ++k)
    for (int j = 0; j < h; ++j) {
      const QRgb p = slice.pixel(k, j);
      // Columns are contiguous: with ysize 4, pixel (2, 1) starts at byte (2 * 4 + 1) * 3 = 27.
      unsigned char* out = &bytes[(static_cast<std::size_t>(k) * ysize + j) * 3];
      out[0] = static_cast<unsigned char>(qRed(p));
      out[1] = static_cast<unsigned char>(qGreen(p));
      out[2] = static_cast<unsigned char>(qBlue(p));
    }
  return bytes;
}

}  // namespace quorvel
