// The view's commands: each makes the view's context current, rebuilds one or
// two lists (deleting the lists they replace) and repaints.
#include <QFile>
#include <QImage>
#include <QPixmap>

#include "platform/log.h"
#include "view/core/gl_graphics.h"
#include "view/segmentation/segmentation_views.h"

#if __has_include(<GL/glu.h>)
#include <GL/glu.h>
#endif

using quorvel::endl;
using quorvel::logStream;

// Turns requests from the main window into new pictures. Commands with one picture pass a
// builder's id to showInMainList; those with several fill the list fields through replaceList and
// repaint once all are in place. Whatever a builder reads, such as tesselationCentre or zintnb,
// has to be set before it runs. The stereo commands fill stereoList and secondList and call
// drawStereoPair, which sets up its own projection for each eye.
void GLGraphics::updateSurfaceAndTracks(int track) {
  makeCurrent();
  tesselationCentre = quorvel::tesselationCentreOf(surfaceTesselation);
  if (showSurface) replaceList(mainList, drawtesselation(track));
  if (showTracks) replaceList(secondList, drawCellTracks(track));
  repaintView();
}

void GLGraphics::showTimeCourse(int z) { showInMainList(drawTimeCourse(z)); }

void GLGraphics::showCornerOrderingTest() { showInMainList(drawCornerOrderingTest()); }

// The neighbour must be stored before the rebuild, because drawtesselation_voronoiDL reads zintnb
// while compiling. The site stays at the current zint.
void GLGraphics::sweepslot(int value) {
  zintnb = value;
  drawtesselation_voronoi(zint);
}

void GLGraphics::drawVoronoi() { showInMainList(drawVoronoiAndTetra(-1)); }

void GLGraphics::showSurfaceDebug() { showInMainList(drawSurfaceDebug(viewIndex)); }

void GLGraphics::showMicroscopyData() { showInMainList(drawMicroscopyDataDL(viewIndex)); }

void GLGraphics::showVoronoiSurfaceFV(int z) { showInMainList(drawVoronoiSurfaceFV(z)); }

void GLGraphics::showVoronoiGridOld(int a) { showInMainList(drawVoronoiGridOld(a)); }

// The edge list with angles goes to stereoList, which drawStereoPair draws in red, and the plain
// edge list to secondList, drawn in blue.
void GLGraphics::drawRG(int a) {
  makeCurrent();
  logStream() << " in drawRG ..." << endl;
  replaceList(stereoList, drawEdgeListAngles(a));
  replaceList(secondList, drawEdgeList(a));
  drawStereoPair();
  updateGL();
}

void GLGraphics::drawVoronoiStereo() {
  makeCurrent();
  replaceList(stereoList, drawVoronoiexe(0));
  replaceList(secondList, drawVoronoiexeAll(0));
  drawStereoPair();
  updateGL();
}

void GLGraphics::redraw1() { repaintView(); }
void GLGraphics::redraw2() { repaintView(); }
void GLGraphics::redraw3() { repaintView(); }

void GLGraphics::toggleCenterOnly() {
  centeronly = !centeronly;
  logStream() << (centeronly ? "centeronly set to true!" : "centeronly set to false!") << endl;
}

void GLGraphics::saveImage(QString base, int frame) {
  logStream() << "saving image." << endl;
  const QString name = quorvel::screenshotFileName(base, frame);
  makeCurrent();
  // Rendered into a pixmap of the view's size: the toolkit initialises the
  // context for it (initializeGL, resizeGL) and paints off screen.
  QImage image = renderPixmap().toImage();
  // Without a usable pixmap the frame is painted into the widget's own buffer and read back from
  // there.
  if (image.isNull()) {
    paintGL();
    image = grabFrameBuffer();
  }
  // The null test comes first so that save runs on a real image only; both failures end in the
  // same log line.
  if (image.isNull() || !image.save(name, "PNG"))
    logStream() << "could not save image " << name.toLocal8Bit().constData() << endl;
}

