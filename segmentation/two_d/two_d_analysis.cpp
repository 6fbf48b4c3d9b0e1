// Two-dimensional analyses of one field of view: the channel segmentation of
// a blue and a green image and the proximity counts of the green objects
// around the blue ones.
#include <QDir>
#include <QPixmap>
#include <string>

#include "platform/log.h"
#include "platform/prompts.h"
#include "platform/random15.h"
#include "segmentation/surface_tesselation.h"
#include "segmentation/two_d/two_d_segmentation.h"

using quorvel::endl;
using quorvel::logStream;

namespace {

constexpr int kClusterColourCount = 5000;
constexpr int kProximityDistance = 25;

// Labels the mask's 1s and copies them, without the work volume's border,
// into labels; returns the label count.
int labelMask(SurfaceTesselation& st, quorvel::Volume<short>& mask, quorvel::Volume<int>& labels) {
  // The labelling leaves its result in the shared labelVolume and labelCount, which the next call
  // overwrites, so both must be taken over before another mask is labelled. The volume has a
  // one-cell border: mask pixel (0, 0) of plane 0 is found at (1, 1, 1).
  st.concomp3D_IL7(&mask, 1);
  for (int p = 0; p < labels.nz(); ++p)
    for (int y = 0; y < labels.ny(); ++y)
      for (int x = 0; x < labels.nx(); ++x)
        labels.at(x, y, p) = st.labelVolume.contains(x + 1, y + 1, p + 1)
                                 ? st.labelVolume.at(x + 1, y + 1, p + 1)
                                 : 0;
  return st.labelCount;
}

}  // namespace

// Segments one image into red, green and blue masks, labels each, measures the labels and drops
// the small ones. It overwrites the object's stack geometry with that of the image and a depth of
// 3, so a loaded stack of another size no longer matches and applyThreshold refuses it.
void SurfaceTesselation::segmentImageChannels2D(const QImage& image) {
  std::ostream& log = logStream();
  xsize = image.width();
  ysize = image.height();
  xrange = xsize;
  yrange = ysize;
  nslices = 3;
  maskDepth = 3;
  for (quorvel::Volume<short>* m : {&redMask, &greenMask, &blueMask})
    m->reset(xsize, ysize, maskDepth, 0);
  for (quorvel::Volume<int>* l : {&redLabels, &greenLabels, &blueLabels})
    l->reset(xsize, ysize, maskDepth, 0);

  quorvel::channelTest2D(image, {&redMask, &greenMask, &blueMask}, maskPlane);
  // Each call treats all three masks, so together these give every mask three rounds of bridging.
  // Removing one would take a round from all of them.
  reconnectSegmentation(&redMask);
  reconnectSegmentation(&greenMask);
  reconnectSegmentation(&blueMask);

  const std::string rule(54, '=');
  // Labelling must follow the bridging, or pieces that a bridge joins would get separate labels.
  redLabelCount = labelMask(*this, redMask, redLabels);
  log << "LABEL after red cc = " << redLabelCount << endl << rule << endl;
  greenLabelCount = labelMask(*this, greenMask, greenLabels);
  log << "LABEL after 2 = " << greenLabelCount << endl << rule << endl;
  blueLabelCount = labelMask(*this, blueMask, blueLabels);
  log << "LABEL after blue = " << blueLabelCount << endl << rule << endl;

  quorvel::labelSizes2D(redLabels, redLabelCount, redComponentSizes2D, nullptr);
  // Only green needs centroids: computeVoronoiProximityRegion uses them to place each green object
  // inside or outside the band.
  quorvel::labelSizes2D(greenLabels, greenLabelCount, greenComponentSizes2D, &greenCentroids2D);
  quorvel::labelSizes2D(blueLabels, blueLabelCount, blueComponentSizes2D, nullptr);

  // Sizes have to be known before labels can be dropped. The label counts are not passed on, so
  // they still include the dropped labels.
  quorvel::dropSmallLabels2D(redLabels, redComponentSizes2D, minComponentSize);
  quorvel::dropSmallLabels2D(greenLabels, greenComponentSizes2D, minComponentSize);
  quorvel::dropSmallLabels2D(blueLabels, blueComponentSizes2D, minComponentSize);
}

// The argument is not used: every call bridges all three masks once.
void SurfaceTesselation::reconnectSegmentation(quorvel::Volume<short>*) {
  // Plane 1 is the middle of the three planes and the one whose blue labels are read back for
  // display.
  maskPlane = 1;
  for (quorvel::Volume<short>* m : {&redMask, &greenMask, &blueMask})
    quorvel::bridgeGaps2D(*m, maskPlane);
}

