// The view's screenshot sweep, its middle-slice loader and the commands that
// show the cell inspection pictures, under a real GL context (Xvfb, Mesa).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/prompts.h"
#include "support/gl_window.h"
#include "support/qt_app.h"
#include "view/core/gl_graphics.h"
#include "view/grid/grid_test_records.h"

namespace {

QApplication& app() { return ensureQtApp(); }

// Counts the builds of the two pictures the sweep shows and the most lists
// alive at any of them.
class CountingView : public GLGraphics {
 public:
  explicit CountingView(VoronoiGrid* g)
      : GLGraphics(QGLFormat::defaultFormat(), nullptr, g, nullptr) {}
  GLuint drawtesselation_voronoi_fillsurface(int z) override {
    ++fillBuilds;
    sampleLiveLists();
    return GLGraphics::drawtesselation_voronoi_fillsurface(z);
  }
  GLuint drawtesselation_voronoiDL(int z) override {
    ++wireBuilds;
    sampleLiveLists();
    return GLGraphics::drawtesselation_voronoiDL(z);
  }
  // Lists alive among the ids 1..limit in this view's context.
  int liveLists(GLuint limit = 4000) {
    makeCurrent();
    int n = 0;
    for (GLuint i = 1; i <= limit; ++i)
      if (glIsList(i)) ++n;
    return n;
  }
  int fillBuilds = 0, wireBuilds = 0, mostAlive = 0;
  bool sampling = false;

 private:
  void sampleLiveLists() {
    if (sampling) mostAlive = std::max(mostAlive, liveLists());
  }
};

// Shows the view at w x h and waits until its window is exposed, its context
// valid and its size the one asked for.
template <class View>
void showAndWait(View& view, int w, int h) {
  ASSERT_TRUE(showAtSize(view, QSize(w, h), [&view] { return view.isValid(); }))
      << "the view was not shown at " << w << " x " << h;
  view.makeCurrent();
  view.updateGL();
}

// Runs the test body in dir as the working directory.
class InDirectory {
 public:
  explicit InDirectory(const QString& dir) : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir);
  }
  ~InDirectory() { QDir::setCurrent(previous_); }

 private:
  QString previous_;
};

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ScreenshotSweepGL, FourHundredTwentyFramesEndStateAndNoListsLeft) {
  app();
  VoronoiGrid grid{nullptr};
  CountingView view(&grid);
  showAndWait(view, 64, 48);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  view.mainList = view.drawTestTriangle();  // a picture the sweep replaces
  ASSERT_EQ(view.liveLists(), 1);
  std::ostringstream log;
  {
    InDirectory in(dir.path());
    quorvel::ScopedLogCapture capture(log);
    view.sampling = true;
    view.sweepScreenshots();
    view.sampling = false;
  }
  QStringList want;
  for (int i = 0; i < 420; ++i) want << QString("Vemblor_large%1.png").arg(i, 3, 10, QChar('0'));
  QStringList got = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(got, want);
  const QImage last(dir.filePath("Vemblor_large419.png"));
  EXPECT_EQ(last.size(), QSize(64, 48));

  EXPECT_EQ(view.zint, 40);
  EXPECT_NEAR(view.rotX, 360.0, 1e-9);
  EXPECT_NEAR(view.rotZ, 252.0, 1e-9);
  EXPECT_EQ(view.rotY, 0.0);
  EXPECT_DOUBLE_EQ(view.transparency, 0.556);
  EXPECT_FALSE(view.skipInitialLists);
  // Every frame's pictures are gone again, and so is the one replaced.
  EXPECT_EQ(view.mainList, 0u);
  EXPECT_EQ(view.secondList, 0u);
  EXPECT_EQ(view.liveLists(), 0);
  EXPECT_LE(view.mostAlive, 2);
  // Each frame builds both pictures; the screenshots of frames 1 to 419
  // initialise their context after the first frame cleared the switch.
  EXPECT_EQ(view.fillBuilds, 420 + 419);
  EXPECT_EQ(view.wireBuilds, 420 + 419);

  const std::string text = log.str();
  EXPECT_EQ(text.rfind("starting sweep screenshots and saving.\n-40\nsaving image.\n", 0), 0u);
  EXPECT_EQ(countOf(text, "saving image.\n"), 420);
  // The toolkit initialises the context for each screenshot's pixmap and
  // again at the widget's next paint; the second finds both lists built.
  EXPECT_EQ(countOf(text, "initialize has been called.\n"), 2 * 420);
  EXPECT_EQ(countOf(text, "could not save"), 0);
  EXPECT_NE(text.find("\n39\nsaving image.\n"), std::string::npos);
  EXPECT_EQ(text.find("\n40\n"), std::string::npos);
}

