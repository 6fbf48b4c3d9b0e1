// Test routines beside the geometry kernel; no command runs them.
#include <cmath>

#include "grid/voronoi_grid.h"
#include "platform/log.h"

using quorvel::endl;
using quorvel::logStream;

double VoronoiGrid::factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }

int VoronoiGrid::halfSpaceSide(const double* P0, const double* P, const double* nrm) {
  const double d[3] = {P[0] - P0[0], P[1] - P0[1], P[2] - P0[2]};
  return dotProduct(d, nrm) < 0 ? 0 : 1;
}

// Marks the sites on the convex hull of their x-y projection: i and j are
// hull sites when every other site lies on one side of the line through them
// (side 1 includes the line).
int VoronoiGrid::markConvexHull2D(Vertexx* sites, int n) {
  for (int k = 0; k < n; ++k) sites[k].surfaceVertex = false;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (i == j) continue;
      const double P0[3] = {sites[i].x, sites[i].y, 0};
      const double nrm[3] = {sites[i].y - sites[j].y, sites[j].x - sites[i].x, 0};
      int first = -1;
      bool oneSide = true;
      for (int k = 0; k < n && oneSide; ++k) {
        if (k == i || k == j) continue;
        const double P[3] = {sites[k].x, sites[k].y, 0};
        const int side = halfSpaceSide(P0, P, nrm);
        if (first < 0) first = side;
        oneSide = side == first;
      }
      if (oneSide) {
        sites[i].surfaceVertex = true;
        sites[j].surfaceVertex = true;
      }
    }
  }
  return n;
}

void VoronoiGrid::checkCellCorners(Vertexx* sites, int i) {
  sites[i].cellCorners.clear();
  const int inserted = collectCellCorners(sites, i);
  int present = 0;
  for (int k = 0; k < sites[i].cellCorners.size(); ++k) {
    if (sites[i].cellCorners[k] != nullptr) ++present;
  }
  if (inserted != present) logStream() << "HELPPPPPPPPPPPPPPPPPP!\n" << std::flush;
}

namespace {

double slope(double y) { return -y; }  // y' = -y

}  // namespace

// Integrates y' = -y, y(0) = 1 with several schemes and prints each series;
// the fourth-order, exact and adaptive series also go to rkTestResults.
void VoronoiGrid::testRungeKutta() {
  std::ostream& out = logStream();
  const int capacity = quorvel::kRkTestEntries;

  double h = 0.001;
  // Prints label and the values of `steps` steps from y = 1 by `step`.
  const auto series = [&](const char* label, int steps, double (*step)(double, double)) {
    double value = 1.0;
    out << label;
    for (int k = 0; k < steps; ++k) {
      value = step(value, h);
      out << value << ", ";
    }
    out << endl;
  };
  const auto euler = [](double y, double dt) { return y + dt * slope(y); };
  const auto midpoint = [](double y, double dt) { return y + dt * slope(y + 0.5 * dt * slope(y)); };
  series("rk results = ", 1000, euler);
  out << "============================\n" << std::flush;
  series("rk results = ", 1000, midpoint);
  series("rk2 results = ", 10000, midpoint);
  out << "============================\n" << std::flush;

  h = 0.01;
  double y = 1.0;
  double t = 0.0;
  int steps = 0;
  out << "rk4 results = " << endl;
  while (t < 10 && steps < capacity) {
    const double k1 = slope(y);
    const double k2 = slope(y + 0.5 * h * k1);
    const double k3 = slope(y + 0.5 * h * k2);
    const double k4 = slope(y + h * k3);
    y += h * (k1 + 2 * k2 + 2 * k3 + k4) / 6.0;
    t += h;
    rkTestResults[0][steps] = {y, t};
    ++steps;
    out << "t=" << t << ":" << y << ", " << endl;
  }
  out << "exact solution = " << endl;
  for (int k = 0; k < steps; ++k) {
    const double tk = rkTestResults[0][k].t;
    rkTestResults[1][k] = {std::exp(-tk), tk};
    out << "t=" << tk << ":" << std::exp(-tk) << ", " << endl;
  }
  out << "=========+++++++++++++++++++++++===================\n" << std::flush;

  // Cash-Karp: fifth-order solution and embedded fourth-order one; the step
  // is taken with the fourth-order value and the difference sets the next h.
  h = 0.01;
  y = 1.0;
  t = 0.0;
  steps = 0;
  out << "adaptive rk4 results = " << endl;
  out << "initial stepsize = " << h << endl;
  while (t < 5 && steps < capacity) {
    const double k1 = slope(y);
    const double k2 = slope(y + h * (k1 / 5.0));
    const double k3 = slope(y + h * (3.0 / 40.0 * k1 + 9.0 / 40.0 * k2));
    const double k4 = slope(y + h * (3.0 / 10.0 * k1 - 9.0 / 10.0 * k2 + 6.0 / 5.0 * k3));
    const double k5 =
        slope(y + h * (-11.0 / 54.0 * k1 + 5.0 / 2.0 * k2 - 70.0 / 27.0 * k3 + 35.0 / 27.0 * k4));
    const double k6 =
        slope(y + h * (1631.0 / 55296.0 * k1 + 175.0 / 512.0 * k2 + 575.0 / 13824.0 * k3 +
                       44275.0 / 110592.0 * k4 + 253.0 / 4096.0 * k5));
    const double y5 =
        y + h * (37.0 / 378.0 * k1 + 250.0 / 621.0 * k3 + 125.0 / 594.0 * k4 + 512.0 / 1771.0 * k6);
    const double y4 = y + h * (2825.0 / 27648.0 * k1 + 18575.0 / 48384.0 * k3 +
                               13525.0 / 55296.0 * k4 + 277.0 / 14336.0 * k5 + 0.25 * k6);
    const double delta = y5 - y4;
    y = y4;
    t += h;
    rkTestResults[2][steps] = {y, t};
    ++steps;
    out << " Delta1 = " << delta << endl;
    // A vanishing difference would make the step infinite: grow it fivefold.
    h = delta == 0 ? 5.0 * h : h * std::pow(std::fabs(0.001 / delta), 0.2);
    out << "new stepsize h=" << h << endl;
  }
  if (steps > 0) rkTestResults[2][steps - 1].value = -1000.0;
}
