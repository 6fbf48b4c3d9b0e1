// The time course from the tracker's run to the list the view compiles: the
// objects are placed by the tracker's own extent, whatever stack is loaded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/surface_tesselation.h"
#include "support/gl_window.h"
#include "support/qt_app.h"
#include "tracking/tracking_commands.h"
#include "view/core/gl_graphics.h"

namespace {

// "labelinfo_green.dat" laid out by hand: a big-endian count, then per label
// one interfacing byte and five big-endian ints (area, x, y, z, volume).
QByteArray labelInfo(const std::vector<std::vector<int>>& records) {
  QByteArray b;
  auto put = [&b](qint32 v) {
    for (int s = 24; s >= 0; s -= 8) b.append(char((quint32(v) >> s) & 0xff));
  };
  put(static_cast<qint32>(records.size()));
  for (const std::vector<int>& r : records) {
    b.append(char(r[0]));
    for (size_t k = 1; k < r.size(); ++k) put(r[k]);
  }
  return b;
}

bool writeInfo(const QString& dir, const QByteArray& bytes) {
  if (!QDir().mkpath(dir)) return false;
  QFile f(dir + "/labelinfo_green.dat");
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Segment {
  double x0, y0, z0, x1, y1, z1;
};

// The line segments of a list in normalised device coordinates, read back
// through GL's feedback mode with identity transforms.
std::vector<Segment> listSegments(GLGraphics& view, GLuint list) {
  view.makeCurrent();
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  std::vector<GLfloat> buffer(4096);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glCallList(list);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  const GLint used = glRenderMode(GL_RENDER);
  std::vector<Segment> segments;
  auto ndcX = [&](GLfloat w) { return 2.0 * (w - vp[0]) / vp[2] - 1.0; };
  auto ndcY = [&](GLfloat w) { return 2.0 * (w - vp[1]) / vp[3] - 1.0; };
  auto ndcZ = [](GLfloat w) { return 2.0 * w - 1.0; };
  for (GLint i = 0; i < used;) {
    const GLint token = static_cast<GLint>(buffer[i]);
    if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      const GLfloat* v = &buffer[i + 1];
      segments.push_back({ndcX(v[0]), ndcY(v[1]), ndcZ(v[2]), ndcX(v[3]), ndcY(v[4]), ndcZ(v[5])});
      i += 7;
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      i += 2;
    } else if (token == GL_POINT_TOKEN) {
      i += 4;
    } else {
      ADD_FAILURE() << "unexpected feedback token " << token;
      break;
    }
  }
  return segments;
}

class TimeCourseTrackerView : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureQtApp();
    st = std::make_unique<SurfaceTesselation>(QString(), 0, QString(), 0, 0, 0, 0, 0);
    st->setCellTracking(&quorvel::trackingCommands());
    ASSERT_TRUE(dir.isValid());
    // One object at (10, 10, 10) that moves to (11, 10, 10) in the next step.
    ASSERT_TRUE(writeInfo(dir.filePath("t000"),
                          labelInfo({{0, 0, 1000, 2000, 3000, 500}, {0, 0, 10, 10, 10, 8}})));
    ASSERT_TRUE(writeInfo(dir.filePath("t001"),
                          labelInfo({{0, 0, 1000, 2000, 3000, 500}, {0, 0, 11, 10, 10, 8}})));
  }

  std::unique_ptr<GLGraphics> makeView() {
    auto view =
        std::make_unique<GLGraphics>(QGLFormat::defaultFormat(), nullptr, nullptr, st.get());
    GLGraphics& v = *view;
    EXPECT_TRUE(showAtSize(v, QSize(200, 100), [&v] { return v.isValid(); }))
        << "the view was not exposed at 200 x 100";
    return view;
  }

  void track() {
    quorvel::ScriptedPrompts p;
    p.answer(dir.path()).answer(dir.filePath("t000")).answer(3).answer(12);
    quorvel::ScopedPrompts prompts(p);
    std::ostringstream quiet;
    quorvel::ScopedLogCapture capture(quiet);
    st->trackCells(0, 0);
  }

  QTemporaryDir dir;
  std::unique_ptr<SurfaceTesselation> st;
};

TEST_F(TimeCourseTrackerView, ChainIsPlacedByTheTrackersExtentWithOrWithoutAStack) {
  for (int stackExtent : {0, 50}) {
    SCOPED_TRACE(stackExtent);
    st->releaseTimeCourseObjects();
    st->xrange = stackExtent;  // no stack, then a loaded one of another extent
    track();
    ASSERT_EQ(st->timeCourseObjects.size(), 2);
    auto view = makeView();
    ASSERT_TRUE(view->isValid());
    std::ostringstream quiet;
    quorvel::ScopedLogCapture capture(quiet);
    view->showTimeCourse(0);
    const std::vector<Segment> s = listSegments(*view, view->mainList);
    // Three corner lines, then the chain's one link.
    ASSERT_EQ(s.size(), 4u);
    const double e = 218.0;
    const Segment link = s[3];
    EXPECT_NEAR(link.x0, 10 / e - 0.5, 1e-5);
    EXPECT_NEAR(link.y0, 10 / e - 0.5, 1e-5);
    EXPECT_NEAR(link.z0, 10 / (0.2 * e) - 0.1, 1e-5);
    EXPECT_NEAR(link.x1, 11 / e - 0.5, 1e-5);
    EXPECT_EQ(st->xrange, stackExtent);
  }
}

}  // namespace