TEST(ScreenshotSweepGL, ScreenshotKeepsTheListsItsViewHolds) {
  app();
  VoronoiGrid grid{nullptr};
  CountingView view(&grid);
  showAndWait(view, 64, 48);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  view.skipInitialLists = false;
  view.mainList = view.drawTestTriangle();
  const GLuint main = view.mainList;
  std::ostringstream log;
  quorvel::ScopedLogCapture capture(log);
  view.saveImage(dir.filePath("shot"), 1);
  // The screenshot's initialisation builds only the missing picture.
  EXPECT_EQ(view.mainList, main);
  EXPECT_EQ(view.fillBuilds, 0);
  EXPECT_EQ(view.wireBuilds, 1);
  const GLuint second = view.secondList;
  EXPECT_TRUE(glIsList(second));
  view.saveImage(dir.filePath("shot"), 2);
  view.saveImage(dir.filePath("shot"), 3);
  EXPECT_EQ(view.mainList, main);
  EXPECT_EQ(view.secondList, second);
  EXPECT_EQ(view.wireBuilds, 1);
  EXPECT_EQ(view.liveLists(), 2);
  EXPECT_TRUE(QFile::exists(dir.filePath("shot003.png")));
}

TEST(ScreenshotSweepGL, TimeSweepStartsFromOpaqueAndResetsTheCrosshair) {
  app();
  VoronoiGrid grid{nullptr};
  CountingView view(&grid);
  showAndWait(view, 32, 24);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  view.transparency = 0.9;
  view.crosshairPos = {0.5, -0.25, 2};
  view.rotX = 10;
  std::ostringstream log;
  {
    InDirectory in(dir.path());
    quorvel::ScopedLogCapture capture(log);
    view.timeSweep();
  }
  EXPECT_EQ(log.str().rfind("starting sweep.\nNow drawing and saving timesweep ...\n", 0), 0u);
  EXPECT_NE(log.str().find("starting sweep screenshots and saving.\n"), std::string::npos);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 420);
  EXPECT_DOUBLE_EQ(view.transparency, 0.556);
  EXPECT_NEAR(view.rotX, 370.0, 1e-9);
  EXPECT_EQ(view.crosshairPos.x, 0.0);
  EXPECT_EQ(view.crosshairPos.y, 0.0);
  EXPECT_EQ(view.crosshairPos.z, 0.0);
}

// Writes a w x h image whose pixel (x, y) is (x + 1, y + 1, 7) times ten.
void writeImage(const QString& path, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) image.setPixel(x, y, qRgb((x + 1) * 10, (y + 1) * 10, 70));
  ASSERT_TRUE(image.save(path, "PNG"));
}

TEST(MiddleSliceGL, ChosenSizeFilledFromTheSliceImageWithZerosBeyondIt) {
  app();
  VoronoiGrid grid{nullptr};
  CountingView view(&grid);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  writeImage(dir.filePath("chosen.png"), 5, 4);
  writeImage(dir.filePath("A_red10.png"), 3, 2);
  quorvel::ScriptedPrompts answers;
  answers.answer(dir.filePath("chosen.png"));
  std::ostringstream log;
  {
    InDirectory in(dir.path());
    quorvel::ScopedPrompts scoped(answers);
    quorvel::ScopedLogCapture capture(log);
    view.loadImageMiddleSlice();
  }
  ASSERT_EQ(answers.calls.size(), 1u);
  EXPECT_EQ(answers.calls[0].kind, "open");
  EXPECT_EQ(answers.calls[0].title, QString("Open Image (middle slice) "));
  EXPECT_EQ(log.str(), "xsize=5\nysize=4\nslice # 0\nloading file : A_red10.png\n");
  EXPECT_EQ(view.xsize, 5);
  EXPECT_EQ(view.ysize, 4);
  ASSERT_EQ(view.middleSlice.size(), 5u * 4u * 3u);
  for (int k = 0; k < 5; ++k)
    for (int j = 0; j < 4; ++j) {
      const unsigned char* p = &view.middleSlice[(k * 4 + j) * 3];
      const bool inside = k < 3 && j < 2;
      EXPECT_EQ(p[0], inside ? (k + 1) * 10 : 0) << k << "," << j;
      EXPECT_EQ(p[1], inside ? (j + 1) * 10 : 0) << k << "," << j;
      EXPECT_EQ(p[2], inside ? 70 : 0) << k << "," << j;
    }
}

