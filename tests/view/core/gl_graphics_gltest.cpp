// The view under a real GL context (Xvfb, Mesa): clip planes, transforms,
// list lifetimes across contexts, pixels and screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "support/gl_window.h"
#include "support/qt_app.h"
#include "segmentation/time_course_object.h"
#include "view/core/gl_graphics.h"

namespace {

// Drives a GLGraphics widget through its fields, its commands and Qt events, then reads the
// outcome back from GL, from grabbed frames or from the captured log. makeView shows a view at a
// fixed size, on which the expected window positions and drag distances rest. GL queries and list
// names refer to the current context, so the helpers that take a view make it current first, while
// clipPlane relies on its caller for that. Segmentation and grid data belong to the tests and are
// declared before the view that reads them, so they outlive it.
QApplication& app() { return ensureQtApp(); }

QGLFormat stereoFormat() {
  // Works on a copy, so the application's default format keeps its setting.
  QGLFormat format = QGLFormat::defaultFormat();
  format.setStereo(true);
  return format;
}

// A shown view of 200 x 100 pixels whose context is initialised.
std::unique_ptr<GLGraphics> makeView(SurfaceTesselation* st = nullptr) {
  // Qt needs the application object before a widget can be constructed.
  app();
  auto view = std::make_unique<GLGraphics>(stereoFormat(), nullptr, nullptr, st);
  GLGraphics& v = *view;
  // ASSERT_TRUE needs a function returning void, so a failure is recorded here and the view is
  // returned all the same.
  EXPECT_TRUE(showAtSize(v, QSize(200, 100), [&v] { return v.isValid(); }))
      << "the view was not exposed at 200 x 100";
  view->makeCurrent();
  // Qt resizes on the first expose; make sure the projection is that of the size.
  view->updateGL();
  return view;
}

// Lists alive among the ids 1..limit in the view's own context.
std::vector<GLuint> liveLists(GLGraphics& view, GLuint limit = 200) {
  // glIsList asks the current context. With another view's context current, the ids found would be
  // that view's.
  view.makeCurrent();
  std::vector<GLuint> ids;
  // Ids are tried in rising order, so the result is sorted and can be compared with a whole
  // vector. A list numbered above limit is not seen.
  for (GLuint i = 1; i <= limit; ++i)
    if (glIsList(i)) ids.push_back(i);
  return ids;
}

// GL turns a plane into eye coordinates with the modelview matrix in force when the plane is
// given, so the values read back show which transforms were applied before it.
std::array<double, 4> clipPlane(GLenum plane) {
  std::array<double, 4> eq{};
  glGetClipPlane(plane, eq.data());
  return eq;
}

void expectPlane(const std::array<double, 4>& got, std::array<double, 4> want, const char* what) {
  // The tolerance absorbs rounding in the stored equations; the message names the plane and the
  // component that differ.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << what << " component " << i;
}

TEST(GLGraphicsGL, NewViewPaintsBlackAndADrawnListShows) {
  auto view = makeView();
  view->makeCurrent();
  view->updateGL();
  QImage black = view->grabFrameBuffer();
  ASSERT_EQ(black.size(), QSize(200, 100));
  int lit = 0;
  // The mask drops the alpha byte, so a pixel counts as lit only if red, green or blue is nonzero.
  for (int y = 0; y < black.height(); ++y)
    for (int x = 0; x < black.width(); ++x)
      if ((black.pixel(x, y) & 0xffffff) != 0) ++lit;
  EXPECT_EQ(lit, 0);

  // The same read-back sees a picture once a list is replayed.
  view->mainList = view->drawTestTriangle();
  view->updateGL();
  QImage drawn = view->grabFrameBuffer();
  lit = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x)
      if ((drawn.pixel(x, y) & 0xffffff) != 0) ++lit;
  // A loose lower bound: it shows that the list was replayed without fixing how the triangle is
  // rasterised. It also gives the black result above its meaning, since the same read-back can see
  // a picture.
  EXPECT_GT(lit, 20);
}

