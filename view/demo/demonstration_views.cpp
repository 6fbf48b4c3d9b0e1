/*
 * Builds the geometry of a wire sphere and of a spiral of turning circles, and shows each in its
 * own widget. For the sphere, executeVA fills the static arrays through buildSphereVA, hands their
 * addresses to OpenGL and draws; displayVA and drawVA read the same arrays, so the build has to
 * come first. For the circles, a timer signal reaches animate, which advances elapsed and
 * repaints; paintEvent then passes elapsed to paintFrame, which asks animationCircles for that
 * moment's rectangles.
 */
#include "view/demo/demonstration_views.h"

#include <GL/glu.h>

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

#include "platform/log.h"

namespace quorvel {

namespace {

// The sphere's angles are taken with this value of pi, not the exact one.
const double kSpherePi = 3.1415265359;

void pushVertex(std::vector<float>& v, double x, double y, double z, double r, double g, double b) {
  for (double c : {x, y, z, r, g, b}) v.push_back(static_cast<float>(c));
}

void pushTriangle(std::vector<unsigned>& out, int a, int b, int c) {
  out.push_back(static_cast<unsigned>(a));
  out.push_back(static_cast<unsigned>(b));
  out.push_back(static_cast<unsigned>(c));
}

}  // namespace

SphereArrays buildSphereArrays(int stacks, int slices) {
  SphereArrays s;
  if (stacks < 3 || slices < 3) return s;
  const int rings = stacks - 2;
  // With 16 stacks and 16 slices there are 14 rings, 14 * 16 + 2 = 226 vertices and 226 * 6 = 1356
  // floats.
  s.vertices.reserve(static_cast<size_t>(slices * rings + 2) * 6);
  for (int i = 1; i <= rings; ++i) {
    const double y = 1.0 - 2.0 * i / (stacks - 1);
    const double r = std::sin(std::acos(y));
    for (int j = 0; j < slices; ++j) {
      const double angle = 2.0 * kSpherePi * j / slices;
      pushVertex(s.vertices, r * std::sin(angle), y, r * std::cos(angle),
                 static_cast<double>(i) / stacks, 0.7, static_cast<double>(j) / slices);
    }
  }
  // The poles must follow the last ring in this order, because top and bottom below are computed
  // as the two indices after the ring vertices.
  pushVertex(s.vertices, 0, 1, 0, 1, 0.7, 1);
  pushVertex(s.vertices, 0, -1, 0, 1, 0.7, 1);

  // Rings count from 1, and j % slices joins the last column to the first: with 16 slices, at(2,
  // 16) is 16 * 1 + 0 = 16, the start of ring 2.
  auto at = [slices](int ring, int j) { return slices * (ring - 1) + j % slices; };
  const int top = slices * rings;
  const int bottom = top + 1;
  for (int i = 1; i < rings; ++i) {
    for (int j = 0; j < slices; ++j) {
      pushTriangle(s.indices, at(i, j), at(i + 1, j), at(i, j + 1));
      pushTriangle(s.indices, at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
    }
  }
  for (int j = 0; j < slices; ++j) {
    pushTriangle(s.indices, top, at(1, j), at(1, j + 1));
    // The ring corners are swapped against the top fan, so that both fans run counterclockwise
    // seen from outside, like the quads.
    pushTriangle(s.indices, bottom, at(rings, j + 1), at(rings, j));
  }
  return s;
}

std::vector<AnimationCircle> animationCircles(int elapsed) {
  std::vector<AnimationCircle> out;
  const double r = elapsed / 1000.0;
  double rotation = elapsed * 0.030;
  // At elapsed 1000 circle i would reach the angle 30 * (i + 2) and the factor (i + 1) / 30 that
  // circle i + 1 has at 0, so wrapping elapsed at 1000 lets each circle take over its successor's
  // place.
  for (int i = 0; i < 30; ++i) {
    rotation += 30.0;
    const double factor = (i + r) / 30.0;
    const double radius = 1.0 + 20.0 * factor;
    out.push_back({rotation, QRectF(120.0 * factor, -radius, 2.0 * radius, 2.0 * radius)});
  }
  return out;
}

}  // namespace quorvel

// ----- GLVAGraphics -----

std::vector<float> GLVAGraphics::vertexArray;
int GLVAGraphics::vertexCount = 0;
std::vector<unsigned> GLVAGraphics::indexArray;
int GLVAGraphics::indexCount = 0;
bool GLVAGraphics::drawPoints = false;
float GLVAGraphics::rotationY = 0.0f;

GLVAGraphics::GLVAGraphics(const QGLFormat& format, QWidget* parent) : QGLWidget(format, parent) {}

void GLVAGraphics::buildSphereVA(int stacks, int slices) {
  quorvel::SphereArrays s = quorvel::buildSphereArrays(stacks, slices);
  vertexArray.swap(s.vertices);
  indexArray.swap(s.indices);
  vertexCount = static_cast<int>(vertexArray.size() / 6);
  indexCount = static_cast<int>(indexArray.size());
}

void GLVAGraphics::executeVA() {
  quorvel::logStream() << "executeVA ..." << quorvel::endl;
  makeCurrent();
  buildSphereVA(16, 16);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  const GLsizei stride = 6 * sizeof(float);
  // OpenGL keeps these raw addresses, not copies: after another buildSphereVA the pointers have to
  // be set again before drawing.
  glVertexPointer(3, GL_FLOAT, stride, vertexArray.data());
  glColorPointer(3, GL_FLOAT, stride, vertexArray.data() + 3);
  glPointSize(2.0f);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  displayVA();
  updateGL();
}

void GLVAGraphics::displayVA() {
  glClear(GL_COLOR_BUFFER_BIT);
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -4.0f);
  glRotatef(rotationY, 0.0f, 1.0f, 0.0f);
  drawVA();
  glFlush();
}

