// Vector helpers and the line-triangle intersection.
#include <gtest/gtest.h>

#include <sstream>

#include "grid/voronoi_grid.h"
#include "platform/log.h"

// Checks the static vector helpers of the grid and the line-triangle intersection on small inputs
// whose results can be worked out by hand. Integer coordinates allow exact comparison nearly
// everywhere. The intersection runs through a table of cases that fixes the return value, the
// output point and the logged text together, and then through reordered triangle corners.
TEST(VectorKernel, CrossAndDotProducts) {
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  double z[3];
  VoronoiGrid::crossProduct(x, y, z);
  EXPECT_EQ(z[0], 0);
  EXPECT_EQ(z[1], 0);
  EXPECT_EQ(z[2], 1);
  EXPECT_EQ(VoronoiGrid::dotProduct(x, y), 0);
  const double a[3] = {2, -3, 5}, b[3] = {-1, 4, 2};
  double c[3];
  VoronoiGrid::crossProduct(a, b, c);
  EXPECT_EQ(c[0], -3 * 2 - 5 * 4);
  EXPECT_EQ(c[1], 5 * -1 - 2 * 2);
  EXPECT_EQ(c[2], 2 * 4 - (-3) * (-1));
  EXPECT_EQ(VoronoiGrid::dotProduct(a, b), -2 - 12 + 10);
  EXPECT_EQ(VoronoiGrid::dotProduct(c, a), 0);  // the product is orthogonal to both
  double in[3] = {2, -3, 5};
  // Written straight into the output, in[0] would become -26 before in[1] is formed, giving 47
  // instead of -9. All inputs have to be read before the first write.
  VoronoiGrid::crossProduct(in, b, in);  // output may alias an input
  EXPECT_EQ(in[0], c[0]);
  EXPECT_EQ(in[2], c[2]);
}

TEST(VectorKernel, SameSideCountsTheLineItselfAsInside) {
  const double A[3] = {0, 0, 0}, B[3] = {4, 0, 0}, C[3] = {1, 3, 0};
  // C lies at y = 3, so the side with positive y is the inside. onLine is past B at x = 7: the
  // whole line through A and B counts, not just the segment.
  const double above[3] = {2, 1, 0}, below[3] = {2, -1, 0}, onLine[3] = {7, 0, 0};
  EXPECT_TRUE(VoronoiGrid::sameSide(A, B, C, above));
  EXPECT_FALSE(VoronoiGrid::sameSide(A, B, C, below));
  EXPECT_TRUE(VoronoiGrid::sameSide(A, B, C, onLine));
}

TEST(VectorKernel, NormalizeAndTheZeroVector) {
  double v[3] = {3, 0, 4};
  VoronoiGrid::normalize(v);
  EXPECT_DOUBLE_EQ(v[0], 0.6);
  EXPECT_DOUBLE_EQ(v[2], 0.8);
  std::ostringstream out;
  // The capture starts after the normal case and lasts to the end of the test. The zero vector
  // must log its message without a newline and stay zero.
  quorvel::ScopedLogCapture capture(out);
  double zero[3] = {0, 0, 0};
  VoronoiGrid::normalize(zero);
  EXPECT_EQ(out.str(), "zero length");
  EXPECT_EQ(zero[0], 0);
  EXPECT_EQ(zero[1], 0);
  EXPECT_EQ(zero[2], 0);
}

