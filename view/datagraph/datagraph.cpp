// The data-graph window and its plot canvas: widget set-up, the slots, and
// the canvas's list handling and frame. The plots are drawn by
// view/datagraph/datagraph_plots.cpp.
#include "view/datagraph/datagraph.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "view/core/gl_frame.h"
#include "view/core/gl_graphics.h"
#include "view/core/gl_sink.h"
#include "view/datagraph/datagraph_plots.h"

using quorvel::endl;
using quorvel::logStream;

// ----------------------------------------------------------------- GLData

int GLData::doubleClickCounter = 0;

GLData::GLData(const QGLFormat& format, QWidget* parent, VoronoiGrid* grid_)
    : QGLWidget(format, parent), grid(grid_) {}

GLData::~GLData() {
  // The list lives in this canvas's context.
  if (plotList != 0 && context() && context()->isValid()) {
    // glDeleteLists acts on whichever context is current, and at destruction that may be another
    // widget's.
    makeCurrent();
    glDeleteLists(plotList, 1);
  }
}

// Takes over the list id and frees the one shown before; the comparison keeps a list from being
// deleted just before it is drawn. The canvas's context must already be current, which both
// callers see to.
void GLData::replacePlot(GLuint id) {
  if (plotList != 0 && plotList != id) glDeleteLists(plotList, 1);
  plotList = id;
  // Commands paint from outside the toolkit's paint.
  paintGL();
  updateGL();
}

// The new list is compiled while the old one is still in place, and only then does replacePlot
// swap them. plotElement works the same way.
void GLData::plotMeasuringLine(int timeIndex) {
  makeCurrent();
  replacePlot(plotdataexe(timeIndex));
}

void GLData::plotElement(int element) {
  makeCurrent();
  replacePlot(plotdataexeElno(element));
}

GLuint GLData::plotdataexe(int timeIndex) {
  makeCurrent();
  return quorvel::compileDisplayList([&](quorvel::GlSink& sink) {
    // maxy is assigned inside the drawing callback, so getMaxy describes a plot only after its
    // list has been compiled.
    maxy = quorvel::plotMeasuringLineProfile(grid, timeIndex, colorTable, sink, logStream());
  });
}

GLuint GLData::plotdataexeElement(int element) {
  makeCurrent();
  return quorvel::compileDisplayList([&](quorvel::GlSink& sink) {
    maxy = quorvel::plotConcSeries(grid, element, colorTable, sink, logStream());
  });
}

GLuint GLData::plotdataexeElno(int element) {
  makeCurrent();
  return quorvel::compileDisplayList([&](quorvel::GlSink& sink) {
    maxy = quorvel::plotElementHistory(grid, element, colorTable, sink, logStream());
  });
}

void GLData::mouseDoubleClickEvent(QMouseEvent*) {
  logStream() << "doubleclick ..." << endl;
  // The counter advances before plotting, so the first double click shows the index that follows
  // the starting 0 in nextDoubleClickIndex's sequence.
  doubleClickCounter = quorvel::nextDoubleClickIndex(doubleClickCounter);
  plotMeasuringLine(doubleClickCounter);
}

void GLData::initializeGL() {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(5.0, 5.0, 0.0);
}

void GLData::resizeGL(int w, int h) { quorvel::setViewFrustum(w, h); }

void GLData::paintGL() {
  makeCurrent();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The first frame clears in the context's black; later ones in white.
  glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
  glMatrixMode(GL_MODELVIEW);
  // Starting from the identity keeps transforms from piling up over frames. GL applies the last
  // call to a vertex first: it is rotated about z, y and x, then scaled, then moved 10 units away
  // from the camera.
  glLoadIdentity();
  glTranslated(0.0, 0.0, -10.0);
  glScaled(zoom, zoom, zoom);
  glEnable(GL_DEPTH_TEST);
  glFrontFace(GL_CCW);
  glRotated(rotX, 1.0, 0.0, 0.0);
  glRotated(rotY, 0.0, 1.0, 0.0);
  glRotated(rotZ, 0.0, 0.0, 1.0);
  // Until the first plot there is no list, and a frame is just the cleared background.
  if (plotList != 0) glCallList(plotList);
}