// A plane through the object's origin, seen by a camera at distance 10 with a zoom, satisfies z =
// (zEye + 10) / zoom. For zoom 2 the z plane therefore reads back as (0, 0, 0.5, 5).
TEST(GLGraphicsGL, ClipPlanesReadBackInEyeCoordinates) {
  auto view = makeView();
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    view->zoom = zoom;
    view->rotX = 90.0;
    // Set again on each pass, because the previous pass ends with all three planes switched off.
    view->clipPlane0On = view->clipPlane1On = view->clipPlane2On = true;

    // Fixed to the viewer: given under the camera only, the rotation does not turn them.
    view->clipPlaneFix = true;
    view->moveClipPlane = true;
    // The expected offsets stay at 10 / zoom although zint is 50, so zint may not shift the planes
    // that are fixed to the viewer.
    view->zint = 50;
    view->makeCurrent();
    // Called directly, so the planes of this frame are still in the current context when they are
    // read.
    view->paintGL();
    expectPlane(clipPlane(GL_CLIP_PLANE0), {1 / zoom, 0, 0, 0}, "fixed 0");
    expectPlane(clipPlane(GL_CLIP_PLANE1), {0, 1 / zoom, 0, 0}, "fixed 1");
    expectPlane(clipPlane(GL_CLIP_PLANE2), {0, 0, 1 / zoom, 10 / zoom}, "fixed 2");
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE2));

    // Fixed to the object: turned by rotX 90 (object y becomes eye z), and the
    // z plane moved by zint/100.
    view->clipPlaneFix = false;
    view->paintGL();
    expectPlane(clipPlane(GL_CLIP_PLANE1), {0, 0, 1 / zoom, 10 / zoom}, "object 1");
    // Object z is -yEye / zoom after the turn, and zint / 100 adds 0.5. The shift is in object
    // units, so the zoom does not divide it.
    expectPlane(clipPlane(GL_CLIP_PLANE2), {0, -1 / zoom, 0, 0.5}, "object 2 moving");

    view->moveClipPlane = false;
    // With the rotation gone the plane faces along eye z again. zint is still 50, so an offset of
    // 10 / zoom shows that the switch alone stops the shift.
    view->rotX = 0.0;
    view->paintGL();
    expectPlane(clipPlane(GL_CLIP_PLANE2), {0, 0, 1 / zoom, 10 / zoom}, "object 2 still");

    view->clipPlane1On = false;
    view->paintGL();
    // A plane switched off must be disabled in GL too, or it would go on cutting the picture with
    // its last equation; its neighbours stay on.
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE1));
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
    view->clipPlane0On = view->clipPlane2On = false;
  }
}

// Window positions of the points the frame replays, through feedback mode.
std::vector<std::array<double, 2>> feedbackPoints(GLGraphics& view) {
  view.makeCurrent();
  std::vector<GLfloat> buffer(4096);
  // The buffer has to be given before feedback mode is entered. GL_3D makes each vertex x, y and
  // z, so a point takes four floats with its token.
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  view.paintGL();
  // Leaving feedback mode returns the number of floats written, or a negative number if the buffer
  // overflowed. The loop then does not run, and the empty result fails the caller's size check.
  const GLint n = glRenderMode(GL_RENDER);
  std::vector<std::array<double, 2>> points;
  for (GLint i = 0; i < n;) {
    const int token = static_cast<int>(buffer[i]);
    if (token == GL_POINT_TOKEN) {
      points.push_back({buffer[i + 1], buffer[i + 2]});
      i += 4;
    } else {
      // Other tokens have other lengths, so the next one could not be found reliably; reading
      // stops here.
      ADD_FAILURE() << "unexpected feedback token " << token;
      break;
    }
  }
  return points;
}

