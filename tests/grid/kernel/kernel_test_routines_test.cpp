// The test routines beside the kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"

namespace {

// Checks small numeric routines of the grid against values worked out by hand. The Runge-Kutta
// test looks at one run from two sides: the logged text, cut at newlines by this helper so that
// checks can address lines by number, and grid.rkTestResults, whose rows 0, 1 and 2 hold the
// fixed-step, exact and adaptive values. Point counts taken from the tables give the positions of
// later headings in the log.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

}  // namespace

TEST(KernelTestRoutines, FactorialAndHalfSpace) {
  EXPECT_EQ(VoronoiGrid::factorial(1), 1.0);
  EXPECT_EQ(VoronoiGrid::factorial(5), 120.0);
  // 20! is above 2^53 but has 18 factors of two, so a double holds it exactly and plain equality
  // works.
  EXPECT_EQ(VoronoiGrid::factorial(20), 2432902008176640000.0);
  const double P0[3] = {1, 1, 0}, nrm[3] = {0, 1, 0};
  const double above[3] = {5, 2, 9}, on[3] = {-3, 1, 0}, below[3] = {1, 0.5, 0};
  EXPECT_EQ(VoronoiGrid::halfSpaceSide(P0, above, nrm), 1);
  EXPECT_EQ(VoronoiGrid::halfSpaceSide(P0, on, nrm), 1);
  EXPECT_EQ(VoronoiGrid::halfSpaceSide(P0, below, nrm), 0);
}

TEST(KernelTestRoutines, ConvexHullOfAProjectedPointSet) {
  // A square with a point inside and a point in the middle of an edge.
  const double xy[6][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 2}, {2, 0}};
  Vertexx* sites = quorvel::allocateRecords<Vertexx>(6);
  for (int k = 0; k < 6; ++k) {
    sites[k].x = xy[k][0];
    sites[k].y = xy[k][1];
    sites[k].z = k;  // ignored
    sites[k].surfaceVertex = true;
  }
  // The return is 6 although five sites stay marked, so it is not the hull size. Site 4 at (1, 2)
  // is inside and loses its mark; site 5 at (2, 0) lies on an edge and keeps it.
  EXPECT_EQ(VoronoiGrid::markConvexHull2D(sites, 6), 6);
  const bool onHull[6] = {true, true, true, true, false, true};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(sites[k].surfaceVertex, onHull[k]) << "site " << k;
  quorvel::releaseRecords(sites);
}

TEST(KernelTestRoutines, RungeKuttaValuesAndLines) {
  VoronoiGrid grid(nullptr);
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    grid.testRungeKutta();
  }
  const std::vector<std::string> l = lines(out.str());
  ASSERT_GT(l.size(), 2010u);
  // Euler, midpoint 1000 and 10000 steps, each on one line.
  EXPECT_EQ(l[0].rfind("rk results = 0.999, 0.998001, ", 0), 0u);
  EXPECT_EQ(l[1], "============================");
  EXPECT_EQ(l[2].rfind("rk results = 0.999, 0.998002, ", 0), 0u);
  EXPECT_EQ(l[3].rfind("rk2 results = 0.999, 0.998002, ", 0), 0u);
  EXPECT_EQ(l[4], "============================");
  EXPECT_EQ(l[5], "rk4 results = ");
  EXPECT_EQ(l[6], "t=0.01:0.99005, ");
  // Fourth order with h = 0.01 is exact to about 1e-10 here.
  int rk4 = 0;
  while (rk4 < 20000 && grid.rkTestResults[0][rk4].t != 0) ++rk4;
  // The count stops at the first t of 0. A thousand steps of 0.01 reach t = 10, and one more point
  // is accepted.
  EXPECT_GE(rk4, 1000);
  EXPECT_LE(rk4, 1001);
  for (int k = 0; k < rk4; ++k) {
    const RkTestPoint p = grid.rkTestResults[0][k];
    EXPECT_NEAR(p.value, std::exp(-p.t), 1e-9) << "t=" << p.t;
    EXPECT_EQ(grid.rkTestResults[1][k].t, p.t);
    EXPECT_EQ(grid.rkTestResults[1][k].value, std::exp(-p.t));
  }
  EXPECT_NEAR(grid.rkTestResults[0][99].t, 1.0, 1e-12);
  EXPECT_NEAR(grid.rkTestResults[0][99].value, std::exp(-1.0), 1e-10);
  // Six lines precede the rk4 points, which take one line each: 1000 points put this heading at
  // l[1006] and the adaptive separator at l[2007].
  const std::size_t exact = 6 + rk4;
  EXPECT_EQ(l[exact], "exact solution = ");
  EXPECT_EQ(l[exact + 1], "t=0.01:0.99005, ");
  const std::size_t adaptive = exact + 1 + rk4;
  EXPECT_EQ(l[adaptive], "=========+++++++++++++++++++++++===================");
  EXPECT_EQ(l[adaptive + 1], "adaptive rk4 results = ");
  EXPECT_EQ(l[adaptive + 2], "initial stepsize = 0.01");
  EXPECT_EQ(l[adaptive + 3].rfind(" Delta1 = ", 0), 0u);
  EXPECT_EQ(l[adaptive + 4].rfind("new stepsize h=", 0), 0u);
  // Adaptive run: steps until t reaches 5, values close to exp(-t), the last
  // one replaced by the closing mark.
  int steps = 0;
  while (steps < 20000 && grid.rkTestResults[2][steps].t != 0) ++steps;
  ASSERT_GE(steps, 2);
  // After three heading lines each step logs two lines, its Delta1 and its new step size, so half
  // the rest is the step count.
  EXPECT_EQ((l.size() - adaptive - 3) / 2, static_cast<std::size_t>(steps));
  EXPECT_GE(grid.rkTestResults[2][steps - 1].t, 5.0);
  EXPECT_LT(grid.rkTestResults[2][steps - 2].t, 5.0);
  EXPECT_EQ(grid.rkTestResults[2][steps - 1].value, -1000.0);
  // Stops one short, because the last entry holds the -1000 mark instead of a solution value.
  for (int k = 0; k + 1 < steps; ++k) {
    const RkTestPoint p = grid.rkTestResults[2][k];
    EXPECT_NEAR(p.value, std::exp(-p.t), 0.01) << "t=" << p.t;
  }
}