void GLVAGraphics::drawVA() {
  if (drawPoints)
    glDrawArrays(GL_POINTS, 0, vertexCount);
  else if (indexCount > 0)
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, indexArray.data());
}

void GLVAGraphics::reshapeVA(int w, int h) {
  if (w == 0 || h == 0) return;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(40.0, static_cast<double>(w) / h, 0.5, 20.0);
  // The modelview matrix must be current again on return, since displayVA loads its identity and
  // transforms into whichever matrix is current.
  glMatrixMode(GL_MODELVIEW);
  glViewport(0, 0, w, h);
}

// ----- AnimationPainter -----

AnimationPainter::AnimationPainter() {
  QLinearGradient gradient(QPointF(50, -20), QPointF(80, 20));
  gradient.setColorAt(0.0, Qt::white);
  gradient.setColorAt(1.0, QColor(0xa6, 0xce, 0x39));
  background = QBrush(QColor(64, 32, 64));
  circleBrush = QBrush(gradient);
  textFont.setPixelSize(50);
  circlePen = QPen(Qt::black);
  circlePen.setWidth(1);
  textPen = QPen(Qt::white);
}

void AnimationPainter::paintFrame(QPainter* painter, QPaintEvent* event, int elapsed) {
  if (painter == nullptr || event == nullptr) return;
  painter->fillRect(event->rect(), background);
  // Moved before save, so the centre stays the origin after restore and the text is centred there,
  // upright.
  painter->translate(100, 100);
  painter->save();
  painter->setBrush(circleBrush);
  painter->setPen(circlePen);
  painter->rotate(elapsed * 0.030);
  // The painter's turns add up to c.rotation, so only the rectangle is needed here.
  for (const quorvel::AnimationCircle& c : quorvel::animationCircles(elapsed)) {
    painter->rotate(30.0);
    painter->drawEllipse(c.rect);
  }
  painter->restore();
  painter->setPen(textPen);
  painter->setFont(textFont);
  painter->drawText(QRect(-50, -50, 100, 100), Qt::AlignCenter, QStringLiteral("Qt"));
}

// ----- GLWidget -----

GLWidget::GLWidget(AnimationPainter* p, QWidget* parent)
    : QGLWidget(QGLFormat(QGL::SampleBuffers), parent), painter(p) {
  setFixedSize(200, 200);
}

void GLWidget::animate() {
  // Only a timer's signal carries an interval; any other caller is ignored.
  const QTimer* timer = qobject_cast<const QTimer*>(sender());
  if (timer == nullptr) return;
  // Wraps at one second: with a 50 ms timer, 950 is followed by 0.
  elapsed = (elapsed + timer->interval()) % 1000;
  repaint();
}

void GLWidget::paintEvent(QPaintEvent* event) {
  QPainter p;
  p.begin(this);
  if (painter != nullptr) painter->paintFrame(&p, event, elapsed);
  p.end();
}