TEST(GLGraphicsGL, FrameTransformsThroughCameraZoomRotationAndPan) {
  auto view = makeView();
  view->makeCurrent();
  // The list is made by hand in the view's context and given to mainList, so the frame replays
  // exactly two known points.
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_POINTS);
  glVertex3d(0, 0, 0);
  glVertex3d(1, 0, 0);
  glEnd();
  glEndList();
  view->mainList = list;

  // Frustum x from -2 to 2 (aspect 2) and y from -1 to 1 at the near plane 4;
  // the camera stands at z = -10: x_window = 100 + 100 * (4 x / -z) / 2.
  const struct {
    // For zoom 2 the point (1, 0, 0) lies at x 2 and distance 10, which gives 100 + 100 * 0.8 / 2
    // = 140. In the last case the pan moves it to x 1.5 and the turn carries that to y, so its
    // height is 50 + 50 * 0.6 = 80, counted from the bottom.
    const char* name;
    double zoom, panX, rotZ;
    int zint;
    double x1, y1;
  } cases[] = {
      {"plain", 1, 0, 0, 0, 120, 50},
      {"zoom 2", 2, 0, 0, 0, 140, 50},
      {"zint 1000 moves the camera to -9", 1, 0, 0, 1000, 100 + 100 * (4.0 / 9) / 2, 50},
      {"pan then turned by rotZ 90", 1, 0.5, 90, 0, 100, 50 + 50 * 4 * 1.5 / 10},
  };
  for (const auto& c : cases) {
    // The cases share one view, so each sets all four values and inherits none from the case
    // before.
    view->zoom = c.zoom;
    view->panX = c.panX;
    view->rotZ = c.rotZ;
    view->zint = c.zint;
    const auto points = feedbackPoints(*view);
    // A point outside the view volume gives no token, so the count also shows that both points
    // were inside.
    ASSERT_EQ(points.size(), 2u) << c.name;
    // With a pan the origin moves as well, so the middle is expected only without one.
    if (c.panX == 0) {  // the origin stays in the middle of the view
      EXPECT_NEAR(points[0][0], 100, 1e-3) << c.name;
      EXPECT_NEAR(points[0][1], 50, 1e-3) << c.name;
    }
    EXPECT_NEAR(points[1][0], c.x1, 1e-3) << c.name;
    EXPECT_NEAR(points[1][1], c.y1, 1e-3) << c.name;
  }
}

TEST(GLGraphicsGL, RebuildsDeleteTheListsTheyReplace) {
  auto view = makeView();
  // Ten builds may leave one list, so each build has to delete its predecessor.
  for (int i = 0; i < 10; ++i) view->showCornerOrderingTest();
  auto lists = liveLists(*view);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0], view->mainList);

  view->drawRG(0);  // stereoList and secondList
  view->drawRG(0);
  // The mainList from above plus one stereo pair: the second drawRG replaced the first pair.
  EXPECT_EQ(liveLists(*view).size(), 3u);
  view->showElementGrid(0, false);  // first call deletes nothing
  EXPECT_EQ(liveLists(*view).size(), 3u);
  view->showElementGrid(0, false);  // later calls drop main, second and crosshair
  EXPECT_EQ(liveLists(*view).size(), 2u);
  // The id must be cleared with the list, because GL may give a freed number to a new list and a
  // kept id would then name the wrong picture.
  EXPECT_EQ(view->secondList, 0u);
}

TEST(GLGraphicsGL, WheelDropsOverlayAndBuildsTheTimeCourse) {
  SurfaceTesselation st(QString(), 0, QString(), 0, 0, 0, 0, 0);
  auto view = makeView(&st);
  view->showTimeCourse(0);
  view->updateSurfaceAndTracks(1);
  const GLuint overlay = view->secondList;
  EXPECT_NE(overlay, 0u);
  // updateSurfaceAndTracks replaced the time course picture in mainList and added the tracks, so
  // two lists are alive and not three.
  EXPECT_EQ(liveLists(*view).size(), 2u);

  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so the results can be checked at once.
    QApplication::sendEvent(view.get(), &wheel);
  }
  // One notch of +120 lowers zint by one, here below zero; the tests with -120 see it rise by one.
  EXPECT_EQ(view->zint, -1);
  EXPECT_EQ(view->secondList, 0u);
  auto lists = liveLists(*view);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0], view->mainList);
  EXPECT_EQ(log.str().rfind("wheelevent ...\n", 0), 0u) << log.str();
}

int litPixels(const QImage& image) {
  int lit = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xffffff) != 0) ++lit;
  return lit;
}

