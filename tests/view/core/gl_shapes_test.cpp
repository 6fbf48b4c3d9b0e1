// The shapes every picture shares: crosses in both orders, segments as their
// own primitive or inside an open one, and a primitive begun only by a vertex.
#include "view/core/gl_shapes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "view/core/gl_sink.h"

namespace {

using quorvel::CrossOrder;
using quorvel::GlPrimitive;
using quorvel::PrimitiveOnDemand;
using quorvel::RecordingGlSink;

// The shape functions are called with this test-local type, so they can rely on nothing but
// readable x, y and z members of a point.
struct P {
  double x, y, z;
};

// Exact coordinates are kept, so callers compare with ==. at() throws when the primitive was never
// recorded, which fails the test instead of reading past the end.
std::vector<std::array<double, 3>> vertices(const RecordingGlSink& sink, size_t primitive) {
  std::vector<std::array<double, 3>> out;
  for (const auto& v : sink.primitives().at(primitive).vertices) out.push_back({v.x, v.y, v.z});
  return out;
}

TEST(GlShapes, CrossIsOneLinesPrimitiveInEitherOrder) {
  struct Case {
    CrossOrder order;
    std::vector<std::array<double, 3>> want;
  };
  // With centre (1, 2, 3) and size 0.5 an arm reaches 0.5 to both sides, so the x arm runs from
  // 0.5 to 1.5. XZY swaps the last two arms and leaves the end points alone.
  const Case cases[] = {
      {CrossOrder::XYZ,
       {{0.5, 2, 3}, {1.5, 2, 3}, {1, 1.5, 3}, {1, 2.5, 3}, {1, 2, 2.5}, {1, 2, 3.5}}},
      {CrossOrder::XZY,
       {{0.5, 2, 3}, {1.5, 2, 3}, {1, 2, 2.5}, {1, 2, 3.5}, {1, 1.5, 3}, {1, 2.5, 3}}},
  };
  for (const Case& c : cases) {
    RecordingGlSink sink;
    quorvel::cross(sink, P{1, 2, 3}, 0.5, c.order);
    ASSERT_EQ(sink.primitives().size(), 1u);
    EXPECT_EQ(sink.primitives()[0].primitive, GlPrimitive::Lines);
    EXPECT_EQ(vertices(sink, 0), c.want);
    EXPECT_EQ(sink.misuseCount(), 0);
  }
}

TEST(GlShapes, SegmentOwnsItsPrimitiveAndSegmentEndsJoinAnOpenOne) {
  RecordingGlSink sink;
  quorvel::segment(sink, P{0, 0, 0}, P{1, 2, 3});
  sink.lineWidth(4.0);  // legal between segments
  sink.begin(GlPrimitive::Lines);
  // Two calls of two vertices each land in the one open primitive, which gives the four vertices
  // counted below.
  quorvel::segmentEnds(sink, 1, 1, 1, 2, 2, 2);
  quorvel::segmentEnds(sink, P{3, 3, 3}, P{4, 4, 4});
  sink.end();
  ASSERT_EQ(sink.primitives().size(), 2u);
  EXPECT_EQ(vertices(sink, 0), (std::vector<std::array<double, 3>>{{0, 0, 0}, {1, 2, 3}}));
  EXPECT_EQ(sink.primitives()[1].vertices.size(), 4u);
  // The width set between the primitives has to be recorded with the second one.
  EXPECT_EQ(sink.primitives()[1].lineWidth, 4.0);
  EXPECT_EQ(sink.misuseCount(), 0);
}

TEST(GlShapes, PrimitiveOnDemandDrawsNothingWithoutAVertex) {
  RecordingGlSink sink;
  PrimitiveOnDemand none(sink, GlPrimitive::Polygon);
  none.finish();
  EXPECT_TRUE(sink.primitives().empty());

  // Both halves use the same sink, so the misuse count at the end also covers the finish above
  // that had no begin.
  PrimitiveOnDemand some(sink, GlPrimitive::Polygon);
  some.vertex(P{1, 0, 0});
  some.open();  // already begun: no second begin
  some.vertex(0, 1, 0);
  some.finish();
  some.finish();  // ended once only
  ASSERT_EQ(sink.primitives().size(), 1u);
  EXPECT_EQ(sink.primitives()[0].primitive, GlPrimitive::Polygon);
  EXPECT_EQ(sink.primitives()[0].vertices.size(), 2u);
  EXPECT_EQ(sink.misuseCount(), 0);
}

}  // namespace
