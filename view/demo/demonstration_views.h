// view/demo: the demonstration widgets beside the main view.
// May use platform/ and the toolkit only.
//
// Two small demonstration widgets beside the main view. GLVAGraphics draws a
// coloured wire sphere from vertex and colour arrays shared by the class;
// GLWidget paints an animated two-dimensional figure with the toolkit's
// painter through an AnimationPainter it does not own. The geometry of both
// pictures is computed by plain functions so it can be checked without a
// display.
#pragma once

#include <QBrush>
#include <QFont>
#include <QGLWidget>
#include <QPen>
#include <QRectF>
#include <vector>

class QPainter;
class QPaintEvent;

namespace quorvel {

// An interleaved sphere: per vertex x, y, z, r, g, b as floats (24 bytes),
// and the corners of its triangles as indices into the vertices.
struct SphereArrays {
  std::vector<float> vertices;
  std::vector<unsigned> indices;
  int vertexCount() const { return static_cast<int>(vertices.size() / 6); }
};

// slices * (stacks - 2) ring vertices, ring i (1 .. stacks - 2) at
// y = 1 - 2i / (stacks - 1), then the poles (0, 1, 0) and (0, -1, 0); two
// triangles per quad between neighbouring rings and a fan to each pole.
// Fewer than 3 stacks or slices give an empty sphere.
SphereArrays buildSphereArrays(int stacks, int slices);

// One circle of the animated figure, in the coordinates after the painter has
// been moved to the widget's centre and turned by `rotation` degrees in all
// (the rotations of the figure and of the circles before it included).
struct AnimationCircle {
  double rotation = 0.0;
  QRectF rect;
};

// The thirty circles of the figure at `elapsed` milliseconds.
std::vector<AnimationCircle> animationCircles(int elapsed);

}  // namespace quorvel

// The vertex-array sphere view. Nothing constructs it in the program.
class GLVAGraphics : public QGLWidget {
  Q_OBJECT

 public:
  GLVAGraphics(const QGLFormat& format, QWidget* parent);

  // Builds the sphere (16 stacks, 16 slices), sets the wire mode and the
  // client arrays, and draws it once.
  void executeVA();
  void displayVA();
  void drawVA();
  void reshapeVA(int w, int h);
  // Replaces the shared arrays with a sphere of the given size.
  static void buildSphereVA(int stacks, int slices);

  // Shared by every instance (one copy for the program).
  static std::vector<float> vertexArray;  // x, y, z, r, g, b per vertex
  static int vertexCount;
  static std::vector<unsigned> indexArray;  // triangle corners
  static int indexCount;
  static bool drawPoints;  // vertices as points instead of triangles
  static float rotationY;  // degrees about the y axis
};

// Paints the animated figure: thirty gradient circles on a spiral and "Qt".
class AnimationPainter {
 public:
  AnimationPainter();
  void paintFrame(QPainter* painter, QPaintEvent* event, int elapsed);

  QBrush background;
  QBrush circleBrush;
  QFont textFont;
  QPen circlePen;
  QPen textPen;
};

// A fixed 200 by 200 widget that shows the figure at GLWidget::elapsed.
class GLWidget : public QGLWidget {
  Q_OBJECT

 public:
  GLWidget(AnimationPainter* painter, QWidget* parent);

  AnimationPainter* painter = nullptr;  // not owned
  int elapsed = 0;                      // milliseconds, modulo 1000

 public slots:
  // Advances by the interval of the timer that sent the signal and repaints.
  void animate();

 protected:
  void paintEvent(QPaintEvent* event) override;
};
