// The grid wire, cell and plane commands of the view under a real GL
// context: the lines they write and the lists they leave.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <sstream>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "support/gl_window.h"
#include "support/qt_app.h"
#include "view/core/gl_graphics.h"

namespace {

// Brings up the Qt application first, since no widget can exist without one, and returns with the
// view's context current so callers can issue GL calls at once. A failed exposure is recorded but
// does not stop the test.
std::unique_ptr<GLGraphics> makeView(VoronoiGrid* grid) {
  ensureQtApp();
  auto view = std::make_unique<GLGraphics>(QGLFormat::defaultFormat(), nullptr, grid, nullptr);
  GLGraphics& v = *view;
  EXPECT_TRUE(showAtSize(v, QSize(200, 100), [&v] { return v.isValid(); }))
      << "the view was not exposed at 200 x 100";
  view->makeCurrent();
  return view;
}

// Probes names 1 to 200 with glIsList, so a list with a higher name would go uncounted.
int liveListCount(GLGraphics& view) {
  view.makeCurrent();
  int n = 0;
  for (GLuint i = 1; i <= 200; ++i) n += glIsList(i) ? 1 : 0;
  return n;
}

// The unit corner tetrahedron as sites 0-3 and as the one node of the ring.
struct UnitTetraGrid {
  UnitTetraGrid() {
    g.vorosize = 4;
    g.voroVertex = quorvel::allocateRecords<Vertexx>(4);
    const double pos[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 4; ++i) {
      Vertexx& v = g.voroVertex[i];
      v.index = i;
      v.x = pos[i][0];
      v.y = pos[i][1];
      v.z = pos[i][2];
      // The ring's corners are RingPoint pointers, so the coordinates are stored a second time
      // here.
      points[i] = {pos[i][0], pos[i][1], pos[i][2]};
    }
    g.tetrasize = 1;
    g.tetragrid = quorvel::allocateRecords<Tetra>(1);
    g.tetraNodeList.emplace_back();
    for (int c = 0; c < 4; ++c) {
      g.tetragrid[0].sites[c] = &g.voroVertex[c];
      g.tetraNodeList.back().corners[c] = &points[c];
    }
  }
  VoronoiGrid g{nullptr};
  // The ring in g points into this array, so a copied or moved fixture would leave those pointers
  // at the old object.
  RingPoint points[4];
};

TEST(GridWireViewsGL, CommandsWriteTheirLinesAndKeepOneMainList) {
  UnitTetraGrid grid;
  // Declared after grid, so the view is destroyed before the grid it was given by raw pointer.
  auto view = makeView(&grid.g);
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    view->showElementGrid(-2000, false);
    view->drawVoronoi();
    view->changeplane(15);
    view->changeplane(16);
  }
  // The unit corner tetrahedron has volume 1/6, printed to six digits; the two plane changes must
  // log nothing.
  EXPECT_EQ(log.str(),
            "drawing wire grids as selected ...\ndrawing ...\n"
            "TOTAL SUM TETRA VOLUME =0.166667\n");
  EXPECT_NE(view->mainList, 0u);
  // Four commands leave one list, so a replaced list that was not deleted would raise this count.
  EXPECT_EQ(liveListCount(*view), 1);
}

}  // namespace
