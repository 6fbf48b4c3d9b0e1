// The view's middle-slice loader and its screenshot sweeps.
#include <QDir>
#include <QImage>

#include "platform/log.h"
#include "platform/prompts.h"
#include "view/core/gl_graphics.h"
#include "view/core/middle_slice.h"

using quorvel::endl;
using quorvel::logStream;

// Fills middleSlice from a slice image and runs the scripted screenshot series. Each sweep step
// changes a view field, saves an image through saveImage, then rebuilds, shows and deletes the two
// surface lists. The sweep works on the view's own zint, rotX, rotZ and transparency and does not
// restore them, so later frames start from its final values. timeSweep resets transparency before
// the sweep and the crosshair position after it.
void GLGraphics::loadImageMiddleSlice() {
  const QString fileName = quorvel::prompts().openFileName(
      this, QStringLiteral("Open Image (middle slice) "), QDir::currentPath(), QString());
  if (fileName.isEmpty()) return;
  const QImage chosen(fileName);
  if (chosen.isNull()) {
    quorvel::prompts().information(this, QStringLiteral("Opening image failed."),
                                   QStringLiteral("Cannot load %1.").arg(fileName));
    return;
  }
  // Reached only with a loaded image; a cancelled or failed choice returns earlier and keeps the
  // old size and slice.
  xsize = chosen.width();
  ysize = chosen.height();
  logStream() << "xsize=" << xsize << endl;
  logStream() << "ysize=" << ysize << endl;
  const int slice = 0;
  logStream() << "slice # " << slice << endl;
  const QString name = QStringLiteral("A_red") + QString::number(slice + 10) + ".png";
  logStream() << "loading file : " << name.toLocal8Bit().constData() << endl;
  const QImage image(name);
  if (image.isNull()) logStream() << "Error! File could not be read!" << endl;
  // The chosen image gives the size; pixels the slice image lacks stay 0.
  middleSlice = quorvel::middleSliceBytes(image, xsize, ysize);
}

void GLGraphics::sweepScreenshots() {
  const QString base = QStringLiteral("Vemblor_large");
  logStream() << "starting sweep screenshots and saving." << endl;
  // One frame's pictures are built, shown and deleted again; from the first
  // frame on, the screenshot's own initialisation builds them as well.
  auto showFrame = [this]() {
    makeCurrent();
    replaceList(mainList, drawtesselation_voronoi_fillsurface(viewIndex));
    replaceList(secondList, drawtesselation_voronoiDL(viewIndex));
    paintGL();
    updateGL();
    deleteList(mainList);
    deleteList(secondList);
    skipInitialLists = false;
  };
  constexpr int kDepthFrames = 80, kTurnXFrames = 200, kTurnZFrames = 140;
  constexpr double kStep = 180 * 0.01;  // degrees per frame
  int frame = 0;
  // zint runs from -40 to 39, giving frames 0 to 79, and is left at 40.
  for (zint = -kDepthFrames / 2; zint < kDepthFrames / 2;) {
    logStream() << zint << endl;
    saveImage(base, frame++);
    showFrame();
    ++zint;
  }
  for (int k = 0; k < kTurnXFrames; ++k) {
    // 200 steps of 1.8 degrees make 360, so rotX ends at its starting orientation; the 140 steps
    // about z below make 252.
    rotX += kStep;
    saveImage(base, frame++);
    showFrame();
  }
  for (int k = 0; k < kTurnZFrames; ++k) {
    rotZ += kStep;
    saveImage(base, frame++);
    // Rises from 0 to 139/250, about 0.56; showFrame must follow, since the filled surface takes
    // the value when it is built.
    transparency = k / 250.0;
    showFrame();
  }
}

void GLGraphics::timeSweep() {
  logStream() << "starting sweep." << endl;
  logStream() << "Now drawing and saving timesweep ..." << endl;
  transparency = 0;
  makeCurrent();
  updateGL();
  sweepScreenshots();
  crosshairPos = quorvel::Point3d{0, 0, 0};
}