// Asks for a blue and a green image, joins them into one picture, segments it, and measures how
// the green objects lie around the blue ones. Cancelling either dialog or choosing an unreadable
// image returns before any field of the object changes.
void SurfaceTesselation::controlLowImageQualitySegmentation() {
  std::ostream& log = logStream();
  std::vector<std::array<int, 3>> colours(kClusterColourCount);
  // Dividing by 32767.0 scales a 15-bit draw to 0 to 255.
  for (auto& c : colours)
    for (int& v : c) v = static_cast<int>(quorvel::random15() / 32767.0 * 255.0);

  const QString bluePath = quorvel::prompts().openFileName(this, tr("Load blue channel"),
                                                           QDir::currentPath(), QString());
  if (bluePath.isEmpty()) return;
  const QImage blue(bluePath);
  const QString greenPath = quorvel::prompts().openFileName(this, tr("Load green channel"),
                                                            QDir::currentPath(), QString());
  if (greenPath.isEmpty()) return;
  const QImage green(greenPath);
  // An unreadable channel would wipe the loaded data set for nothing.
  for (const auto& chosen : {std::make_pair(&blue, bluePath), std::make_pair(&green, greenPath)})
    if (chosen.first->isNull()) {
      quorvel::prompts().information(this, tr("Opening image failed."),
                                     tr("Cannot load %1.").arg(chosen.second));
      return;
    }

  xsize = blue.width();
  ysize = blue.height();
  log << "xsize = " << xsize << endl << "ysize = " << ysize << endl;
  // The composite takes the blue image's size; a smaller green image adds no
  // green outside itself.
  QImage composite(xsize, ysize, QImage::Format_ARGB32);
  for (int y = 0; y < ysize; ++y)
    for (int x = 0; x < xsize; ++x) {
      // The green image may be smaller than the blue one, so its pixels are checked; the loops
      // themselves stay within the blue image.
      const int g = green.valid(x, y) ? qGreen(green.pixel(x, y)) : 0;
      composite.setPixel(x, y, qRgba(0, g, qBlue(blue.pixel(x, y)), 255));
    }
  segmentImageChannels2D(composite);

  QImage labelImage(xsize, ysize, QImage::Format_RGB16);
  for (int y = 0; y < ysize; ++y)
    for (int x = 0; x < xsize; ++x) {
      // Label 0 is background and is painted black, which the proximity analysis takes as the area
      // away from the blue objects.
      const int l = blueLabels.contains(x, y, 1) ? blueLabels.at(x, y, 1) : 0;
      // The table has 5000 colours; later labels reuse them in turn.
      const auto& c = colours[static_cast<size_t>(l) % colours.size()];
      labelImage.setPixel(x, y, l >= 1 ? qRgb(c[0], c[1], c[2]) : qRgb(0, 0, 0));
    }
  quorvel::showImageInLabel(imageLabel, labelImage, 550);
  // Saved before the analysis, which paints the band and its marks into this same image.
  labelImage.save("testfile.png");
  computeVoronoiProximityRegion(&labelImage, kProximityDistance);
}

