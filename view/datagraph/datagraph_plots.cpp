#include "view/datagraph/datagraph_plots.h"

#include <algorithm>

#include "grid/kernel/grid_records.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"

namespace quorvel {
namespace {

void useColour(GlSink& sink, const Colour3& c) { sink.color(c.r, c.g, c.b); }

void drawAxes(const Colour3& colour, GlSink& sink) {
  sink.lineWidth(2.0);
  useColour(sink, colour);
  sink.begin(GlPrimitive::Lines);
  sink.vertex(-3.0, -2.0, 0.0);
  sink.vertex(3.0, -2.0, 0.0);
  sink.vertex(-3.0, -2.0, 0.0);
  sink.vertex(-3.0, 2.0, 0.0);
  sink.end();
}

// A maxy of 0 (nothing positive) would divide by zero.
double scaleOf(double maxy) { return maxy > 0.0 ? maxy : 1.0; }

double plotY(double v, double maxy) { return 4.0 * v / scaleOf(maxy) - 2.0; }

bool inRange(int value, int count) { return value >= 0 && value < count; }

// Whether the grid's history tables hold element e; says so when they do not.
bool storedElement(const VoronoiGrid* grid, int e, std::ostream& log) {
  if (!grid) return false;
  if (inRange(e, kHistoryCells)) return true;
  log << "element " << e << " is outside the stored elements" << endl;
  return false;
}

// The curve through the points (x(i), y(i)) for i from 0 to n - 1 in the
// plane z = 0, as one Lines primitive of the segments between neighbours.
template <class X, class Y>
void drawCurve(GlSink& sink, const Colour3& colour, int n, X x, Y y) {
  useColour(sink, colour);
  sink.begin(GlPrimitive::Lines);
  for (int i = 0; i + 1 < n; ++i) {
    sink.vertex(x(i), y(i), 0.0);
    sink.vertex(x(i + 1), y(i + 1), 0.0);
  }
  sink.end();
}

}  // namespace

double plotMeasuringLineProfile(const VoronoiGrid* grid, int t, const PlotColours& colours,
                                GlSink& sink, std::ostream& log) {
  log << "plotdataexe .." << endl;
  drawAxes(colours[1], sink);
  if (!grid) return 0.0;
  if (!inRange(t, kHistorySteps)) {
    log << "time index " << t << " is outside the stored steps" << endl;
    return 0.0;
  }
  double maxy = 0.0;
  for (int i = 0; i < kMeasuringPoints; ++i) maxy = std::max(maxy, grid->measuringSeries[i][t]);

  log << "measuring-line cuts through the following elements: ";
  for (int i = 0; i < kMeasuringPoints - 1; ++i) {
    if (i == 0 || grid->measuringLine[i].site != grid->measuringLine[i - 1].site)
      log << grid->measuringLine[i].site << ", ";
  }
  log << endl;

  drawCurve(
      sink, colours[2], kMeasuringPoints, [](int i) { return i / 20.0 - 3.0; },
      [&](int i) { return plotY(grid->measuringSeries[i][t], maxy); });
  return maxy;
}

double plotConcSeries(const VoronoiGrid* grid, int e, const PlotColours& colours, GlSink& sink,
                      std::ostream& log) {
  log << "plotdataexe .." << e << endl;
  drawAxes(colours[1], sink);
  if (!storedElement(grid, e, log)) return 0.0;
  const double* series = grid->concseries[e];
  double maxy = 0.0;
  for (int s = 0; s < kHistorySteps; ++s) maxy = std::max(maxy, series[s]);

  drawCurve(
      sink, colours[2], kHistorySteps, [](int s) { return s / 1000.0 - 3.0; },
      [&](int s) { return plotY(series[s], maxy); });
  return maxy;
}

double plotElementHistory(const VoronoiGrid* grid, int e, const PlotColours& colours, GlSink& sink,
                          std::ostream& log) {
  log << "plotdataexe .. elno=" << e << endl;
  drawAxes(colours[0], sink);
  if (!storedElement(grid, e, log)) return 0.0;
  const double* a = grid->historyA[e];
  const double* b = grid->historyB[e];
  const double* time = grid->historyTime.data();
  double maxA = 0.0, maxB = 0.0;
  for (int s = 0; s < kHistorySteps; ++s) {
    maxA = std::max(maxA, a[s]);
    maxB = std::max(maxB, b[s]);
  }
  const double maxy = std::max(maxA, maxB);
  // The last step time puts the curve's end at x = 1.2; before any run it is
  // 0, and the curve then starts and stays at the time origin.
  const double lastTime = time[kHistorySteps - 1];
  const double span = 0.25 * (lastTime != 0.0 ? lastTime : 1.0);

  auto curve = [&](const double* values, const Colour3& colour) {
    drawCurve(
        sink, colour, kHistorySteps, [&](int s) { return time[s] / span - 2.8; },
        [&](int s) { return plotY(values[s], maxy); });
  };
  curve(a, colours[1]);
  curve(b, colours[2]);
  return maxy;
}

int nextDoubleClickIndex(int counter) { return std::clamp(counter + 10, 0, kHistorySteps - 1); }

}  // namespace quorvel