// The tracker's objects show after the "Analyze time course data" command and
// the wheel then steps the selection through them.
TEST(GLGraphicsGL, TimeCourseIsDrawnAndTheWheelSelectsTheNextObject) {
  SurfaceTesselation st(QString(), 0, QString(), 0, 0, 0, 0, 0);
  st.timeCourseXRange = 218;  // as the tracker leaves it
  for (int i = 0; i < 3; ++i) {
    // The centres lie at x 60, 100 and 140 on one line.
    auto* o = new TimeCourseObject;  // the list owns its records
    o->index = i;
    o->centerX = 60 + 40 * i;
    o->centerY = 100;
    o->centerZ = 20;
    st.timeCourseObjects.append(o);
  }
  // The link is set from both ends, as successor and predecessor. Object 2 stays without links, so
  // linked and single objects are both drawn.
  st.timeCourseObjects[0]->successor = st.timeCourseObjects[1];
  st.timeCourseObjects[1]->predecessor = st.timeCourseObjects[0];
  auto view = makeView(&st);
  view->zint = 0;
  std::ostringstream log;
  // The capture starts after makeView, so lines written while the view is set up cannot disturb
  // the exact comparisons below.
  quorvel::ScopedLogCapture capture(log);
  view->showTimeCourse(0);
  EXPECT_EQ(log.str(), "\nzint = 0\nInterfaceArea : \n");
  view->makeCurrent();
  EXPECT_GT(litPixels(view->grabFrameBuffer()), 50);

  // Empties the captured text, so the next comparison covers the wheel event alone.
  log.str("");
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.get(), &wheel);
  EXPECT_EQ(view->zint, 1);
  EXPECT_EQ(log.str(), "wheelevent ...\n\nzint = 1\n");
}

TEST(GLGraphicsGL, SurfaceAndTracksCentreAndListChoice) {
  SurfaceTesselation st(QString(), 0, QString(), 0, 0, 0, 0, 0);
  // The centre is the mean of the vertices in use: x is (0 + 1) / 2 = 0.5 and z is (0 - 0.5) / 2 =
  // -0.25.
  st.voronoiVertices.resize(2);
  st.voronoiVertices[1].x = 1.0;
  st.voronoiVertices[1].z = -0.5;
  st.voronoiVertexCount = 2;
  auto view = makeView(&st);
  std::ostringstream log;
  quorvel::ScopedLogCapture capture(log);
  view->updateSurfaceAndTracks(1);
  EXPECT_DOUBLE_EQ(view->tesselationCentre.x, 0.5);
  EXPECT_DOUBLE_EQ(view->tesselationCentre.z, -0.25);
  EXPECT_EQ(log.str(), "draw tesselation ...\nAveragedist2nb=0\n");
  const GLuint surface = view->mainList, tracks = view->secondList;
  EXPECT_NE(surface, 0u);
  EXPECT_NE(tracks, 0u);

  // Both pictures off: the centre is recomputed, the lists stay.
  view->toggleDrawSurface();
  view->toggleDrawTracks();
  // The vector keeps both vertices. Only the count drops, so a centre of 0 shows that the count
  // and not the vector's size decides which vertices enter the mean.
  st.voronoiVertexCount = 1;
  view->updateSurfaceAndTracks(0);
  EXPECT_DOUBLE_EQ(view->tesselationCentre.x, 0.0);
  EXPECT_EQ(view->mainList, surface);
  EXPECT_EQ(view->secondList, tracks);
  EXPECT_EQ(liveLists(*view).size(), 2u);
}

// The data-graph window's element view has no SurfaceTesselation: the
// segmentation commands draw empty lists instead of reading through null.
TEST(GLGraphicsGL, SegmentationCommandsWithoutSegmentationDrawEmptyLists) {
  auto view = makeView();
  view->updateSurfaceAndTracks(1);
  view->showMicroscopyData();
  view->showTimeCourse(0);
  EXPECT_EQ(view->tesselationCentre.x, 0.0);
  EXPECT_TRUE(glIsList(view->mainList));
  EXPECT_TRUE(glIsList(view->secondList));
  view->makeCurrent();
  // Lists exist, as checked above, but replaying them lights no pixel.
  EXPECT_EQ(litPixels(view->grabFrameBuffer()), 0);
  EXPECT_EQ(liveLists(*view).size(), 2u);
  // This list is returned and not kept in a field of the view, so it is deleted here. It is built
  // after the count above, which would otherwise include it.
  GLuint normalized = view->drawtesselationNormalized();
  EXPECT_TRUE(glIsList(normalized));
  glDeleteLists(normalized, 1);
}