// Expects blue objects in colour on black in img, and the green sizes and centroids left by
// segmentImageChannels2D. It paints the band into img, classes each green object by the pixel
// under its centroid, and logs the object densities inside and outside.
void SurfaceTesselation::computeVoronoiProximityRegion(QImage* img, int ProximityDistance) {
  if (!img) return;
  std::ostream& log = logStream();
  quorvel::ensureTrueColour(*img);
  // Limits all scans to the area shared by the image and the current geometry; band is indexed
  // with this w, not with the image's own width.
  const int w = std::max(0, std::min(xsize, img->width()));
  const int h = std::max(0, std::min(ysize, img->height()));
  int collected = 0;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      if (!quorvel::isBlackPixel(img->pixel(x, y))) ++collected;
  log << "numpixels = " << collected << endl << "counter = " << collected << endl;

  // Computed from the unpainted image, so that band pixels cannot themselves count as objects.
  const std::vector<unsigned char> band = quorvel::proximityBand(*img, w, h, ProximityDistance);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (band[static_cast<size_t>(y) * w + x]) img->setPixel(x, y, qRgb(0, 0, 255));

  int numTCM = 0, proximal = 0, distal = 0;
  for (size_t m = 0; m < greenComponentSizes2D.size(); ++m) {
    if (greenComponentSizes2D[m] <= 0 || m >= greenCentroids2D.size()) continue;
    // Counted before the position is judged, so NumTCM can exceed proximal plus distal.
    ++numTCM;
    // Truncation picks the pixel containing the centroid: 12.9 becomes 12.
    const int cx = static_cast<int>(greenCentroids2D[m][0]);
    const int cy = static_cast<int>(greenCentroids2D[m][1]);
    if (!img->valid(cx, cy)) continue;
    const QRgb c = img->pixel(cx, cy);
    // Proximal means painted by the band and not marked since: a label colour
    // of the 16-bit image reads back with blue 255 too.
    const bool inBand =
        cx < w && cy < h && band[static_cast<size_t>(cy) * w + cx] && c == qRgb(0, 0, 255);
    // A centroid on a blue object's own colour or on an earlier red mark falls in neither group
    // and gets no mark.
    if (inBand)
      ++proximal;
    else if (quorvel::isBlackPixel(c))
      ++distal;
    else
      continue;
    // The mark is a plus of five pixels. It can cover a later object's centroid, so the result
    // depends on label order when centroids lie close together.
    for (const auto& d : {std::make_pair(0, 0), std::make_pair(-1, 0), std::make_pair(1, 0),
                          std::make_pair(0, -1), std::make_pair(0, 1)})
      quorvel::setPixelInside(*img, cx + d.first, cy + d.second, qRgb(255, 0, 0));
  }
  img->save("imageVoronoi.png");
  quorvel::showImageInLabel(imageLabel, *img, 550);

  int proximityArea = 0, distalArea = 0;
  // Everything not black is proximity area: the blue objects, the band and also the red marks, so
  // a mark on black ground moves its pixels out of the distal area.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ++(quorvel::isBlackPixel(img->pixel(x, y)) ? distalArea : proximityArea);
  // The division is in floating point, so an empty area gives infinity or NaN in the log instead
  // of stopping the program. With 10 objects on 2500 pixels and 15 on 7500, the densities are
  // 0.004 and 0.002 and their ratio is 2.
  const double density1 = static_cast<double>(proximal) / proximityArea;
  const double density2 = static_cast<double>(distal) / distalArea;
  const std::string rule(64, '=');
  log << rule << endl
      << "Results:" << endl
      << "NumTCM = " << numTCM << endl
      << "NumTCMproxim = " << proximal << endl
      << "NumTCMdistal = " << distal << endl
      << "Density 1: NumTCMproxim / ProximityArea = " << density1 << endl
      << "Density 2: NumTCMdistal / DistalArea = " << density2 << endl
      << "Ratio Density 1 / 2 = " << density1 / density2 << endl
      << rule << endl;
}

// Each row of kcoords needs room for three ints: x and y are read, and the third receives 1 if
// img0 has blue at that point, else 0. Null rows are skipped, and img0 is painted over.
void SurfaceTesselation::analyzeProximity(QImage* img0, QImage* img1, int k, int** kcoords) {
  if (!img0 || !img1 || (k > 0 && !kcoords)) return;
  quorvel::ensureTrueColour(*img0);
  for (int i = 0; i < k; ++i) {
    int* p = kcoords[i];
    if (!p) continue;
    // Must be read before the overlay below, which sets blue to 0 wherever img1 has red. A point
    // outside the image gets 0.
    p[2] = img0->valid(p[0], p[1]) && qBlue(img0->pixel(p[0], p[1])) != 0 ? 1 : 0;
  }
  for (int y = 0; y < ysize; ++y)
    for (int x = 0; x < xsize; ++x)
      if (img1->valid(x, y) && qRed(img1->pixel(x, y)) != 0)
        quorvel::setPixelInside(*img0, x, y, qRgb(155, 0, 0));
  // Drawn last so that the 3 by 3 squares in full red stand out over the darker red overlay.
  // Squares at the edge may reach outside the image, hence setPixelInside.
  for (int i = 0; i < k; ++i) {
    if (!kcoords[i]) continue;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        quorvel::setPixelInside(*img0, kcoords[i][0] + dx, kcoords[i][1] + dy, qRgb(255, 0, 0));
  }
  img0->save("ResultImg.png");
  quorvel::showImageInLabel(imageLabel, *img0, 550);
}

// Density images are not computed.
void SurfaceTesselation::computeDensity(QImage*, QImage*) {}
