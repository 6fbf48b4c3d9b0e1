// The data-graph window and its canvas under a real GL context.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLCDNumber>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <sstream>
#include <string>

#include "grid/kernel/grid_records.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "support/gl_window.h"
#include "support/qt_app.h"
#include "view/core/gl_graphics.h"
#include "view/datagraph/datagraph.h"

using namespace quorvel;

namespace {

VoronoiGrid& sharedGrid() {
  // Built on first use and never deleted. Values one test writes are still there for the next, so
  // a test has to set the entries its result depends on.
  static VoronoiGrid* grid = new VoronoiGrid(nullptr);
  return *grid;
}

// Shown at the size it has (set by its constructor or the test) and exposed
// there, with a valid context.
void showAndWait(QWidget& w, QGLWidget& gl) {
  // The size passed is the one the widget already has; the extra condition makes the wait last
  // until the GL context is valid, which the tests need before they touch display lists.
  EXPECT_TRUE(showAtSize(w, w.size(), [&gl] { return gl.isValid(); }));
}

int countOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

TEST(DataGraphGL, ControlsAsBuilt) {
  ensureQtApp();
  VoronoiGrid& g = sharedGrid();
  g.innervorosize = 37;
  datagraph w(nullptr, &g);
  EXPECT_EQ(w.windowTitle(), "Data Graph");
  EXPECT_EQ(w.measuringLineButton->text(), "m.line");
  EXPECT_TRUE(w.measuringLineButton->isDefault());
  EXPECT_EQ(w.elementButton->text(), "element");
  EXPECT_EQ(w.timeSlider->minimum(), 0);
  EXPECT_EQ(w.timeSlider->maximum(), 4999);
  EXPECT_EQ(w.timeSlider->orientation(), Qt::Horizontal);
  EXPECT_EQ(w.elementSpinBox->minimum(), 0);
  // The maximum equals innervorosize itself, so the range includes the index one past the last
  // inner element.
  EXPECT_EQ(w.elementSpinBox->maximum(), 37);
  EXPECT_EQ(w.elementSpinBox->value(), 0);
  EXPECT_EQ(w.elno, 0);
  EXPECT_EQ(w.plotCanvas->plotList, 0u);
  EXPECT_EQ(w.plotCanvas->grid, &g);
  EXPECT_EQ(w.plotCanvas->parentWidget(), &w);
  EXPECT_EQ(w.elementView->parentWidget(), &w);
  EXPECT_EQ(w.findChildren<GLWidget*>().size(), 1);
}

TEST(DataGraphGL, MeasuringLineButtonPlotsStep999AndShowsMaxy) {
  ensureQtApp();
  VoronoiGrid& g = sharedGrid();
  // The whole step is zeroed first, so the 6.5 set next is sure to be the peak whatever earlier
  // tests left there.
  for (int i = 0; i < kMeasuringPoints; ++i) g.measuringSeries[i][999] = 0.0;
  g.measuringSeries[4][999] = 6.5;
  datagraph w(nullptr, &g);
  showAndWait(w, *w.plotCanvas);
  std::ostringstream log;
  {
    // The inner block ends the capture before the log text is examined.
    ScopedLogCapture capture(log);
    w.measuringLineButton->click();
  }
  EXPECT_EQ(w.plotCanvas->maxy, 6.5);
  EXPECT_EQ(w.lcd->value(), 6.5);
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(log.str().rfind("plotdataexe ..\nmeasuring-line cuts through", 0), 0u) << log.str();
  // glIsList answers for the current context, so the canvas's context must be made current before
  // the query.
  w.plotCanvas->makeCurrent();
  const GLuint first = w.plotCanvas->plotList;
  EXPECT_TRUE(glIsList(first));

  // A slider move replaces the list and reports maxy.
  std::ostringstream log2;
  {
    ScopedLogCapture capture(log2);
    w.timeSlider->setValue(3);
  }
  EXPECT_NE(log2.str().find("maxy qn=0\n"), std::string::npos) << log2.str();
  w.plotCanvas->makeCurrent();
  EXPECT_TRUE(glIsList(w.plotCanvas->plotList));
  // GL may hand out a freed list number again. The old number can be expected to be gone only if
  // the new list got a different one.
  if (w.plotCanvas->plotList != first) {
    EXPECT_FALSE(glIsList(first));
  }
}

TEST(DataGraphGL, SpinBoxStoresTheElementBeforePlottingIt) {
  ensureQtApp();
  VoronoiGrid& g = sharedGrid();
  g.innervorosize = 10;
  // Constant histories of 2.0 and 1.0 make 2.0 the maximum over both species, which the canvas and
  // the LCD must then show.
  for (int s = 0; s < kHistorySteps; ++s) {
    g.historyTime[s] = s;
    g.historyA[3][s] = 2.0;
    g.historyB[3][s] = 1.0;
  }
  datagraph w(nullptr, &g);
  showAndWait(w, *w.plotCanvas);
  std::ostringstream log;
  {
    ScopedLogCapture capture(log);
    w.elementSpinBox->setValue(3);
  }
  EXPECT_EQ(w.elno, 3);
  // The element is reported once before the plot and once after it. Had the plot run before elno
  // was stored, a line with the old value 0 would appear.
  EXPECT_EQ(countOf(log.str(), "elno is 3\n"), 2) << log.str();
  EXPECT_EQ(countOf(log.str(), "elno is 0\n"), 0);
  EXPECT_EQ(log.str().rfind("elno is 3\nplotdataexe .. elno=3\nelno is 3\n", 0), 0u) << log.str();
  EXPECT_EQ(w.plotCanvas->maxy, 2.0);
  EXPECT_EQ(w.lcd->value(), 2.0);
}

TEST(DataGraphGL, DoubleClicksStepTheTimeIndexByTen) {
  ensureQtApp();
  VoronoiGrid& g = sharedGrid();
  for (int i = 0; i < kMeasuringPoints; ++i) {
    g.measuringSeries[i][10] = 0.0;
    g.measuringSeries[i][20] = 0.0;
  }
  g.measuringSeries[0][10] = 1.0;
  g.measuringSeries[0][20] = 2.0;
  // The counter is static and outlives a canvas, so it is reset here to make the first click land
  // on step 10 and the second on step 20.
  GLData::doubleClickCounter = 0;
  GLData canvas(QGLFormat(), nullptr, &g);
  canvas.resize(200, 200);
  showAndWait(canvas, canvas);
  std::ostringstream log;
  ScopedLogCapture capture(log);
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&canvas, &click);
  EXPECT_EQ(canvas.maxy, 1.0);
  QApplication::sendEvent(&canvas, &click);
  EXPECT_EQ(canvas.maxy, 2.0);
  EXPECT_EQ(countOf(log.str(), "doubleclick ...\n"), 2);
  // A full step from here would give 5000, one past the last index, so the click must stop at 4999
  // and still plot a stored step.
  GLData::doubleClickCounter = kHistorySteps - 10;
  QApplication::sendEvent(&canvas, &click);
  EXPECT_EQ(GLData::doubleClickCounter, kHistorySteps - 1);  // stops at the last stored step
  EXPECT_EQ(log.str().find("outside the stored steps"), std::string::npos);
}

TEST(DataGraphGL, FirstFrameClearsBlackLaterFramesWhite) {
  ensureQtApp();
  GLData canvas(QGLFormat(), nullptr, nullptr);
  canvas.resize(64, 64);
  showAndWait(canvas, canvas);
  // paintGL is called directly below, without the widget's own update path that would make the
  // context current.
  canvas.makeCurrent();
  // Showing the canvas may already have painted it and changed the clear colour, so the start
  // value is put back before the first frame is judged.
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);  // the context's start value
  canvas.paintGL();
  QImage first = canvas.grabFrameBuffer();
  EXPECT_EQ(qRed(first.pixel(32, 32)), 0);
  // The frame before was cleared with the colour it found in the context; from this one on the
  // clear is white.
  canvas.paintGL();
  QImage second = canvas.grabFrameBuffer();
  EXPECT_EQ(qRed(second.pixel(32, 32)), 255);
  EXPECT_EQ(qGreen(second.pixel(32, 32)), 255);
}

}  // namespace