TEST(GLGraphicsGL, WheelOverAViewWithoutSegmentationKeepsItsPicture) {
  auto view = makeView();
  view->showCornerOrderingTest();
  const GLuint before = view->mainList;
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.get(), &wheel);
  // The wheel still moves zint, although there is no segmentation to draw a new picture from.
  EXPECT_EQ(view->zint, 1);
  EXPECT_EQ(view->mainList, before);
  EXPECT_EQ(liveLists(*view), std::vector<GLuint>{before});
}

// Both contexts number their lists from 1, so the views can hold equal ids. A command that ran in
// the wrong context would delete or replace the other view's picture without any GL error.
TEST(GLGraphicsGL, TwoViewsKeepTheirOwnLists) {
  auto a = makeView();
  auto b = makeView();
  b->showCornerOrderingTest();
  const GLuint bList = b->mainList;
  a->showCornerOrderingTest();
  for (int i = 0; i < 3; ++i) {
    b->makeCurrent();  // the other view's context is current when a command runs
    a->showCornerOrderingTest();
  }
  b->makeCurrent();
  a->drawRG(1);
  // b still has exactly its one list, while a holds its main picture and the stereo pair, though
  // b's context was current before a's commands.
  EXPECT_EQ(liveLists(*b), std::vector<GLuint>{bList});
  EXPECT_EQ(liveLists(*a).size(), 3u);
  // Each context numbers its lists from 1.
  EXPECT_EQ(bList, 1u);
}

TEST(GLGraphicsGL, SaveImageWritesThreeDigitFrameAtTheViewSize) {
  auto view = makeView();
  view->mainList = view->drawTestTriangle();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    view->saveImage(dir.filePath("name"), 0);
    view->saveImage(dir.filePath("name"), 42);
    // The directory does not exist, so the save fails. The failure is only logged, after the same
    // two lines that a successful screenshot writes.
    view->saveImage(dir.filePath("missing/name"), 7);
  }
  QImage saved(dir.filePath("name000.png"));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), QSize(200, 100));
  int lit = 0;
  for (int y = 0; y < saved.height(); ++y)
    for (int x = 0; x < saved.width(); ++x)
      if ((saved.pixel(x, y) & 0xffffff) != 0) ++lit;
  // The list was built in the widget's context, yet its picture must reach an image rendered in
  // the pixmap's context.
  EXPECT_GT(lit, 20);
  EXPECT_TRUE(QFile::exists(dir.filePath("name042.png")));
  const std::string missing = dir.filePath("missing/name007.png").toStdString();
  // Each screenshot initialises the context of its pixmap.
  const std::string shot = "saving image.\ninitialize has been called.\n";
  EXPECT_EQ(log.str(), shot + shot + shot + "could not save image " + missing + "\n");
  // Three screenshots later the view holds the same single list, so they neither delete it nor
  // leave lists behind in its context.
  EXPECT_EQ(liveLists(*view), std::vector<GLuint>{view->mainList});
}

TEST(GLGraphicsGL, StereoPairFallsBackAndLeavesTheProjection) {
  auto view = makeView();
  view->makeCurrent();
  // glGetError clears one recorded error per call, so the loop empties them all and the check
  // below concerns drawRG alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLdouble before[16], after[16];
  glGetDoublev(GL_PROJECTION_MATRIX, before);
  // The format only asks for stereo, and a context need not grant it; in either case the command
  // must raise no error.
  view->drawRG(0);
  view->makeCurrent();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glGetDoublev(GL_PROJECTION_MATRIX, after);
  // An eye's projection left behind by the command would skew the frames that follow.
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(after[i], before[i]);
  EXPECT_NE(view->stereoList, 0u);
  EXPECT_TRUE(glIsList(view->stereoList));
}

