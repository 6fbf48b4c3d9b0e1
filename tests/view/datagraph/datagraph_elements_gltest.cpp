// The data-graph window's element spin box against the history tables.
#include <gtest/gtest.h>

#include <QSpinBox>

#include "grid/kernel/grid_records.h"
#include "grid/voronoi_grid.h"
#include "support/qt_app.h"
#include "view/datagraph/datagraph.h"

namespace {

// The spin box reaches the grid's inner elements, but no further than the
// history tables go.
TEST(DataGraphElements, SpinBoxStopsAtTheLastStoredElement) {
  ensureQtApp();
  const struct {
    int inner, max;
  } cases[] = {{37, 37},
               {quorvel::kHistoryCells - 1, quorvel::kHistoryCells - 1},
               {quorvel::kHistoryCells, quorvel::kHistoryCells - 1},
               {5000, 1999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inner);
    VoronoiGrid g(nullptr);
    g.innervorosize = c.inner;
    datagraph w(nullptr, &g);
    EXPECT_EQ(w.elementSpinBox->maximum(), c.max);
    w.elementSpinBox->setValue(c.inner);
    EXPECT_EQ(w.elno, c.max);
  }
}

}  // namespace
