#include "view/core/gl_graphics.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/log.h"
#include "view/core/gl_frame.h"
#include "view/core/gl_sink.h"

using quorvel::endl;
using quorvel::logStream;

int GLGraphics::zintnb = 0;

GLGraphics::GLGraphics(const QGLFormat& format, QWidget* parent, VoronoiGrid* grid_,
                       SurfaceTesselation* surfaceTesselation_)
    : QGLWidget(format, parent) {
  grid = grid_;
  surfaceTesselation = surfaceTesselation_;
}

GLGraphics::~GLGraphics() {
  // The lists live in this view's context; delete them there, not in
  // whichever context happens to be current.
  if (context() && context()->isValid()) {
    makeCurrent();
    deleteList(mainList);
    deleteList(stereoList);
    deleteList(secondList);
    deleteList(crosshairList);
  }
}

// ----- list handling -----

GLuint GLGraphics::compileList(const std::function<void(quorvel::GlSink&)>& draw) {
  makeCurrent();
  return quorvel::compileDisplayList(draw);
}

void GLGraphics::replaceList(quorvel::ListId& field, GLuint id) {
  makeCurrent();
  if (field != 0 && field != id) glDeleteLists(field, 1);
  field = id;
}

void GLGraphics::deleteList(quorvel::ListId& field) {
  if (field == 0) return;
  makeCurrent();
  glDeleteLists(field, 1);
  field = 0;
}

void GLGraphics::repaintView() {
  makeCurrent();
  paintGL();
  updateGL();
}

void GLGraphics::showInMainList(GLuint id) {
  makeCurrent();
  replaceList(mainList, id);
  repaintView();
}

// ----- frame -----

void GLGraphics::initializeGL() {
  logStream() << "initialize has been called." << endl;
  // The toolkit initialises this context again for every screenshot and at
  // the paint after it: lists the view holds stay, so a sweep of many frames
  // keeps at most one of each.
  if (!skipInitialLists) {
    makeCurrent();
    if (mainList == 0 || !glIsList(mainList))
      mainList = drawtesselation_voronoi_fillsurface(viewIndex);
    if (secondList == 0 || !glIsList(secondList)) secondList = drawtesselation_voronoiDL(viewIndex);
  }
}

void GLGraphics::resizeGL(int w, int h) { quorvel::setViewFrustum(w, h); }

void GLGraphics::paintGL() {
  // Commands paint from outside the toolkit's paint: the lists must replay in
  // this view's context.
  makeCurrent();
  setupLighting();
  if (blending) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(0.0, 0.0, quorvel::cameraDepth(zint));
  glScaled(zoom, zoom, zoom);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPushMatrix();

  const GLfloat lightPosition[4] = {-0.5f, 0.5f, 1.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);

  const std::array<quorvel::ClipPlane, 3> planes = quorvel::clipPlanes(*this);
  const GLenum ids[3] = {GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2};
  if (clipPlaneFix) {
    for (int i = 0; i < 3; ++i) {
      if (!planes[i].on) continue;
      glClipPlane(ids[i], planes[i].equation.data());
      glEnable(ids[i]);
    }
  }
  for (int i = 0; i < 3; ++i)
    if (!planes[i].on) glDisable(ids[i]);

  glRotated(rotX, 1.0, 0.0, 0.0);
  glRotated(rotY, 0.0, 1.0, 0.0);
  glRotated(rotZ, 0.0, 0.0, 1.0);
  glTranslated(panX, 0.0, 0.0);

  if (!clipPlaneFix) {
    for (int i = 0; i < 3; ++i) {
      if (!planes[i].on) continue;
      glClipPlane(ids[i], planes[i].equation.data());
      glEnable(ids[i]);
    }
  }

  glDisable(GL_LIGHTING);
  if (secondList != 0) glCallList(secondList);
  glDisable(GL_LIGHTING);
  if (mainList != 0) glCallList(mainList);
  if (selectionToolOn && crosshairList != 0) glCallList(crosshairList);

  glPopMatrix();
}

// ----- mouse, wheel, keys -----

namespace {
quorvel::MouseButtons buttonsOf(Qt::MouseButtons b) {
  quorvel::MouseButtons out;
  out.left = b & Qt::LeftButton;
  out.right = b & Qt::RightButton;
  out.middle = b & Qt::MiddleButton;
  return out;
}
}  // namespace

void GLGraphics::mousePressEvent(QMouseEvent* event) { lastMousePos = event->pos(); }

void GLGraphics::mouseMoveEvent(QMouseEvent* event) {
  const quorvel::MouseMoveOutcome out = quorvel::applyMouseMove(
      *this, event->x(), event->y(), width(), height(), buttonsOf(event->buttons()));
  if (out.repaint) {
    makeCurrent();
    updateGL();
  }
  if (out.moveCrosshair) drawtesselation_voronoi(0);
}

void GLGraphics::mouseDoubleClickEvent(QMouseEvent* event) {
  quorvel::applyDoubleClick(*this, buttonsOf(event->buttons()), logStream());
}

void GLGraphics::wheelEvent(QWheelEvent* event) {
  const QPoint angle = event->angleDelta();
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  // The element view of the data-graph window has no segmentation data: the
  // wheel must not blank its picture for a time course it cannot draw.
  if (surfaceTesselation != nullptr) {
    deleteList(mainList);
    deleteList(secondList);
  }
  logStream() << "wheelevent ..." << endl;
  quorvel::applyWheelStep(*this, delta);
  if (surfaceTesselation != nullptr) showTimeCourse(zint);
}

void GLGraphics::keyPressEvent(QKeyEvent* event) {
  quorvel::ViewKey key = quorvel::ViewKey::Other;
  if (event->key() == Qt::Key_X)
    key = quorvel::ViewKey::X;
  else if (event->key() == Qt::Key_Z)
    key = quorvel::ViewKey::Z;
  quorvel::applyKey(*this, key, logStream());
}