TEST(GLGraphicsGL, ZeroHeightResizeKeepsAFiniteProjection) {
  auto view = makeView();
  view->makeCurrent();
  // A ratio of 200 / 0 would make the projection infinite. The expected value corresponds to a
  // height of 1: x runs from -200 to 200 at near plane 4, so the first entry is 8 / 400 = 0.02.
  view->resizeGL(200, 0);
  GLdouble m[16];
  glGetDoublev(GL_PROJECTION_MATRIX, m);
  for (double v : m) EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR(m[0], 4.0 / 200.0, 1e-6);  // 2 near / (right - left), aspect 200
}

TEST(GLGraphicsGL, MouseDragThroughTheWidget) {
  auto view = makeView();
  // Both buttons are held, yet only the rotation changes and the zoom stays at 1, so the left
  // button takes precedence.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 50), Qt::LeftButton,
                    Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(view.get(), &press);
  QMouseEvent move(QEvent::MouseMove, QPointF(150, 75), Qt::NoButton,
                   Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(view.get(), &move);
  // The drag covers 50 of 200 pixels across and 25 of 100 down, a quarter of each. 45 degrees
  // about each axis agrees with 180 degrees for the full extent, with vertical movement turning
  // rotX and horizontal movement rotY.
  EXPECT_DOUBLE_EQ(view->rotX, 45.0);
  EXPECT_DOUBLE_EQ(view->rotY, 45.0);
  EXPECT_DOUBLE_EQ(view->zoom, 1.0);
}

TEST(GLGraphicsGL, SelectionToolDragRebuildsSurfaceAndCrosshair) {
  auto view = makeView();
  view->selectionTool();
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 50), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 50), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.get(), &move);
  }
  EXPECT_DOUBLE_EQ(view->zoom, 1.0);
  // The drag spans the full width of 200 pixels at constant height, so x becomes 1 and y stays 0.
  // The zoom is unchanged, because the selection tool takes over the right button.
  EXPECT_DOUBLE_EQ(view->crosshairPos.x, 1.0);
  // The surface is rebuilt before the crosshair position is reported, and the text fixes that
  // order.
  EXPECT_EQ(log.str(),
            "drawtesselation_voronoi ...\n- FillSurface=0\nzint=0\ndraw tesselation_voronoiDL ...\n"
            "position selection tool.\nFadenkreuz position = 1, 0, 0\n");
  EXPECT_NE(view->crosshairList, 0u);
  EXPECT_EQ(liveLists(*view).size(), 2u);
}

// One surface holding one large triangle around the origin (z 0 after the
// shift of zmin 1, zmax 1).
struct TriangleGrid {
  VoronoiGrid grid{nullptr};
  TriangleGrid() {
    // Equal limits put the middle of the z range at 1, the height of the vertices.
    grid.zmin = grid.zmax = 1.0;
    grid.suvosizepart = quorvel::allocateRecords<int>(1);
    grid.surftrisizepart = quorvel::allocateRecords<int>(1);
    grid.suvoVertex = quorvel::allocateRecords<Vertexx*>(1);
    grid.surftrigrid = quorvel::allocateRecords<SurfTri*>(1);
    // These sizes tell readers how many records the rows hold, so they must match the allocations
    // of three vertices and one triangle below.
    grid.suvosizepart[0] = 3;
    grid.surftrisizepart[0] = 1;
    Vertexx* v = grid.suvoVertex[0] = quorvel::allocateRecords<Vertexx>(3);
    const double xy[3][2] = {{-1.0, -1.0}, {1.0, -1.0}, {0.0, 1.0}};
    SurfTri* t = grid.surftrigrid[0] = quorvel::allocateRecords<SurfTri>(1);
    for (int c = 0; c < 3; ++c) {
      v[c].x = xy[c][0];
      v[c].y = xy[c][1];
      v[c].z = 1.0;
      v[c].normal[2] = 1.0;
      // The triangle points into the vertex row and holds no copies, so that row must stay in
      // place as long as the triangle is used.
      t[0].corners[c] = &v[c];
    }
  }
};

