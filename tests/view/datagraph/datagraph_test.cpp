// The data-graph plots drawn through a recording sink.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "grid/kernel/grid_records.h"
#include "grid/voronoi_grid.h"
#include "view/core/gl_sink.h"
#include "view/datagraph/datagraph_plots.h"

using namespace quorvel;

namespace {

// One grid for the suite: its history tables are large.
VoronoiGrid& sharedGrid() {
  // The grid is never deleted and keeps its contents between tests, so tests that need known
  // values call clearTables first.
  static VoronoiGrid* grid = new VoronoiGrid(nullptr);
  return *grid;
}

void clearTables(VoronoiGrid& g) {
  for (int i = 0; i < kMeasuringPoints; ++i) {
    g.measuringLine[i] = MeasuringPoint{};
    for (int s = 0; s < kHistorySteps; ++s) g.measuringSeries[i][s] = 0.0;
  }
  // Only these element rows are cleared, which avoids walking the full tables. A test that plots
  // another element must add its row here, or it may see values left by an earlier test.
  for (int e : {0, 1, 7, kHistoryCells - 1})
    for (int s = 0; s < kHistorySteps; ++s)
      g.concseries[e][s] = g.historyA[e][s] = g.historyB[e][s] = 0.0;
  for (int s = 0; s < kHistorySteps; ++s) g.historyTime[s] = 0.0;
}

struct Plot {
  RecordingGlSink sink;
  std::ostringstream log;
  // No plot here is expected to return -1, so a result that was never stored can't pass for a
  // maximum of 0.
  double maxy = -1.0;
};

const PlotColours kColours = defaultColourTable();

// Exact comparison is right here: the colours are table entries handed through without arithmetic.
bool sameColour(const RecordedColor& c, const Colour3& k) {
  return c.r == k.r && c.g == k.g && c.b == k.b;
}

void expectAxes(const RecordingGlSink& sink, const Colour3& colour) {
  const auto segs = sink.segments();
  // A failed ASSERT leaves only this helper, not the calling test, so callers check the segment
  // count themselves before they index.
  ASSERT_GE(segs.size(), 2u);
  // The axes come first, ahead of the curve: the time axis along y = -2 and the value axis from
  // there up to y = 2. That height of 4 is the factor in the expected curve heights.
  EXPECT_EQ(segs[0].lineWidth, 2.0);
  EXPECT_EQ(segs[0].a.x, -3.0);
  EXPECT_EQ(segs[0].a.y, -2.0);
  EXPECT_EQ(segs[0].b.x, 3.0);
  EXPECT_EQ(segs[0].b.y, -2.0);
  EXPECT_EQ(segs[1].a.x, -3.0);
  EXPECT_EQ(segs[1].b.x, -3.0);
  EXPECT_EQ(segs[1].b.y, 2.0);
  EXPECT_TRUE(sameColour(segs[0].a.color, colour));
  EXPECT_TRUE(sameColour(segs[1].b.color, colour));
  EXPECT_EQ(sink.misuseCount(), 0);
}

// Covers x and y only; a NaN or infinity there is what a division by a zero maximum or time range
// would leave.
bool allFinite(const RecordingGlSink& sink) {
  for (const auto& s : sink.segments())
    if (!std::isfinite(s.a.x) || !std::isfinite(s.a.y) || !std::isfinite(s.b.x) ||
        !std::isfinite(s.b.y))
      return false;
  return true;
}

TEST(MeasuringLineProfile, ScalesThePeakToTheTopAndListsTheCutElements) {
  VoronoiGrid& g = sharedGrid();
  clearTables(g);
  const int t = 999;
  for (int i = 0; i < kMeasuringPoints; ++i) g.measuringSeries[i][t] = i < 50 ? i * 0.1 : 0.5;
  g.measuringSeries[10][t] = 8.0;        // the peak
  g.measuringSeries[10][t + 1] = 100.0;  // another step: must not count
  // Sites 3 3 5 5 5 3 9 ... 9; point 99 (the last) differs but is not listed.
  const int sites[7] = {3, 3, 5, 5, 5, 3, 9};
  // An element is logged whenever the site differs from the one before, so 3 appears again after
  // the run of 5s: 3, 5, 3, 9. The change to 42 at the last point is left out.
  for (int i = 0; i < kMeasuringPoints; ++i) g.measuringLine[i].site = i < 7 ? sites[i] : 9;
  g.measuringLine[99].site = 42;

  Plot p;
  p.maxy = plotMeasuringLineProfile(&g, t, kColours, p.sink, p.log);
  EXPECT_EQ(p.maxy, 8.0);
  EXPECT_EQ(p.log.str(),
            "plotdataexe ..\n"
            "measuring-line cuts through the following elements: 3, 5, 3, 9, \n");
  expectAxes(p.sink, kColours[1]);
  const auto segs = p.sink.segments();
  // One hundred points are joined by 99 segments, after the two axis segments.
  ASSERT_EQ(segs.size(), 2u + 99u);
  for (int i = 0; i < 99; ++i) {
    const auto& s = segs[2 + i];
    // Twenty points make one unit: point 0 sits at -3 and point 99 at 99/20 - 3 = 1.95.
    EXPECT_DOUBLE_EQ(s.a.x, i / 20.0 - 3.0);
    EXPECT_DOUBLE_EQ(s.b.x, (i + 1) / 20.0 - 3.0);
    // Values are scaled by the peak: 8.0 gives 4 * 8/8 - 2 = 2, and 0.5 gives -1.75.
    EXPECT_DOUBLE_EQ(s.a.y, 4.0 * g.measuringSeries[i][t] / 8.0 - 2.0);
    EXPECT_DOUBLE_EQ(s.b.y, 4.0 * g.measuringSeries[i + 1][t] / 8.0 - 2.0);
    EXPECT_EQ(s.a.z, 0.0);
    EXPECT_TRUE(sameColour(s.a.color, kColours[2]));
  }
  EXPECT_DOUBLE_EQ(segs[2 + 10].a.y, 2.0);  // the peak reaches the axis top
}

TEST(MeasuringLineProfile, AllZeroValuesLieOnTheTimeAxis) {
  VoronoiGrid& g = sharedGrid();
  clearTables(g);
  Plot p;
  p.maxy = plotMeasuringLineProfile(&g, 0, kColours, p.sink, p.log);
  EXPECT_EQ(p.maxy, 0.0);
  // The peak is 0 here, so scaling by it unguarded would give 0/0. Finite values are required
  // before the heights are compared.
  ASSERT_TRUE(allFinite(p.sink));
  for (const auto& s : p.sink.segments()) {
    // This segment rises to y = 2 by design, so it is left out of the check that everything lies
    // at -2.
    if (s.a.x == -3.0 && s.b.x == -3.0) continue;  // the value axis
    EXPECT_EQ(s.a.y, -2.0);
    EXPECT_EQ(s.b.y, -2.0);
  }
}

TEST(MeasuringLineProfile, TimeIndexOutsideTheStoredStepsDrawsAxesOnly) {
  VoronoiGrid& g = sharedGrid();
  // Valid steps are 0 to kHistorySteps - 1, so kHistorySteps itself is the first one rejected. The
  // tables need no clearing, since they must not be read.
  for (int t : {-1, kHistorySteps, kHistorySteps + 10}) {
    Plot p;
    p.maxy = plotMeasuringLineProfile(&g, t, kColours, p.sink, p.log);
    EXPECT_EQ(p.maxy, 0.0);
    EXPECT_EQ(p.sink.segments().size(), 2u) << t;
    EXPECT_EQ(p.log.str(),
              "plotdataexe ..\ntime index " + std::to_string(t) + " is outside the stored steps\n");
  }
}

TEST(ElementHistory, BothSpeciesShareOneScaleAndTheTimeAxisEndsAtOnePointTwo) {
  VoronoiGrid& g = sharedGrid();
  clearTables(g);
  const int e = 7;
  for (int s = 0; s < kHistorySteps; ++s) {
    g.historyTime[s] = 0.01 * s;
    g.historyA[e][s] = 1.0;
    // The single 4.0 sets the scale for both curves. A, constant at 1.0, must then lie at 4 * 1/4
    // - 2 = -1; on a scale of its own it would lie at the top.
    g.historyB[e][s] = s == 2500 ? 4.0 : 2.0;  // B has the larger maximum
  }
  g.historyA[e + 1][0] = 99.0;  // a neighbouring element must not count

  Plot p;
  p.maxy = plotElementHistory(&g, e, kColours, p.sink, p.log);
  EXPECT_EQ(p.maxy, 4.0);
  EXPECT_EQ(p.log.str(), "plotdataexe .. elno=7\n");
  expectAxes(p.sink, kColours[0]);
  const auto segs = p.sink.segments();
  // Each species has 5000 steps and so 4999 segments. All of A comes before B, which puts the
  // first B segment at index 2 + 4999.
  ASSERT_EQ(segs.size(), 2u + 2u * 4999u);
  const auto& firstA = segs[2];
  const auto& lastA = segs[2 + 4998];
  const auto& firstB = segs[2 + 4999];
  EXPECT_DOUBLE_EQ(firstA.a.x, -2.8);
  // Times are stretched over 4 units from -2.8, so the last stored time, 49.99, falls on 1.2
  // whatever its size.
  EXPECT_DOUBLE_EQ(lastA.b.x, 1.2);
  EXPECT_DOUBLE_EQ(firstA.a.y, 4.0 * 1.0 / 4.0 - 2.0);
  EXPECT_DOUBLE_EQ(firstB.a.y, 4.0 * 2.0 / 4.0 - 2.0);
  EXPECT_DOUBLE_EQ(segs[2 + 4999 + 2500].a.y, 2.0);
  EXPECT_TRUE(sameColour(firstA.a.color, kColours[1]));
  EXPECT_TRUE(sameColour(firstB.a.color, kColours[2]));
}

TEST(ElementHistory, NoRunYetDrawsFiniteCoordinates) {
  VoronoiGrid& g = sharedGrid();
  clearTables(g);
  Plot p;
  // With the tables cleared, both the largest value and the time range are 0, so neither may be
  // used as a divisor as it stands.
  p.maxy = plotElementHistory(&g, 0, kColours, p.sink, p.log);
  EXPECT_EQ(p.maxy, 0.0);
  EXPECT_TRUE(allFinite(p.sink));
}

TEST(ConcSeries, ThousandStepsPerUnitAcrossTheCanvas) {
  VoronoiGrid& g = sharedGrid();
  clearTables(g);
  const int e = kHistoryCells - 1;
  // The sawtooth peaks at 99, first at step 99, so the segment starting there must reach the axis
  // top.
  for (int s = 0; s < kHistorySteps; ++s) g.concseries[e][s] = s % 100;
  Plot p;
  p.maxy = plotConcSeries(&g, e, kColours, p.sink, p.log);
  EXPECT_EQ(p.maxy, 99.0);
  EXPECT_EQ(p.log.str(), "plotdataexe .." + std::to_string(e) + "\n");
  expectAxes(p.sink, kColours[1]);
  const auto segs = p.sink.segments();
  ASSERT_EQ(segs.size(), 2u + 4999u);
  EXPECT_DOUBLE_EQ(segs[2].a.x, -3.0);
  // The x position comes from the step number and not from historyTime: the last step lies at
  // 4999/1000 - 3 = 1.999.
  EXPECT_DOUBLE_EQ(segs.back().b.x, 4999 / 1000.0 - 3.0);
  EXPECT_DOUBLE_EQ(segs[2 + 99].a.y, 2.0);
  EXPECT_TRUE(sameColour(segs[2].a.color, kColours[2]));
}

// The spin box reaches innervorosize, one past the last inner element, and
// the grid may hold more inner sites than the history tables have rows.
TEST(ElementPlots, ElementsOutsideTheTablesDrawAxesOnly) {
  VoronoiGrid& g = sharedGrid();
  // kHistoryCells is one past the last row and the others lie further out on both sides. Each plot
  // has to reject them before it reads a row.
  for (int e : {-1, kHistoryCells, kHistoryCells + 500}) {
    Plot a, b;
    a.maxy = plotElementHistory(&g, e, kColours, a.sink, a.log);
    b.maxy = plotConcSeries(&g, e, kColours, b.sink, b.log);
    EXPECT_EQ(a.maxy, 0.0);
    EXPECT_EQ(b.maxy, 0.0);
    EXPECT_EQ(a.sink.segments().size(), 2u);
    EXPECT_EQ(b.sink.segments().size(), 2u);
    const std::string tail = "element " + std::to_string(e) + " is outside the stored elements\n";
    // The opening line is written before the element is checked, so it comes ahead of the message
    // even when nothing is plotted.
    EXPECT_EQ(a.log.str(), "plotdataexe .. elno=" + std::to_string(e) + "\n" + tail);
    EXPECT_EQ(b.log.str(), "plotdataexe .." + std::to_string(e) + "\n" + tail);
  }
}

TEST(DataGraphPlots, WithoutAGridOnlyTheAxesAndTheOpeningLine) {
  Plot p;
  // Step 5 is a valid index, so the missing grid alone cuts the plot short, and no message is
  // logged for it.
  p.maxy = plotMeasuringLineProfile(nullptr, 5, kColours, p.sink, p.log);
  EXPECT_EQ(p.maxy, 0.0);
  EXPECT_EQ(p.log.str(), "plotdataexe ..\n");
  EXPECT_EQ(p.sink.segments().size(), 2u);
}

// Like the time slider, the double click stops at the last stored step.
TEST(DoubleClickIndex, StepsByTenAndStopsAtTheLastStoredStep) {
  int counter = 0;
  counter = nextDoubleClickIndex(counter);
  EXPECT_EQ(counter, 10);
  EXPECT_EQ(nextDoubleClickIndex(10), 20);
  // The counter is 10 * i until it reaches 4990 at i = 499; the next call gives 4999, and the
  // remaining 500 must leave it there.
  for (int i = 2; i <= 1000; ++i) {
    counter = nextDoubleClickIndex(counter);
    ASSERT_GE(counter, 0);
    ASSERT_LT(counter, kHistorySteps);
  }
  EXPECT_EQ(counter, kHistorySteps - 1);
  EXPECT_EQ(nextDoubleClickIndex(4980), 4990);
  // A step of 10 from 4990 would give 5000, one past the end, so the last step is shortened to 9.
  EXPECT_EQ(nextDoubleClickIndex(4990), 4999);
  EXPECT_EQ(nextDoubleClickIndex(4999), 4999);
}

}  // namespace