TEST(MiddleSliceGL, CancelUnreadableAndMissingSliceImage) {
  app();
  VoronoiGrid grid{nullptr};
  CountingView view(&grid);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile junk(dir.filePath("junk.png"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not an image");
  junk.close();
  writeImage(dir.filePath("chosen.png"), 2, 2);
  quorvel::ScriptedPrompts answers;
  answers.cancel().answer(dir.filePath("junk.png")).answer(dir.filePath("chosen.png"));
  std::ostringstream log;
  InDirectory in(dir.path());  // no A_red10.png here
  quorvel::ScopedPrompts scoped(answers);
  quorvel::ScopedLogCapture capture(log);
  view.loadImageMiddleSlice();  // cancelled
  view.loadImageMiddleSlice();  // cannot be loaded
  EXPECT_EQ(log.str(), "");
  EXPECT_EQ(view.xsize, 0);
  EXPECT_TRUE(view.middleSlice.empty());
  ASSERT_EQ(answers.calls.size(), 3u);
  EXPECT_EQ(answers.calls[2].kind, "information");
  EXPECT_EQ(answers.calls[2].title, QString("Opening image failed."));
  EXPECT_EQ(answers.calls[2].text, QString("Cannot load %1.").arg(dir.filePath("junk.png")));
  view.loadImageMiddleSlice();
  EXPECT_EQ(log.str(),
            "xsize=2\nysize=2\nslice # 0\nloading file : A_red10.png\n"
            "Error! File could not be read!\n");
  EXPECT_EQ(view.middleSlice, std::vector<unsigned char>(12, 0));
}

// Two volume sites sharing a face, one surface with two vertices and an edge
// ring with one edge inside a tetrahedron of the tetrahedron ring.
class InspectionGrid {
 public:
  InspectionGrid() {
    g.voroVertex = quorvel::allocateRecords<Vertexx>(2);
    g.vorosize = 2;
    g.voroVertex[1].x = 0.5;
    for (int i = 0; i < 3; ++i) d[i] = {i, 0.5 * i, 1.0 * (i - 1), 0};
    gridtest::setCorners(face, {&d[0], &d[1], &d[2]});
    gridtest::link(g.voroVertex[0], &g.voroVertex[1], &face);
    gridtest::link(g.voroVertex[1], &g.voroVertex[0], &face);
    gridtest::setRows(g, 1);
    Vertexx* row = g.suvoVertex[0] = quorvel::allocateRecords<Vertexx>(2);
    g.suvosizepart[0] = 2;
    row[1].y = 0.5;
    gridtest::link(row[0], &row[1], &face);
    gridtest::link(row[1], &row[0], &face);
    g.edgeNodeList.push_back(EdgeNode{{&p[0], &p[1]}});
    g.tetraNodeList.push_back(TetraNode{{&p[0], &p[1], &p[2], &p[3]}});
  }
  VoronoiGrid g{nullptr};
  DualMesh d[3];
  InterfaceWIN face;
  RingPoint p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

int litPixels(const QImage& image) {
  int lit = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xffffff) != 0) ++lit;
  return lit;
}

TEST(InspectionCommandsGL, StereoCommandsFillBothEyesAndTheSurfaceViewDraws) {
  app();
  InspectionGrid data;
  CountingView view(&data.g);
  showAndWait(view, 120, 90);
  std::ostringstream log;
  quorvel::ScopedLogCapture capture(log);
  // The surface view alone: the frame shows only its picture.
  view.showElementGrid(0, true);
  EXPECT_EQ(log.str().rfind("in XdrawVoronoisurfexe ...\n", 0), 0u);
  EXPECT_TRUE(glIsList(view.mainList));
  EXPECT_EQ(view.liveLists(), 1);
  view.updateGL();
  EXPECT_GT(litPixels(view.grabFrameBuffer()), 20);

  log.str("");
  view.drawRG(0);
  EXPECT_EQ(countOf(log.str(), "DRAWGREEN ... \n"), 2);
  EXPECT_NE(log.str().find("winkelzaehler = 0"), std::string::npos);
  EXPECT_TRUE(glIsList(view.stereoList));
  EXPECT_TRUE(glIsList(view.secondList));
  EXPECT_EQ(view.liveLists(), 3);

  log.str("");
  view.drawVoronoiStereo();
  EXPECT_EQ(countOf(log.str(), "in drawVoronoiexe ...\n"), 2);
  EXPECT_EQ(countOf(log.str(), "=======VERTEX no : 0\n"), 2);
  EXPECT_EQ(view.liveLists(), 3);  // the pair replaced the earlier pair
}

}  // namespace
