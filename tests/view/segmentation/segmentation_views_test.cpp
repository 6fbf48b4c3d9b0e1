/*
 * Checks what the selection cross and the test triangle send to the sink, and what the sink itself
 * counts as misuse. Drawing goes to a RecordingGlSink, so the tests need no window, and the log
 * goes to a string stream. A test draws first, then reads back the segments or primitives in the
 * order they were sent.
 */
#include "view/segmentation/segmentation_views.h"

#include <gtest/gtest.h>

#include <sstream>

#include "view/core/gl_sink.h"

namespace {

using quorvel::GlPrimitive;
using quorvel::RecordedSegment;
using quorvel::RecordingGlSink;

// Compares both ends in order, so a segment drawn from its far end fails although it would look
// the same.
void expectSegment(const RecordedSegment& s, double x0, double y0, double z0, double x1, double y1,
                   double z1) {
  EXPECT_DOUBLE_EQ(s.a.x, x0);
  EXPECT_DOUBLE_EQ(s.a.y, y0);
  EXPECT_DOUBLE_EQ(s.a.z, z0);
  EXPECT_DOUBLE_EQ(s.b.x, x1);
  EXPECT_DOUBLE_EQ(s.b.y, y1);
  EXPECT_DOUBLE_EQ(s.b.z, z1);
}

TEST(SelectionTool, WhiteCrossOfHalfWidthOneThroughThePosition) {
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawSelectionTool({0.25, -0.5, 2.0}, sink, log);
  EXPECT_EQ(log.str(), "position selection tool.\nFadenkreuz position = 0.25, -0.5, 2\n");
  const auto segs = sink.segments();
  ASSERT_EQ(segs.size(), 3u);
  expectSegment(segs[0], -0.75, -0.5, 2.0, 1.25, -0.5, 2.0);
  expectSegment(segs[1], 0.25, -1.5, 2.0, 0.25, 0.5, 2.0);
  expectSegment(segs[2], 0.25, -0.5, 1.0, 0.25, -0.5, 3.0);
  for (const RecordedSegment& s : segs) {
    EXPECT_EQ(s.lineWidth, 1.0);
    EXPECT_EQ(s.a.color, (quorvel::RecordedColor{1, 1, 1, 1}));
  }
  EXPECT_EQ(sink.misuseCount(), 0);
}

TEST(TestTriangle, OneFilledTriangleInTheCurrentColour) {
  RecordingGlSink sink;
  sink.color(0.2, 0.3, 0.4);
  std::ostringstream log;
  quorvel::drawTestTriangle(sink, log);
  EXPECT_EQ(log.str(), "draw tesselation ...\n");
  ASSERT_EQ(sink.primitives().size(), 1u);
  const auto& t = sink.primitives()[0];
  EXPECT_EQ(t.primitive, GlPrimitive::Triangles);
  ASSERT_EQ(t.vertices.size(), 3u);
  EXPECT_EQ(t.vertices[0].x, 1.0);
  EXPECT_EQ(t.vertices[1].y, 1.0);
  EXPECT_EQ(t.vertices[2].z, 1.0);
  EXPECT_EQ(t.vertices[2].color, (quorvel::RecordedColor{0.2, 0.3, 0.4, 1}));
}

TEST(RecordingSink, CountsCallsGlWouldReject) {
  RecordingGlSink sink;
  sink.begin(GlPrimitive::Lines);
  sink.lineWidth(2.0);   // inside begin/end
  sink.vertex(0, 0, 0);  // odd count at end
  sink.end();
  sink.end();                       // end without begin
  sink.vertex(1, 1, 1);             // outside begin/end
  sink.begin(GlPrimitive::Points);  // left open
  // The Points block still open is counted at this query, without a further call. It is the fifth
  // misuse, after the line width, the odd vertex, the second end and the stray vertex.
  EXPECT_EQ(sink.misuseCount(), 5);
}

}  // namespace