void GLData::initLighting() {
  makeCurrent();
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glShadeModel(GL_SMOOTH);
  const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT, GL_SHININESS, 50.0f);
  const GLfloat position[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_DEPTH_TEST);
}

// -------------------------------------------------------------- datagraph

namespace {
// Stereo is a request to Qt, which may still supply a context without it.
QGLFormat stereoFormat() {
  QGLFormat format;
  format.setStereo(true);
  return format;
}
}  // namespace

datagraph::datagraph(QWidget* parent, VoronoiGrid* grid) : QWidget(parent) {
  // Not laid out: it keeps the top-left corner, under the widgets after it.
  new GLWidget(&painter, this);

  // Both canvases start without a parent; setLayout below makes this window the parent of every
  // widget in the layout. Qt then deletes them with the window, which is why the destructor has
  // nothing to do.
  plotCanvas = new GLData(stereoFormat(), nullptr, grid);
  elementView = new GLGraphics(stereoFormat(), nullptr, grid, nullptr);

  measuringLineButton = new QPushButton(tr("m.line"));
  measuringLineButton->setDefault(true);
  elementButton = new QPushButton(tr("element"));
  connect(measuringLineButton, &QPushButton::clicked, this, &datagraph::plotdata);
  connect(elementButton, &QPushButton::clicked, this, &datagraph::plotelementdata);

  timeSlider = new QSlider(Qt::Horizontal);
  // Slider positions are passed on unchanged as time indices, 0 to 4999.
  timeSlider->setRange(0, 4999);
  // A slider reports values during the drag by default, so dragging compiles a new plot list for
  // each value reported.
  connect(timeSlider, &QSlider::valueChanged, this, &datagraph::slide_plotdata);

  lcd = new QLCDNumber;

  elementSpinBox = new QSpinBox;
  // The history tables hold kHistoryCells elements; a larger grid's further
  // elements have nothing to plot.
  elementSpinBox->setRange(
      0, grid ? std::clamp(grid->innervorosize, 0, quorvel::kHistoryCells - 1) : 0);
  // Set before the signals are connected, so building the window plots nothing. Without a grid the
  // range is 0 to 0 and the value cannot change.
  elementSpinBox->setValue(0);
  // This connection must come before the next one: Qt runs slots in the order they were connected,
  // and plotelementdata reads the elno that setelementno stores. Swapped, a change from 3 to 4
  // would plot element 3.
  connect(elementSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
          &datagraph::setelementno);
  connect(elementSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
          &datagraph::plotelementdata);

  auto* controls = new QGroupBox(tr(""));
  auto* row = new QHBoxLayout;
  row->addWidget(measuringLineButton);
  row->addWidget(elementButton);
  row->addWidget(lcd);
  row->addWidget(elementSpinBox);
  row->addWidget(timeSlider);
  controls->setLayout(row);
  controls->setMaximumSize(500, 50);

  layout = new QVBoxLayout;
  layout->addWidget(plotCanvas);
  layout->addWidget(elementView);
  layout->addWidget(controls);
  setLayout(layout);
  setWindowTitle(tr("Data Graph"));
}

datagraph::~datagraph() = default;

void datagraph::plotdata() {
  // The button plots time index 999 wherever the slider stands, and leaves the slider where it is.
  plotCanvas->plotMeasuringLine(999);
  lcd->display(plotCanvas->getMaxy());
}

void datagraph::slide_plotdata(int tx) {
  plotCanvas->plotMeasuringLine(tx);
  logStream() << "maxy qn=" << plotCanvas->getMaxy() << endl;
  // Read after the plot call, since that call is what updates the maximum.
  lcd->display(plotCanvas->getMaxy());
}

// Only stores the number; the spin box's second connection does the drawing.
void datagraph::setelementno(int elnox) { elno = elnox; }

// Serves both the button and the spin box, so it takes the element from elno rather than from an
// argument; pressing the button plots the current element again.
void datagraph::plotelementdata() {
  logStream() << "elno is " << elno << endl;
  plotCanvas->plotElement(elno);
  logStream() << "elno is " << elno << endl;
  elementView->showElementGrid(elno, false);
  // The number shown is the maximum of the plot on plotCanvas; the element view has no part in it.
  lcd->display(plotCanvas->getMaxy());
}
