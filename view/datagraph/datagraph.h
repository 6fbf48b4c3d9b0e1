// view/datagraph: the data-graph window, its plot canvas GLData and the plots drawn on it.
// May use grid/, platform/, view/core (the element view) and view/demo (its small widget).
//
// datagraph: the window that plots simulation time courses of the
// application's grid: the profile along the measuring line at one time step
// and the two reacting species of one element over time, on the canvas
// GLData, with a three-dimensional view of the selected element beneath it.
// The main window opens one per request. The plots themselves are drawn by
// the functions of view/datagraph/datagraph_plots.h.
#pragma once

#include <QGLWidget>
#include <QWidget>
#include <array>

#include "view/core/view_state.h"
#include "view/demo/demonstration_views.h"

class GLGraphics;
class QLCDNumber;
class QPushButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;
class VoronoiGrid;

// The two-dimensional plot canvas. It keeps one display list, replaced by
// every plot; the rotations and zoom stay at their start values.
class GLData : public QGLWidget {
  Q_OBJECT

 public:
  // grid: read by the plots, not owned.
  GLData(const QGLFormat& format, QWidget* parent, VoronoiGrid* grid);
  ~GLData() override;

  void plotMeasuringLine(int timeIndex);
  void plotElement(int element);
  double getMaxy() const { return maxy; }
  // Light and material state; nothing calls it.
  void initLighting();

  double maxy = 0.0;  // largest value of the last plot
  GLuint plotList = 0;
  double rotX = 0.0, rotY = 0.0, rotZ = 0.0;
  double zoom = 1.0;
  std::array<quorvel::Colour3, 20> colorTable = quorvel::defaultColourTable();
  VoronoiGrid* grid = nullptr;  // not owned

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 public:
  // Public so commands and tests can run a frame directly.
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;

  // Each compiles one new list in this canvas's context and returns its id;
  // it sets maxy and leaves plotList alone.
  virtual GLuint plotdataexe(int timeIndex);
  virtual GLuint plotdataexeElement(int element);  // no command uses it
  virtual GLuint plotdataexeElno(int element);

  // The time index of the canvas's double click, shared by all canvases.
  static int doubleClickCounter;

 private:
  void replacePlot(GLuint id);
};

class datagraph : public QWidget {
  Q_OBJECT

 public:
  // grid: read by the plots, not owned.
  datagraph(QWidget* parent, VoronoiGrid* grid);
  ~datagraph() override;

 public slots:
  void plotdata();
  void slide_plotdata(int tx);
  void setelementno(int elnox);
  void plotelementdata();

 public:
  QPushButton* measuringLineButton = nullptr;  // "m.line", the default button
  QPushButton* elementButton = nullptr;        // "element"
  GLData* plotCanvas = nullptr;
  GLGraphics* elementView = nullptr;
  QVBoxLayout* layout = nullptr;
  QLCDNumber* lcd = nullptr;
  QSlider* timeSlider = nullptr;
  QSpinBox* elementSpinBox = nullptr;
  int elno = 0;
  AnimationPainter painter;
};