// Goes through both modes of the surface command with an overlay present: unfilled, it replaces
// mainList alone; filled, it also puts the wire view in secondList. The total stays at three lists
// in both, since the stereo list is left alone.
TEST(GLGraphicsGL, GridSurfaceCommandRebuildsItsListsWithoutLeaks) {
  TriangleGrid g;
  auto view = makeView();
  view->grid = &g.grid;
  view->showCornerOrderingTest();
  view->drawRG(0);  // an overlay in secondList
  const GLuint overlay = view->secondList;
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    for (int i = 0; i < 3; ++i) view->drawtesselation_voronoi(-1);
  }
  // Filling off: only mainList is rebuilt; the overlay stays.
  EXPECT_EQ(view->secondList, overlay);
  EXPECT_TRUE(glIsList(overlay));
  EXPECT_EQ(liveLists(*view).size(), 3u);  // main, stereo, second
  EXPECT_EQ(log.str().rfind("drawtesselation_voronoi ...\n- FillSurface=0\nzint=-1\n", 0), 0u)
      << log.str();

  view->FillSurface = true;
  log.str("");
  {
    quorvel::ScopedLogCapture capture(log);
    // zintnb is static and shared by all views, so it is set before use and put back to 0
    // afterwards to keep this test from affecting others.
    GLGraphics::zintnb = 0;
    view->zint = 7;
    // The argument 4 ends up in zintnb, while the log shows zint=7 for the drawing, so the two
    // values must not be mixed up.
    view->sweepslot(4);
    view->sweepslot(4);
  }
  EXPECT_EQ(GLGraphics::zintnb, 4);
  GLGraphics::zintnb = 0;
  // Filled surface in mainList, built first; the wire view replaces the overlay.
  EXPECT_EQ(log.str().rfind("drawtesselation_voronoi ...\n+ FillSurface=1\n"
                            "draw tesselation_voronoi fillsurface...\nzint=7\n",
                            0),
            0u)
      << log.str();
  EXPECT_FALSE(glIsList(overlay));
  EXPECT_EQ(liveLists(*view).size(), 3u);
}

TEST(GLGraphicsGL, FilledSurfaceAlphaReachesTheFrame) {
  TriangleGrid g;
  auto view = makeView();
  view->grid = &g.grid;
  view->FillSurface = true;
  struct Case {
    bool blending;
    double transparency;
    int red;
  };
  // Transparency counts only with blending on. Over the black background red is then 255 * (1 -
  // transparency), so 0.5 gives 127.5, or about 128.
  for (const Case& c : {Case{false, 0.5, 255}, Case{true, 0.0, 255}, Case{true, 0.5, 128}}) {
    view->blending = c.blending;
    view->transparency = c.transparency;
    {
      std::ostringstream quiet;
      quorvel::ScopedLogCapture capture(quiet);
      // Both fields are set before the rebuild, so the case's values hold for what is compiled
      // into the list as well as for what is read while painting.
      view->drawtesselation_voronoi(-1);
    }
    view->makeCurrent();
    // Image rows count from the top. At distance 10 one unit covers 20 pixels, so row 65 lies at y
    // of about -0.77, within the triangle's range from -1 to 1.
    const QImage frame = view->grabFrameBuffer();
    // Below the origin marker, inside the triangle.
    const QRgb p = frame.pixel(100, 65);
    EXPECT_NEAR(qRed(p), c.red, 2) << c.blending << " " << c.transparency;
    EXPECT_EQ(qGreen(p), 0);
  }
}

TEST(GLGraphicsGL, TogglesWriteTheirLines) {
  auto view = makeView();
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    // Each of these three calls redraws the tetragrid at once. The first two write their new state
    // before that, while the whole-grid call writes no state line of its own.
    view->setcheckstatus_gridlayer();
    view->setcheckstatus_membrane();
    view->setcheckstatus_wholegrid();
    view->toggleInnerSurfFilled();
    // Called twice to see both directions: the first call writes true and the second false, so the
    // switch starts out off.
    view->toggleCenterOnly();
    view->toggleCenterOnly();
  }
  EXPECT_EQ(log.str(),
            "drawgridlayer=1\ncalled drawtetragrid ...\ndrawing tetragrid ...\ndrawsurface=1\n"
            "called drawtetragrid ...\ndrawing tetragrid ...\ncalled drawtetragrid ...\n"
            "drawing tetragrid ...\ndisf=1\ncenteronly set to true!\ncenteronly set to false!\n");
}

}  // namespace