void GLGraphics::drawStereoPair() {
  makeCurrent();
  // Quad-buffer stereo is rarely granted; without it both eyes go to the
  // ordinary back buffer, cleared once, the blue eye over the red one.
  const bool stereo = format().stereo();
  const std::array<quorvel::StereoEye, 2> eyes = quorvel::stereoEyes(zoom);
  const GLenum buffers[2] = {GLenum(stereo ? GL_BACK_RIGHT : GL_BACK),
                             GLenum(stereo ? GL_BACK_LEFT : GL_BACK)};
  const quorvel::ListId lists[2] = {stereoList, secondList};

  // The pair must not leave its projection behind for the ordinary frame.
  glMatrixMode(GL_PROJECTION);
  // Each matrix stack is pushed in its own mode and popped in the same mode at the end, so the two
  // glPopMatrix calls must keep their glMatrixMode.
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  for (int i = 0; i < 2; ++i) {
    const quorvel::StereoEye& e = eyes[i];
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(e.left, e.right, e.bottom, e.top, 0.1, 10000.0);
    glDrawBuffer(buffers[i]);
    // With stereo each eye has its own colour buffer to clear. Without it, clearing again at i = 1
    // would wipe out the red eye just drawn.
    if (stereo || i == 0) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The target lies one unit ahead of the eye in z with the same x and y, so both eyes look
    // along parallel axes.
    gluLookAt(e.eye.x, e.eye.y, e.eye.z, e.eye.x, e.eye.y, e.eye.z + 1.0, 0.0, 1.0, 0.0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // GL multiplies on the right, so vertices are turned about z first, then y, then x.
    glRotated(rotX, 1.0, 0.0, 0.0);
    glRotated(rotY, 0.0, 1.0, 0.0);
    glRotated(rotZ, 0.0, 0.0, 1.0);
    // The red eye has alpha 100/255, about 0.39; glColor3d sets alpha to 1, so blue is opaque.
    if (i == 0)
      glColor4ub(255, 0, 0, 100);
    else
      glColor3d(0.0, 0.0, 1.0);
    if (lists[i] != 0) glCallList(lists[i]);
  }
  // The loop may have left one eye's buffer selected; ordinary frames draw to GL_BACK.
  glDrawBuffer(GL_BACK);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void GLGraphics::writeMyFile() {
  QFile file(QStringLiteral("MyFile"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    logStream() << "could not create file MyFile" << endl;
  makeCurrent();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  file.close();
}

// ----- commands of the grid views -----

void GLGraphics::drawtesselation_voronoi(int z) {
  makeCurrent();
  logStream() << "drawtesselation_voronoi ..." << endl;
  if (!FillSurface) {
    logStream() << "- FillSurface=" << 0 << endl;
    replaceList(mainList, drawtesselation_voronoiDL(z));
  } else {
    logStream() << "+ FillSurface=" << 1 << endl;
    replaceList(mainList, drawtesselation_voronoi_fillsurface(z));
    replaceList(secondList, drawtesselation_voronoiDL(z));
  }
  if (selectionToolOn) replaceList(crosshairList, drawSelectionTool(crosshairPos));
  repaintView();
}

void GLGraphics::showElementGrid(int element, bool surfaceView) {
  makeCurrent();
  if (noListsYet) {
    noListsYet = false;
  } else {
    // Only mainList is refilled below, so the other two must go here or their old pictures would
    // be replayed with the new one. The first call just lowers noListsYet.
    deleteList(mainList);
    deleteList(secondList);
    deleteList(crosshairList);
  }
  if (!surfaceView) {
    replaceList(mainList, drawWireGrids(element));
    logStream() << "drawing ..." << endl;
  } else {
    replaceList(mainList, XdrawVoronoisurfexe(element));
  }
  repaintView();
}

void GLGraphics::changeplane(int plane) { showInMainList(drawPlaneSection(plane)); }

void GLGraphics::drawtetragrid(int z, int t) {
  makeCurrent();
  logStream() << "called drawtetragrid ..." << endl;
  replaceList(mainList, drawtetragridDL(z, t));
  repaintView();
}
