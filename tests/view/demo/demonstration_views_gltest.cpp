// The demonstration widgets under a real GL context.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <cmath>
#include <sstream>

#include "platform/log.h"
#include "support/gl_window.h"
#include "support/qt_app.h"
#include "view/demo/demonstration_views.h"

namespace {

// Shown at the size it has and exposed there, with a valid context.
template <class W>
void showAndWait(W& w) {
  // A failed wait is recorded but does not stop the calling test, so the checks after it still
  // run.
  EXPECT_TRUE(showAtSize(w, w.size(), [&w] { return w.isValid(); }));
}

TEST(GLWidgetGL, ThirtyTicksOfFortyMillisecondsGiveTwoHundred) {
  ensureQtApp();
  AnimationPainter painter;
  GLWidget w(&painter, nullptr);
  EXPECT_EQ(w.size(), QSize(200, 200));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_EQ(w.painter, &painter);
  EXPECT_EQ(w.elapsed, 0);
  showAndWait(w);

  QTimer timer;
  timer.setInterval(40);
  int ticks = 0;
  QEventLoop loop;
  // animate is connected before the counting slot, and Qt calls slots in connection order, so the
  // thirtieth tick has been animated by the time the timer stops.
  QObject::connect(&timer, &QTimer::timeout, &w, &GLWidget::animate);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 30) {
      timer.stop();
      loop.quit();
    }
  });
  // Ends the loop after 20 s if ticks stop arriving; the test then fails on the count instead of
  // hanging.
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  timer.start();
  loop.exec();
  EXPECT_EQ(ticks, 30);
  // 30 ticks of 40 ms make 1200 ms, and elapsed wraps at 1000, which leaves 200.
  EXPECT_EQ(w.elapsed, 200);

  // Called directly there is no timer and so no interval: nothing changes.
  w.animate();
  EXPECT_EQ(w.elapsed, 200);
}

TEST(GLWidgetGL, ShowsTheFigureAtTimeZero) {
  ensureQtApp();
  AnimationPainter painter;
  GLWidget w(&painter, nullptr);
  showAndWait(w);
  const QImage frame = w.grab().toImage();
  ASSERT_EQ(frame.size(), QSize(200, 200));
  EXPECT_EQ(QColor(frame.pixel(2, 197)), QColor(64, 32, 64));

  // Without a painter the widget paints nothing and does not fail.
  GLWidget bare(nullptr, nullptr);
  showAndWait(bare);
  bare.repaint();
}

TEST(GLVAGraphicsGL, ExecuteDrawsTheWireSphere) {
  ensureQtApp();
  GLVAGraphics view(QGLFormat::defaultFormat(), nullptr);
  view.resize(200, 200);
  showAndWait(view);
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    view.executeVA();
    view.executeVA();  // a second run replaces the shared arrays
  }
  EXPECT_EQ(log.str(), "executeVA ...\nexecuteVA ...\n");
  EXPECT_EQ(GLVAGraphics::vertexCount, 226);
  // The GL queries below read the current context, so the view's own must be current first.
  view.makeCurrent();
  GLint mode[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, mode);
  EXPECT_EQ(mode[0], GL_LINE);
  EXPECT_EQ(mode[1], GL_LINE);
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
  GLint stride = 0;
  glGetIntegerv(GL_COLOR_ARRAY_STRIDE, &stride);
  // Position and colour share one array: six floats of 4 bytes a vertex.
  EXPECT_EQ(stride, 24);

  view.reshapeVA(0, 50);  // ignored
  view.reshapeVA(120, 60);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 120);
  EXPECT_EQ(viewport[3], 60);
  GLdouble p[16] = {};
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  // Cotangent of half a 40 degree field of view. With aspect 120 / 60 = 2 the x scale is f / 2,
  // and the depth term comes from near 0.5 and far 20.
  const double f = 1.0 / std::tan(20.0 * 3.14159265358979 / 180.0);
  EXPECT_NEAR(p[0], f / 2.0, 1e-6);
  EXPECT_NEAR(p[5], f, 1e-6);
  EXPECT_NEAR(p[10], (20.0 + 0.5) / (0.5 - 20.0), 1e-6);
}

}  // namespace
