// The plots of the data-graph window: the profile along the grid's measuring
// line at one time step, one element's diffusion-test series, and the two
// reacting species of one element over time. Each draws its axes and curve
// through a GlSink in the plane z = 0 (axes from (-3, -2) to (3, -2) and from
// (-3, -2) to (-3, 2); a value v sits at y = 4 v / maxy - 2), writes its log
// lines and returns maxy, the largest plotted value (0 when none is positive).
//
// The grid is read, never written. A time index or element outside the
// stored tables draws the axes only, writes one line saying so and returns 0;
// a maxy of 0 scales by 1, so an all-zero curve lies on the time axis.
#pragma once

#include <array>
#include <ostream>

#include "view/core/gl_sink.h"
#include "view/core/view_state.h"

class VoronoiGrid;

namespace quorvel {

using PlotColours = std::array<Colour3, 20>;

// Measuring-line profile at time index t (0 .. kHistorySteps - 1).
double plotMeasuringLineProfile(const VoronoiGrid* grid, int t, const PlotColours& colours,
                                GlSink& sink, std::ostream& log);

// concseries of element e (0 .. kHistoryCells - 1) over every step.
double plotConcSeries(const VoronoiGrid* grid, int e, const PlotColours& colours, GlSink& sink,
                      std::ostream& log);

// historyA (green) and historyB (blue) of element e against historyTime.
double plotElementHistory(const VoronoiGrid* grid, int e, const PlotColours& colours, GlSink& sink,
                          std::ostream& log);

// The next time index of the canvas's double click: 10 further on, but, like
// the time slider, never past the last stored step (it stays there).
int nextDoubleClickIndex(int counter);

}  // namespace quorvel
