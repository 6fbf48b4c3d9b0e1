// segmentation/two_d: the analyses of single images and image series (channel test, gap
// bridging, proximity band, overlap removal, the red series). Uses platform/ and the object.
//
// Computation of the two-dimensional analyses over plain images and masks:
// the 3 x 3 channel test, the gap bridging, the per-label sizes and the
// proximity band. The masks are xsize x ysize x planes volumes of which only
// one plane carries the image.
#pragma once

#include <QImage>
#include <array>
#include <vector>

#include "platform/volume.h"

class QLabel;

namespace quorvel {

// Channels of a 2-D segmentation, in the order the masks are kept.
enum TwoDChannel { kTwoDRed = 0, kTwoDGreen = 1, kTwoDBlue = 2 };

// Channel test: for every interior pixel (1 <= x <= w - 2, 1 <= y <= h - 2)
// whose byte of a channel is non-zero, the channel's mask at (x, y, plane)
// becomes 1 when at least 4 pixels of the 3 x 3 block carry the channel.
// masks[c] must already span the image on that plane.
void channelTest2D(const QImage& image, std::array<Volume<short>*, 3> masks, int plane);

// One bridging round on a mask: a zero pixel next to a set pixel is set when
// its own 3 x 3 block holds at least two set pixels. Only pixels with
// 2 <= x <= nx - 3 and 2 <= y <= ny - 3 are set; pixels bridged in the round
// do not take part in its counts.
void bridgeGaps2D(Volume<short>& mask, int plane);

// sizes[L] = number of elements of label L (1 .. count - 1); labels outside
// that range are not counted. When centroids is given, it receives the mean x, y
// and z of each label with a size above 0 (others stay 0).
void labelSizes2D(const Volume<int>& labels, int count, std::vector<int>& sizes,
                  std::vector<std::array<double, 3>>* centroids);

// Every label below minimum in size gets size 0 and its elements label 0.
void dropSmallLabels2D(Volume<int>& labels, std::vector<int>& sizes, int minimum);

// True for a pixel whose red, green and blue bytes are all 0.
inline bool isBlackPixel(QRgb c) { return qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0; }

// Band of the proximity analysis over a w x h window of the image: every
// black pixel whose Euclidean distance to a non-black pixel is at most
// distance. The result holds w * h flags, x fastest. Exact: the same band as
// testing each black pixel against every non-black one.
std::vector<unsigned char> proximityBand(const QImage& image, int w, int h, int distance);

// Sets (x, y) to the colour when it lies inside the image.
void setPixelInside(QImage& image, int x, int y, QRgb colour);

// Puts the image into the label, resizes it to side x side and shows it.
void showImageInLabel(QLabel* label, const QImage& image, int side);

// Painting needs colours, not palette indices: converts indexed images.
void ensureTrueColour(QImage& image);

// File name, in the working directory, of slice j (from 0) of the red image
// series that loadRedImageSeries reads.
QString redSeriesFileName(int slice);

}  // namespace quorvel
