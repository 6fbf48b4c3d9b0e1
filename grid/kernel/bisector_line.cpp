#include "grid/kernel/bisector_line.h"

#include <cmath>

namespace quorvel {

SurfaceBisector surfaceBisector(const Vertexx& p, const Vertexx& q) {
  SurfaceBisector b;
  const double u[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
  const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  // Coincident vertices have no bisector: the zero normal forms no line.
  if (length > 0) {
    for (int c = 0; c < 3; ++c) b.n[c] = u[c] / length;
  }
  const double m[3] = {0.5 * (p.x + q.x), 0.5 * (p.y + q.y), 0.5 * (p.z + q.z)};
  b.d = b.n[0] * m[0] + b.n[1] * m[1] + b.n[2] * m[2];
  return b;
}

namespace {

// Planes whose normals are parallel in the xy-plane meet, if at all, in a
// line parallel to z = 0: its point is the one nearest the origin, its
// direction the unit vector along n_a x n_b.
bool horizontalLine(const SurfaceBisector& a, const SurfaceBisector& b, int indexA, int indexB,
                    IntersectionLine& line) {
  const double u[3] = {a.n[1] * b.n[2] - a.n[2] * b.n[1], a.n[2] * b.n[0] - a.n[0] * b.n[2],
                       a.n[0] * b.n[1] - a.n[1] * b.n[0]};
  const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
  if (uu == 0) return false;  // parallel planes
  // p = (d_a (n_b x u) + d_b (u x n_a)) / |u|^2 lies on both planes.
  const double bu[3] = {b.n[1] * u[2] - b.n[2] * u[1], b.n[2] * u[0] - b.n[0] * u[2],
                        b.n[0] * u[1] - b.n[1] * u[0]};
  const double ua[3] = {u[1] * a.n[2] - u[2] * a.n[1], u[2] * a.n[0] - u[0] * a.n[2],
                        u[0] * a.n[1] - u[1] * a.n[0]};
  const double length = std::sqrt(uu);
  for (int c = 0; c < 3; ++c) {
    line.point[c] = (a.d * bu[c] + b.d * ua[c]) / uu;
    line.direction[c] = u[c] / length;
  }
  line.neighbours[0] = indexA;
  line.neighbours[1] = indexB;
  return true;
}

}  // namespace

bool bisectorLine(SurfaceBisector a, SurfaceBisector b, int indexA, int indexB,
                  IntersectionLine& line) {
  if (std::fabs(a.d) < kBisectorOffsetTolerance) a.d = 0;
  if (std::fabs(b.d) < kBisectorOffsetTolerance) b.d = 0;
  const double D = a.n[0] * b.n[1] - b.n[0] * a.n[1];
  if (D == 0) return horizontalLine(a, b, indexA, indexB, line);
  line.point[0] = (a.d * b.n[1] - b.d * a.n[1]) / D;
  line.point[1] = (a.n[0] * b.d - b.n[0] * a.d) / D;
  line.point[2] = 0;
  line.direction[0] = (b.n[2] * a.n[1] - a.n[2] * b.n[1]) / D;
  line.direction[1] = (a.n[2] * b.n[0] - b.n[2] * a.n[0]) / D;
  line.direction[2] = 1;
  line.neighbours[0] = indexA;
  line.neighbours[1] = indexB;
  return true;
}

}  // namespace quorvel
