// Vector helpers of the grid: products, the same-side test, the
// line-triangle intersection and normalisation, on vectors of three doubles.
#include <cmath>

#include "grid/voronoi_grid.h"
#include "platform/log.h"

using quorvel::logStream;

void VoronoiGrid::crossProduct(const double* a, const double* b, double* out) {
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;  // written last so that out may be a or b
  out[1] = y;
  out[2] = z;
}

double VoronoiGrid::dotProduct(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

bool VoronoiGrid::sameSide(const double* A, const double* B, const double* C, const double* P) {
  const double u[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
  const double v[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
  const double w[3] = {P[0] - A[0], P[1] - A[1], P[2] - A[2]};
  double uv[3], uw[3];
  crossProduct(u, v, uv);
  crossProduct(u, w, uw);
  return dotProduct(uv, uw) >= 0;
}

// The whole line P0 + t D, any real t; a point on an edge counts as inside.
bool VoronoiGrid::LineTriangleIntersection(double* out, const double* P0, const double* D,
                                           const double* A, const double* B, const double* C) {
  const double ab[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
  const double ac[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
  double n[3];
  crossProduct(ab, ac, n);
  const double nd = dotProduct(n, D);
  if (nd == 0) {  // also a degenerate triangle, whose normal is zero
    logStream() << "Plane parallel to line.\n" << std::flush;
    return false;
  }
  const double ap[3] = {A[0] - P0[0], A[1] - P0[1], A[2] - P0[2]};
  const double t = dotProduct(n, ap) / nd;
  const double X[3] = {P0[0] + t * D[0], P0[1] + t * D[1], P0[2] + t * D[2]};
  if (sameSide(A, B, C, X) && sameSide(B, C, A, X) && sameSide(A, C, B, X)) {
    out[0] = X[0];
    out[1] = X[1];
    out[2] = X[2];
    return true;
  }
  return false;
}

void VoronoiGrid::normalize(double* v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0) {
    logStream() << "zero length" << std::flush;
    return;
  }
  v[0] /= length;
  v[1] /= length;
  v[2] /= length;
}
