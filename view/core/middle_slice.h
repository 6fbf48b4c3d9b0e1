// The middle-slice image of the view: RGB bytes of one slice image over the
// size of another (the image chosen in the loader's dialog).
#pragma once

#include <vector>

class QImage;

namespace quorvel {

// xsize x ysize entries of three bytes, entry (k, j) at (k * ysize + j) * 3:
// the red, green and blue of pixel (k, j) of slice, or 0 where slice has no
// such pixel (a smaller image, or none at all). Empty for a size below 1.
std::vector<unsigned char> middleSliceBytes(const QImage& slice, int xsize, int ysize);

}  // namespace quorvel