namespace {

// One row of the table: the line P0 + t * D against the triangle A, B, C. The message is the
// entire expected log text, empty when the routine must stay silent.
struct LineCase {
  const char* name;
  double P0[3], D[3], A[3], B[3], C[3];
  bool hit;
  double X[3];  // expected point when hit
  const char* message;
};

// Integer coordinates, so every expected point is exact.
const LineCase kLineCases[] = {
    {"interior", {1, 1, -5}, {0, 0, 1}, {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, true, {1, 1, 0}, ""},
    {"vertex", {4, 0, 3}, {0, 0, -1}, {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, true, {4, 0, 0}, ""},
    {"edge", {2, 0, 7}, {0, 0, 2}, {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, true, {2, 0, 0}, ""},
    {"hypotenuse", {2, 2, 1}, {0, 0, 1}, {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, true, {2, 2, 0}, ""},
    {"negative t", {1, 1, 5}, {0, 0, 1}, {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, true, {1, 1, 0}, ""},
    {"slanted", {0, 0, 2}, {1, 1, -1}, {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, true, {2, 2, 0}, ""},
    {"tilted plane", {1, 1, 0}, {0, 0, 1}, {0, 0, 0}, {4, 0, 4}, {0, 4, 0}, true, {1, 1, 1}, ""},
    {"miss", {3, 3, -1}, {0, 0, 1}, {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, false, {}, ""},
    {"miss behind edge", {-1, 1, 2}, {0, 0, 1}, {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, false, {}, ""},
    {"parallel",
     {1, 1, 1},
     {1, 0, 0},
     {0, 0, 0},
     {4, 0, 0},
     {0, 4, 0},
     false,
     {},
     "Plane parallel to line.\n"},
    {"in plane",
     {1, 1, 0},
     {1, 2, 0},
     {0, 0, 0},
     {4, 0, 0},
     {0, 4, 0},
     false,
     {},
     "Plane parallel to line.\n"},
    {"degenerate",
     {1, 1, -1},
     {0, 0, 1},
     {0, 0, 0},
     {2, 2, 0},
     {4, 4, 0},
     false,
     {},
     "Plane parallel to line.\n"},
    {"point triangle",
     {0, 0, -1},
     {0, 0, 1},
     {1, 1, 1},
     {1, 1, 1},
     {1, 1, 1},
     false,
     {},
     "Plane parallel to line.\n"},
};

}  // namespace

// Hits may have any sign of t: the row "negative t" meets the plane at t = -5. In "slanted", z
// falls from 2 to 0 at t = 2, which gives (2, 2, 0), a point on the edge x + y = 4 that still
// counts as a hit.
TEST(VectorKernel, LineTriangleIntersectionTable) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    std::ostringstream log;
    quorvel::ScopedLogCapture capture(log);
    // A marker value that no row expects, so a write to the output on a miss shows up.
    double out[3] = {-77, -77, -77};
    const bool hit = VoronoiGrid::LineTriangleIntersection(out, c.P0, c.D, c.A, c.B, c.C);
    EXPECT_EQ(hit, c.hit);
    // Compared on hits and misses alike. A plain miss logs nothing, while a parallel line and a
    // triangle without area give the same message.
    EXPECT_EQ(log.str(), c.message);
    if (c.hit) {
      EXPECT_EQ(out[0], c.X[0]);
      EXPECT_EQ(out[1], c.X[1]);
      EXPECT_EQ(out[2], c.X[2]);
    } else {
      EXPECT_EQ(out[0], -77);  // untouched
      EXPECT_EQ(out[1], -77);
      EXPECT_EQ(out[2], -77);
    }
  }
}

TEST(VectorKernel, CornerOrderOfTheTriangleDoesNotMatter) {
  const double P0[3] = {1, 1, -5}, D[3] = {0, 0, 1};
  const double A[3] = {0, 0, 0}, B[3] = {4, 0, 0}, C[3] = {0, 4, 0};
  double out[3];
  // Each order used in this test is an odd permutation of A, B, C, so the triangle's normal points
  // the other way.
  EXPECT_TRUE(VoronoiGrid::LineTriangleIntersection(out, P0, D, A, C, B));
  EXPECT_TRUE(VoronoiGrid::LineTriangleIntersection(out, P0, D, C, B, A));
  const double outside[3] = {5, 1, -5};
  EXPECT_FALSE(VoronoiGrid::LineTriangleIntersection(out, outside, D, B, A, C));
}
