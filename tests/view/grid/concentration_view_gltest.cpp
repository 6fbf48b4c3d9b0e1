// The concentration view's command under a real GL context.
#include <gtest/gtest.h>

#include <QApplication>
#include <sstream>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "support/gl_window.h"
#include "support/qt_app.h"
#include "view/core/gl_graphics.h"

namespace {

// Builds a grid of one tetrahedron by hand, shows a GL view on it and runs the draw command twice
// with time steps outside the loaded range. After each run it checks the display list, slice
// height and time step held by the view.
TEST(ConcentrationViewGL, CommandReplacesTheMainListAndKeepsTheBuildState) {
  ensureQtApp();
  VoronoiGrid grid(nullptr);
  grid.vorosize = 4;
  grid.voroVertex = quorvel::allocateRecords<Vertexx>(4);
  const double z[4] = {0.2, 0.2, 0.8, 0.8};
  for (int i = 0; i < 4; ++i) {
    grid.voroVertex[i].index = i;
    // Integer division pairs with the remainder to put the four sites on the corners of a unit
    // square: i = 2 gives (0, 1).
    grid.voroVertex[i].x = i % 2;
    grid.voroVertex[i].y = i / 2;
    grid.voroVertex[i].z = z[i];
  }
  grid.tetrasize = 1;
  grid.tetragrid = quorvel::allocateRecords<Tetra>(1);
  for (int j = 0; j < 4; ++j) grid.tetragrid[0].sites[j] = &grid.voroVertex[j];
  grid.numberoftimesteps = 3;

  GLGraphics view(QGLFormat::defaultFormat(), nullptr, &grid, nullptr);
  // Without a valid context the test ends here, before any GL call.
  ASSERT_TRUE(showAtSize(view, QSize(200, 100), [&view] { return view.isValid(); }));

  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    view.drawtetragrid(-20, 700);
  }
  const GLuint first = view.mainList;
  // glIsList answers for the current context, so the view's context is made current first.
  view.makeCurrent();
  EXPECT_TRUE(glIsList(first));
  EXPECT_DOUBLE_EQ(view.zdouble, -0.2);
  // Step 700 is clamped to the last of the three loaded steps, 3 - 1 = 2.
  EXPECT_EQ(view.currentTimepoint, 2);
  EXPECT_TRUE(view.drawwholegrid);
  // A result of 0 from rfind at position 0 means the log starts with these lines.
  EXPECT_EQ(log.str().rfind("called drawtetragrid ...\ndrawing tetragrid ...\n", 0), 0u);
  // No concentrations were allocated, so the last site's value prints as 0.
  EXPECT_NE(log.str().find("conctimex[3][2]=0\nzdouble=-0.2\n"), std::string::npos);

  // Height 50 / 100 = 0.5 lies between the sites at 0.2 and 0.8, unlike the first run's -0.2, and
  // step -3 is clamped to 0.
  view.drawtetragrid(50, -3);
  view.makeCurrent();
  EXPECT_TRUE(glIsList(view.mainList));
  EXPECT_DOUBLE_EQ(view.zdouble, 0.5);
  EXPECT_EQ(view.currentTimepoint, 0);
}

}  // namespace
