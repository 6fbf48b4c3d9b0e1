/*
 * Checks the recorded output of the tesselation and microscopy drawings, and how a
 * SurfaceTesselation becomes a view with a centre. The fixture owns the vertices and triangles
 * while its view only points at them, and a test may adjust that view before drawing. Segments are
 * read by position: neighbour lines, then vertex ticks, then triangle ticks. The last two tests
 * build their own data, including counts and extents larger than the arrays behind them.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "segmentation/surface_tesselation.h"
#include "support/qt_app.h"
#include "view/core/gl_sink.h"
#include "view/segmentation/segmentation_views.h"

namespace {

using quorvel::GlPrimitive;
using quorvel::RecordedColor;
using quorvel::RecordingGlSink;

// Four vertices, two triangles: triangle 0 is interior and high (centroid z
// 0.9), triangle 1 lies on the stack's boundary and low (centroid z -0.9), so
// the depth order draws triangle 1 first.
class TesselationFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each vector gets its final size before an address in it is taken. Neighbours, corners and
    // the view keep raw pointers, which a later resize could leave dangling.
    vertices.resize(4);
    const double real[4][3] = {{500, 0, 0}, {0, 500, 0}, {0, 0, 250}, {1000, 1000, 500}};
    for (int i = 0; i < 4; ++i) {
      TesselationVertex& v = vertices[i];
      v.index = i;
      v.x = i * 0.1;
      v.y = 0.5;
      v.z = -0.5;
      v.realX = real[i][0];
      v.realY = real[i][1];
      v.realZ = real[i][2];
      // The length 1 + i differs per vertex, so a tick or corner normal shows its source: at 0.01
      // times the normal, vertex 0 gives 0.01 and vertex 3 gives 0.04.
      v.normal = {0, 0, 1.0 + i};
    }
    // Only vertex 0 gets neighbours, which makes two lines in slot order: to vertex 1, then to
    // vertex 2.
    vertices[0].neighbours[0] = &vertices[1];
    vertices[0].neighbours[1] = &vertices[2];
    vertices[0].neighbourCount = 2;
    triangles.resize(2);
    triangles[0].index = 0;
    triangles[0].corners = {&vertices[0], &vertices[1], &vertices[2]};
    triangles[0].centroid = {0.0, 0.0, 0.9};
    triangles[0].normal = {1, 0, 0};
    triangles[0].interior = true;
    triangles[1].index = 1;
    triangles[1].corners = {&vertices[3], &vertices[1], &vertices[0]};
    triangles[1].centroid = {500, 0, -0.9};
    triangles[1].normal = {0, 1, 0};
    triangles[1].interior = false;
    view.vertices = vertices.data();
    view.vertexCount = 4;
    view.triangles = triangles.data();
    view.triangleCount = 2;
  }
  std::vector<TesselationVertex> vertices;
  std::vector<TesselationTriangle> triangles;
  quorvel::TesselationView view;
};

TEST_F(TesselationFixture, MicrometreViewLinesTicksAndDepthOrderedTriangles) {
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawTesselation(view, sink, log);
  EXPECT_EQ(log.str(), "draw tesselation ...\n");
  EXPECT_EQ(sink.misuseCount(), 0);
  const auto segs = sink.segments();
  // 2 neighbour lines + 4 vertex ticks + 2 triangle ticks.
  ASSERT_EQ(segs.size(), 8u);
  EXPECT_EQ(segs[0].a.color, (RecordedColor{0, 0.2, 0.8, 1}));
  EXPECT_DOUBLE_EQ(segs[0].a.x, 1.0);  // (500, 0, 0) / (500, 500, 250)
  EXPECT_DOUBLE_EQ(segs[0].b.y, 1.0);
  EXPECT_DOUBLE_EQ(segs[1].b.z, 1.0);
  EXPECT_EQ(segs[2].a.color, (RecordedColor{1, 0, 0, 1}));  // vertex 0's normal tick
  EXPECT_NEAR(segs[2].b.z - segs[2].a.z, 0.01, 1e-12);
  EXPECT_NEAR(segs[5].b.z - segs[5].a.z, 0.04, 1e-12);  // vertex 3, normal (0, 0, 4)
  // Triangle ticks at the mapped centroid, 0.005 along the normal.
  EXPECT_DOUBLE_EQ(segs[6].a.z, 0.9 / 250.0);
  EXPECT_NEAR(segs[6].b.x - segs[6].a.x, 0.005, 1e-12);
  // 500 / 500 = 1 is triangle 1's centroid, so the ticks follow array order, unlike the filled
  // triangles below, which are sorted by depth.
  EXPECT_DOUBLE_EQ(segs[7].a.x, 1.0);
  for (const auto& s : segs) EXPECT_EQ(s.lineWidth, 1.0);

  const auto tris = sink.primitivesOf(GlPrimitive::Triangles);
  ASSERT_EQ(tris.size(), 1u);
  const auto& v = tris[0].vertices;
  ASSERT_EQ(v.size(), 6u);
  // Boundary triangle 1 first: alpha 0.2 at its first corner, 0.6 at the others.
  EXPECT_EQ(v[0].color, (RecordedColor{0.1, 0, 0.3, 0.2}));
  EXPECT_EQ(v[1].color, (RecordedColor{0.1, 0, 0.3, 0.6}));
  EXPECT_EQ(v[2].color, (RecordedColor{0.1, 0, 0.3, 0.6}));
  EXPECT_DOUBLE_EQ(v[0].x, 2.0);  // vertex 3 at (1000, 1000, 500)
  EXPECT_DOUBLE_EQ(v[0].z, 2.0);
  EXPECT_EQ(v[0].nz, 4.0);  // each corner carries its vertex normal
  // Interior triangle 0: 0.4 then 0.8.
  EXPECT_EQ(v[3].color, (RecordedColor{0.1, 0.4, 0, 0.4}));
  EXPECT_EQ(v[4].color, (RecordedColor{0.1, 0.4, 0, 0.8}));
  EXPECT_EQ(v[5].color, (RecordedColor{0.1, 0.4, 0, 0.8}));
  EXPECT_EQ(v[4].ny, 0.0);
  // Corner 4 is vertex 1 with normal (0, 0, 2); the triangle's own normal (1, 0, 0) shows in its
  // tick instead.
  EXPECT_EQ(v[4].nz, 2.0);
}

TEST_F(TesselationFixture, NormalisedViewCrossAndFlatColours) {
  // The normalised view takes x, y, z less this centre instead of the scaled realX, realY, realZ:
  // vertex 0 moves from (0, 0.5, -0.5) to (-0.1, 0, 0).
  view.centre = {0.1, 0.5, -0.5};
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawTesselationNormalized(view, {0.1, 0.5, 0.5}, sink, log);
  const auto segs = sink.segments();
  ASSERT_EQ(segs.size(), 3u + 8u);
  // The cross through centerOfGC - c = (0, 0, 1).
  EXPECT_DOUBLE_EQ(segs[0].a.x, -1.01);
  EXPECT_DOUBLE_EQ(segs[0].b.x, 1.01);
  EXPECT_DOUBLE_EQ(segs[2].a.z, 1.0 - 1.01);
  EXPECT_EQ(segs[0].a.color, (RecordedColor{1, 0, 0, 1}));
  // Neighbour line of vertex 0 (x 0) to vertex 1 (x 0.1), both at y 0.5, z -0.5.
  EXPECT_DOUBLE_EQ(segs[3].a.x, -0.1);
  EXPECT_DOUBLE_EQ(segs[3].b.x, 0.0);
  EXPECT_DOUBLE_EQ(segs[3].a.y, 0.0);
  const auto v = sink.primitivesOf(GlPrimitive::Triangles)[0].vertices;
  // The first corner has the full alpha here, 0.6 or 0.8, not the lower 0.2 or 0.4 of the
  // micrometre view. The boundary triangle still comes first.
  EXPECT_EQ(v[0].color, (RecordedColor{0.1, 0, 0.3, 0.6}));
  EXPECT_EQ(v[3].color, (RecordedColor{0.1, 0.4, 0, 0.8}));
  EXPECT_EQ(v[4].color, v[3].color);
}

TEST_F(TesselationFixture, NoTrianglesStillDrawsVertexLinesAndTicks) {
  view.triangleCount = 0;
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawTesselation(view, sink, log);
  // Two neighbour lines and four vertex ticks remain; the triangle ticks go with the count, though
  // the triangle pointer is still set.
  EXPECT_EQ(sink.segments().size(), 6u);
  EXPECT_TRUE(sink.primitivesOf(GlPrimitive::Triangles).empty());
}

TEST(TesselationOfSurfaceTesselation, CentreCountsAndMissingData) {
  ensureQtApp();
  EXPECT_EQ(quorvel::tesselationCentreOf(nullptr).x, 0.0);
  SurfaceTesselation st(QString(), 0, QString(), 0, 0, 0, 0, 0);
  const quorvel::Point3d none = quorvel::tesselationCentreOf(&st);
  EXPECT_EQ(none.x + none.y + none.z, 0.0);  // no vertices: the origin, not 0/0

  st.voronoiVertices.resize(3);
  for (int i = 0; i < 3; ++i) {
    st.voronoiVertices[i].x = i;
    st.voronoiVertices[i].y = 2.0 * i;
    st.voronoiVertices[i].z = -3.0;
  }
  st.voronoiVertexCount = 2;  // only the vertices in use count
  // The mean of vertices 0 and 1: x = (0 + 1) / 2 = 0.5, y = (0 + 2) / 2 = 1. Including the third
  // would give 1 and 2.
  const quorvel::Point3d c = quorvel::tesselationCentreOf(&st);
  EXPECT_DOUBLE_EQ(c.x, 0.5);
  EXPECT_DOUBLE_EQ(c.y, 1.0);
  EXPECT_DOUBLE_EQ(c.z, -3.0);

  // A count beyond the array, and a surface count with no triangle arrays.
  st.voronoiVertexCount = 10;
  st.numberofsurfaces = 1;
  const quorvel::TesselationView t = quorvel::tesselationViewOf(&st, c);
  // The count of 10 is cut to the array's 3, and a surface without arrays yields no triangle.
  EXPECT_EQ(t.vertexCount, 3);
  EXPECT_EQ(t.triangleCount, 0);
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawTesselation(t, sink, log);
  EXPECT_EQ(sink.segments().size(), 3u);  // three ticks, no neighbours
}

TEST(MicroscopyData, RedPointsAtSetVoxelsIOutermost) {
  quorvel::Volume<unsigned char> shell(4, 2, 5);
  // Set in another order than the expected one: with k outermost, (3, 1, 0) would be drawn first.
  // The 9 shows that a voxel need not hold 1 to be drawn.
  shell.at(3, 1, 0) = 1;
  shell.at(1, 0, 4) = 9;
  shell.at(1, 1, 2) = 1;
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawMicroscopyData(shell, 4, 2, 5, sink, log);
  EXPECT_EQ(log.str(), "in drawMicroscopyDataDL.\n");
  const auto points = sink.primitivesOf(GlPrimitive::Points);
  ASSERT_EQ(points.size(), 1u);
  const auto& v = points[0].vertices;
  ASSERT_EQ(v.size(), 3u);
  // The index is divided by its extent and shifted by half: x = 1 / 4 - 0.5 = -0.25, z = 4 / 5 -
  // 0.5 = 0.3.
  EXPECT_DOUBLE_EQ(v[0].x, 0.25 - 0.5);  // (1, 0, 4) first: i outermost
  EXPECT_DOUBLE_EQ(v[0].z, 0.8 - 0.5);
  EXPECT_DOUBLE_EQ(v[1].z, 0.4 - 0.5);
  EXPECT_DOUBLE_EQ(v[2].x, 0.75 - 0.5);
  EXPECT_EQ(v[2].color, (RecordedColor{1, 0, 0, 1}));

  RecordingGlSink empty;
  // With no voxel set, not even an empty Points primitive is recorded.
  quorvel::drawMicroscopyData(quorvel::Volume<unsigned char>(4, 2, 5), 4, 2, 5, empty, log);
  EXPECT_TRUE(empty.primitives().empty());
  // Extents larger than the shell read only the shell.
  RecordingGlSink larger;
  quorvel::drawMicroscopyData(shell, 40, 20, 50, larger, log);
  EXPECT_EQ(larger.primitivesOf(GlPrimitive::Points)[0].vertices.size(), 3u);
}

}  // namespace
