// The cut of a horizontal plane with edges given by a table: the cut points in
// table order, where along which edge they lie, and the strict tests.
#include "view/grid/tetra_edges.h"

#include <gtest/gtest.h>

namespace {

using quorvel::PlaneCut;
using quorvel::planeCuts;

struct P {
  double x, y, z;
};

TEST(PlaneCuts, TriangleCutsReportTheirEdgeAndPosition) {
  // Q0 below, Q1 and Q2 above the plane z = 0.25: Q0-Q2 first, then Q0-Q1.
  const P q[3] = {{0, 0, 0}, {4, 0, 1}, {0, 8, 0.5}};
  const P* c[3] = {&q[0], &q[1], &q[2]};
  PlaneCut out[3];
  ASSERT_EQ(planeCuts(c, quorvel::kCutTriangleEdges, 0.25, out), 2);
  EXPECT_EQ(out[0].edge, 0);
  EXPECT_DOUBLE_EQ(out[0].s, 0.5);
  EXPECT_DOUBLE_EQ(out[0].x, 0.0);
  EXPECT_DOUBLE_EQ(out[0].y, 4.0);
  EXPECT_EQ(out[1].edge, 1);
  EXPECT_DOUBLE_EQ(out[1].s, 0.25);
  EXPECT_DOUBLE_EQ(out[1].x, 1.0);
  EXPECT_DOUBLE_EQ(out[1].y, 0.0);
}

TEST(PlaneCuts, EdgesDownwardsAreCutFromTheirFirstEnd) {
  // The edge runs from z = 1 down to z = 0: s counts from its first end.
  const P q[3] = {{2, 0, 1}, {0, 0, 5}, {0, 0, 0}};
  const P* c[3] = {&q[0], &q[1], &q[2]};
  PlaneCut out[3];
  ASSERT_EQ(planeCuts(c, quorvel::kCutTriangleEdges, 0.75, out), 2);
  EXPECT_EQ(out[0].edge, 0);
  EXPECT_DOUBLE_EQ(out[0].s, 0.25);
  EXPECT_DOUBLE_EQ(out[0].x, 1.5);
  EXPECT_EQ(out[1].edge, 2);
}

TEST(PlaneCuts, APlaneThroughACornerOrAlongAFlatEdgeCutsNone) {
  const P q[3] = {{0, 0, 0.5}, {1, 0, 0.5}, {0, 1, 0.5}};
  const P* c[3] = {&q[0], &q[1], &q[2]};
  PlaneCut out[3];
  EXPECT_EQ(planeCuts(c, quorvel::kCutTriangleEdges, 0.5, out), 0);
  const P r[3] = {{0, 0, 0.5}, {1, 0, 0}, {0, 1, 1}};
  const P* d[3] = {&r[0], &r[1], &r[2]};
  ASSERT_EQ(planeCuts(d, quorvel::kCutTriangleEdges, 0.5, out), 1);
  EXPECT_EQ(out[0].edge, 2);  // only Q1-Q2, which does not end at the plane

  // Q2 on the plane, Q0 above or below it: Q0-Q2 ends at the plane from
  // either side and is not cut; only Q0-Q1 is.
  for (double z0 : {1.0, 0.0}) {
    const P t[3] = {{0, 0, z0}, {1, 0, 1.0 - z0}, {0, 1, 0.5}};
    const P* e[3] = {&t[0], &t[1], &t[2]};
    ASSERT_EQ(planeCuts(e, quorvel::kCutTriangleEdges, 0.5, out), 1) << z0;
    EXPECT_EQ(out[0].edge, 1) << z0;
  }
}

}  // namespace
