/*
 * Runs the auxiliary grid drawings on small hand-made grids and checks what they record instead of
 * showing it. A typical test fills the records of a VoronoiGrid, calls one drawing function with a
 * RecordingGlSink and often a log stream, then reads segments, primitives and text back in drawing
 * order. The numbered colour table has entries told apart by their red value, so a recorded colour
 * names the entry used. Many grids claim more records than they hold, or keep stale and null
 * slots, to pin down the limits that the drawings must respect.
 */
#include "view/grid/auxiliary_grid_views.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/random15.h"
#include "view/core/gl_sink.h"
#include "view/grid/grid_test_records.h"

namespace {

using quorvel::allocateRecords;
using quorvel::Colour3;
using quorvel::GlPrimitive;
using quorvel::RecordedColor;
using quorvel::RecordingGlSink;

using gridtest::numberedTable;
// The recorded form of entry i of numberedTable(): red i / 100, no green or blue, so entry(5) is
// (0.05, 0, 0).
RecordedColor entry(int i) { return {i / 100.0, 0.0, 0.0, 1.0}; }

TEST(CubePoints, LatticeOrderAndNoOverrun) {
  // Four guard values after the 3000 coordinates show a write past the end.
  std::vector<double> v(3 * quorvel::kCubePoints + 4, -7.0);
  quorvel::generateCubePoints(v.data());
  // The coordinates lie in three blocks of 1000, all x, then all y, then all z. x runs fastest:
  // point 10 is the first with y = 0.2, point 100 the first with z = 0.2.
  auto point = [&](int i) { return std::array<double, 3>{v[i], v[1000 + i], v[2000 + i]}; };
  struct Case {
    int i;
    double x, y, z;
  } cases[] = {{0, 0.1, 0.1, 0.1},
               {1, 0.2, 0.1, 0.1},
               {10, 0.1, 0.2, 0.1},
               {100, 0.1, 0.1, 0.2},
               {999, 1.0, 1.0, 1.0}};
  for (const Case& c : cases) {
    const auto p = point(c.i);
    EXPECT_NEAR(p[0], c.x, 1e-9) << c.i;
    EXPECT_NEAR(p[1], c.y, 1e-9) << c.i;
    EXPECT_NEAR(p[2], c.z, 1e-9) << c.i;
  }
  for (int k = 3000; k < 3004; ++k) EXPECT_EQ(v[k], -7.0);
}

TEST(PointCloud, AxesThenPointsInOneColour) {
  std::vector<double> v(3000, 0.5);
  RecordingGlSink sink;
  quorvel::drawPointCloud(v.data(), {0, 0, 1}, sink);
  const auto segs = sink.segments();
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_EQ(segs[1].b.y, 2.0);
  const auto pts = sink.primitivesOf(GlPrimitive::Points);
  ASSERT_EQ(pts.size(), 1u);
  ASSERT_EQ(pts[0].vertices.size(), 1000u);
  EXPECT_EQ(pts[0].vertices[999].color, (RecordedColor{0, 0, 1, 1}));
  EXPECT_EQ(sink.misuseCount(), 0);
}

class SiteFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    g.voroVertex = allocateRecords<Vertexx>(4);
    g.vorosize = 9;  // claims more sites than the array holds
    g.innervorosize = 2;
    for (int i = 0; i < 4; ++i) g.voroVertex[i].x = i;
    g.voroVertex[3].surfaceVertex = true;
  }
  VoronoiGrid g{nullptr};
  RecordingGlSink sink;
  std::ostringstream log;
  const std::array<Colour3, 20> table = numberedTable();
};

TEST_F(SiteFixture, OuterCrossesStartAtInnerCountAndStopAtArray) {
  quorvel::drawSiteCrosses(&g, g.innervorosize, 0.015, table, sink);
  const auto segs = sink.segments();
  // The loop starts at innervorosize = 2 and ends at the 4 allocated sites, not at 9; each cross
  // has three segments.
  ASSERT_EQ(segs.size(), 6u);  // sites 2 and 3 only
  EXPECT_NEAR(segs[0].a.x, 2 - 0.015, 1e-12);
  EXPECT_EQ(segs[0].a.color, entry(2));
  EXPECT_EQ(segs[3].a.color, entry(0));  // surface-layer site
}

TEST_F(SiteFixture, SurfaceVertexCrossesCounted) {
  quorvel::drawSurfaceVertexCrosses(&g, sink, log);
  EXPECT_EQ(log.str(), "c=1\n");
  EXPECT_EQ(sink.segments().size(), 3u);
  // A null grid is accepted and reports a count of zero; the first line stays because both calls
  // write to the same stream.
  quorvel::drawSurfaceVertexCrosses(nullptr, sink, log);
  EXPECT_EQ(log.str(), "c=1\nc=0\n");
}

TEST_F(SiteFixture, MarkerColoursWrapAndCountIsCapped) {
  g.markerPoints = allocateRecords<MeasuringPoint>(3);
  g.bgPointCount = 50;
  g.markerPoints[0].site = 19;
  g.markerPoints[1].site = 4;
  g.markerPoints[2].site = -5;  // must still index the table
  // The colour is entry (site + 1) modulo 20, brought into range for negatives: 19 gives 0, 4
  // gives 5, and -5 gives -4, which wraps to 16. bgPointCount claims 50 markers but the array
  // holds 3.
  quorvel::drawGridAndMarkerPoints(&g, table, sink);
  const auto pts = sink.primitivesOf(GlPrimitive::Points);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0].vertices[0].color, entry(0));
  EXPECT_EQ(pts[1].vertices[0].color, entry(5));
  EXPECT_EQ(pts[2].vertices[0].color, entry(16));
  EXPECT_EQ(sink.segments().size(), 12u);  // four site crosses
}

TEST_F(SiteFixture, TetraWireSkipsIncompleteTetrahedra) {
  g.tetragrid = allocateRecords<Tetra>(2);
  g.tetrasize = 5;
  for (int c = 0; c < 4; ++c) g.tetragrid[0].sites[c] = &g.voroVertex[c];
  // With three null corners the second tetrahedron gives no segment, and the claimed size of 5 is
  // cut to the 2 records.
  g.tetragrid[1].sites[0] = &g.voroVertex[0];  // the rest null
  quorvel::drawTetraWireGrid(&g, true, true, table, sink, log);
  EXPECT_EQ(log.str(), "drawing tetrawiregrid ...\n");
  const auto segs = sink.segments();
  ASSERT_EQ(segs.size(), 6u);
  EXPECT_EQ(segs[0].lineWidth, 0.5);
  EXPECT_EQ(segs[0].a.color, entry(0));
  EXPECT_EQ(segs[4].a.x, 3.0);  // c3-c1
  EXPECT_EQ(segs[4].b.x, 1.0);
}

TEST(TetraListBlue, EmptyRingDrawsNothing) {
  VoronoiGrid g{nullptr};
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawTetraListBlue(&g, 0, numberedTable(), sink, log);
  EXPECT_EQ(log.str(), "DRAWGREEN ... \nTOTALLENGTH=0\n");
  EXPECT_TRUE(sink.primitives().empty());
}

TEST(TetraListBlue, SelectedNodeDrawnAgainWide) {
  VoronoiGrid g{nullptr};
  RingPoint p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  TetraNode n;
  for (int c = 0; c < 4; ++c) n.corners[c] = &p[c];
  g.tetraNodeList.push_back(n);
  g.tetraNodeList.push_back(TetraNode{});  // no corners: passed over
  g.tetraNodeList.push_back(n);
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawTetraListBlue(&g, 2, numberedTable(), sink, log);
  const auto segs = sink.segments();
  // Six edges for each of the two complete nodes, then six more for the selected one. The index 2
  // counts the node without corners, so it selects the third entry of the list.
  ASSERT_EQ(segs.size(), 18u);
  EXPECT_EQ(segs[6].lineWidth, 1.0);
  EXPECT_EQ(segs[12].lineWidth, 4.0);
  EXPECT_EQ(segs[12].a.color, entry(2));
  EXPECT_EQ(segs[1].a.x, 0.0);  // c2-c0 starts at c2
  EXPECT_EQ(segs[1].a.y, 1.0);
}

TEST(EdgeList, SelectedEdgeReportedAndWide) {
  VoronoiGrid g{nullptr};
  RingPoint a{1, 2, 3}, b{4, 5, 6};
  EdgeNode n;
  n.ends[0] = &a;
  n.ends[1] = &b;
  g.edgeNodeList.push_back(EdgeNode{});  // no ends: passed over
  g.edgeNodeList.push_back(n);
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawEdgeList(&g, 1, numberedTable(), sink, log);
  EXPECT_EQ(log.str(), "DRAWGREEN ... \nv1 : 1 2 3\nv2 : 4 5 6\n");
  const auto segs = sink.segments();
  ASSERT_EQ(segs.size(), 5u);  // edge, edge wide, three axes
  EXPECT_EQ(segs[1].lineWidth, 4.0);
  EXPECT_EQ(segs[2].b.x, 0.5);
  EXPECT_EQ(segs[0].a.color, entry(2));
}

TEST(TetraListRed, ReportsSelectedNodeThenAxes) {
  VoronoiGrid g{nullptr};
  RingPoint p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  TetraNode n;
  for (int c = 0; c < 4; ++c) n.corners[c] = &p[c];
  g.tetraNodeList.push_back(n);
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawTetraListRed(&g, 0, numberedTable(), sink, log);
  const std::string out = log.str();
  // The address differs from run to run, so only the text before it is compared: rfind from
  // position 0 returns 0 just when the log starts with it.
  EXPECT_EQ(out.rfind("DRAWGREEN ... \ni=0\nv1 : 0 0 0\nv2 : 1 0 0\nv3 : 0 1 0\nv4 : 0 0 1\n"
                      "drawn element has address : ",
                      0),
            0u);
  const auto segs = sink.segments();
  // Six edges, six again for the selected node, then the three axes; the last runs along z to 3.
  ASSERT_EQ(segs.size(), 15u);
  EXPECT_EQ(segs[14].b.z, 3.0);
}

TEST(VoronoiSurfaceFV, OnlySitesStrictlyBelowTheCut) {
  VoronoiGrid g{nullptr};
  DualMesh d[3];
  d[1].x = 1;
  d[2].y = 1;
  InterfaceWIN f;
  gridtest::setCorners(f, {&d[0], &d[1], &d[2]});
  g.vorosize = 3;
  Vertexx* v = g.voroVertex = allocateRecords<Vertexx>(3);
  const double z[3] = {-0.1, -0.2, -0.3};
  for (int i = 0; i < 3; ++i) {
    v[i].z = z[i];
    gridtest::link(v[i], &v[(i + 1) % 3], &f);
  }
  v[1].subdomain = 1;
  v[2].surf2Vertex = true;
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawVoronoiSurfaceFV(&g, 7, sink, log);
  EXPECT_EQ(log.str(), "entering drawVoronoiSurfaceFV ...\nzint=7\n");
  const auto polys = sink.primitivesOf(GlPrimitive::Polygon);
  // Site 0 at z = -0.1 and site 2, lower but marked surf2Vertex, give no polygon.
  ASSERT_EQ(polys.size(), 1u);  // site 1 only
  EXPECT_EQ(polys[0].vertices[0].color, (RecordedColor{0.6, 0, 0, 1}));
  EXPECT_EQ(sink.primitivesOf(GlPrimitive::LineLoop).size(), 1u);
  EXPECT_EQ(sink.misuseCount(), 0);
}

TEST(VoronoiQhull, PointAtInfinityLeftOutOfTheChain) {
  VoronoiGrid g{nullptr};
  g.qhullVertexCount = 4;
  DualMesh* q = g.qhullVertices = allocateRecords<DualMesh>(4);
  q[0].x = -10.1;  // the point at infinity
  q[1].x = 1;
  q[2].y = 1;
  q[3].z = 1;
  g.vorosize = 2;
  g.voroVertex = allocateRecords<Vertexx>(2);
  g.qhullRegions = allocateRecords<QhullRegion>(2);
  // The region lists the point at infinity among its corners, so the drawing has to drop it while
  // it walks them.
  for (int c = 0; c < 4; ++c) g.qhullRegions[1].corners.append(&q[c]);
  g.qhullRegions[1].count = 4;
  g.qhullRegionCount = 2;
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawVoronoiQhull(&g, 1, numberedTable(), sink, log);
  EXPECT_EQ(log.str(), "in drawVoronoiexeQHULL ...\n");
  const auto segs = sink.segments();
  // Origin cross, four qhull crosses, then the chain q1-q2, q2-q3.
  ASSERT_EQ(segs.size(), 3u + 12u + 2u);
  // Segment 15 starts at q1, not at q0; the chain stays open, with no segment from q3 back to q1.
  EXPECT_EQ(segs[15].a.x, 1.0);
  EXPECT_EQ(segs[16].b.z, 1.0);
  EXPECT_EQ(segs[16].a.color, entry(6));
  for (std::size_t k = 15; k < segs.size(); ++k) EXPECT_GT(segs[k].a.x, -5.0);

  // Region outside the claimed count and a site outside the grid: no chain.
  for (int e : {2, -1, 1000}) {
    RecordingGlSink other;
    quorvel::drawVoronoiQhull(&g, e, numberedTable(), other, log);
    EXPECT_EQ(other.segments().size(), 15u) << e;
  }
}

TEST(VoronoiBackground, PointsOfUnknownSitesPassedOver) {
  VoronoiGrid g{nullptr};
  gridtest::setRows(g, 1);
  g.suvoVertex[0] = allocateRecords<Vertexx>(2);
  g.suvosizepart[0] = 2;
  g.bgPoints = allocateRecords<MeasuringPoint>(3);
  g.bgPointCount = 3;
  g.bgPoints[0].site = 1;
  g.bgPoints[1].site = 2;  // no such vertex
  g.bgPoints[2].site = -1;
  int calls = 0;
  // Each vertex draws one random number for its colour: vertex 0 gets 0 and vertex 1 gets 32767,
  // the top of the 15-bit range, which maps to entry 5.
  quorvel::setRandom15Source([&calls] { return calls++ == 0 ? 0 : 32767; });
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawVoronoiBackground(&g, numberedTable(), sink, log);
  // The lambda holds a reference to the local calls, so it is withdrawn before the test ends.
  quorvel::setRandom15Source({});
  EXPECT_EQ(log.str(), "in drawvoronoibg ...\n");
  const auto pts = sink.primitivesOf(GlPrimitive::Points);
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_EQ(pts[0].vertices[0].color, entry(5));  // vertex 1 drew 32767
  EXPECT_EQ(sink.segments().size(), 4u);          // two flat crosses
}

TEST(GridPoints, ExtraRecordsOfSurfaceZeroCappedAtTheArray) {
  VoronoiGrid g{nullptr};
  gridtest::setRows(g, 2);
  Vertexx* s0 = g.suvoVertex[0] = allocateRecords<Vertexx>(3);
  for (int i = 0; i < 3; ++i) s0[i].x = 10 + i;
  g.suvosizepart[0] = 1;
  g.suvosizepart[1] = 40;  // beyond surface 0's array
  g.vorosize = 3;
  Vertexx* v = g.voroVertex = allocateRecords<Vertexx>(3);
  v[0].subdomain = 2;
  v[1].subdomain = 7;  // keeps the colour of site 0
  v[2].subdomain = 1;
  RecordingGlSink sink;
  quorvel::drawGridPoints(&g, numberedTable(), sink);
  const auto segs = sink.segments();
  // Seven crosses of three segments: one, the three sites, one more in entry 0, then records 1 and
  // 2 of surface 0. The second size of 40 is cut to the 3 records of that array.
  ASSERT_EQ(segs.size(), 3u * (1 + 3 + 1 + 2));
  // Sites take entry subdomain + 1: 2 gives 3 and 1 gives 2. Subdomain 7 sets no colour, so site 1
  // still shows the 3 of site 0.
  EXPECT_EQ(segs[3].a.color, entry(3));
  EXPECT_EQ(segs[6].a.color, entry(3));
  EXPECT_EQ(segs[9].a.color, entry(2));
  EXPECT_EQ(segs[12].a.color, entry(0));
  EXPECT_NEAR(segs[15].a.x, 11 - 0.025, 1e-12);
  EXPECT_EQ(segs[15].a.color, entry(5));
}

TEST(SurfaceDebug, LinesAndListedCornersWithoutTheSecondArrayRow) {
  VoronoiGrid g{nullptr};
  gridtest::setRows(g, 2);
  g.numIntersectionLines = 1;
  g.intersectionLines[0].point[0] = 1;
  g.intersectionLines[0].direction[2] = 1;
  DualMesh d[2];
  d[0].x = 0.5;
  d[1].y = 0.25;
  InterfaceWIN f;
  gridtest::setCorners(f, {&d[0], &d[1]});
  Vertexx* s1 = g.suvoVertex[1] = allocateRecords<Vertexx>(1);
  g.suvosizepart[1] = 1;
  gridtest::link(s1[0], &s1[0], &f);
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawSurfaceDebug(&g, sink, log);  // suvoVertexAlt unset
  auto segs = sink.segments();
  ASSERT_EQ(segs.size(), 2u);
  // The line runs through its point along its direction, so from (1, 0, 0) with direction z it
  // starts at z = -1.
  EXPECT_EQ(segs[0].a.z, -1.0);
  EXPECT_EQ(segs[0].a.color, (RecordedColor{0.5, 0.4, 0, 1}));
  EXPECT_EQ(log.str(), "");

  // With the second array present, each corner of the listed face is reported and gets a cross:
  // two crosses of three segments on top of the two segments from before.
  g.suvoVertexAlt = allocateRecords<Vertexx*>(2);
  g.suvoVertexAlt[1] = s1;
  RecordingGlSink again;
  quorvel::drawSurfaceDebug(&g, again, log);
  EXPECT_EQ(log.str(), "ifa=0\n0.5  0  0\nifa=1\n0  0.25  0\n");
  EXPECT_EQ(again.segments().size(), 2u + 6u);
  // Row 1 is reachable from both arrays; clearing one leaves a single owner when g is destroyed.
  g.suvoVertexAlt[1] = nullptr;  // s1 belongs to suvoVertex
}

TEST(VoronoiSurfaces, SecondRowOnlyBelowZeroAndCountsCapped) {
  VoronoiGrid g{nullptr};
  Vertexx v[3];
  v[0].z = 0.5;
  v[1].z = 0.5;  // row 1, above 0: hidden
  v[2].z = -0.5;
  v[0].subdomain = 1;
  DualMesh d[3];
  InterfaceWIN f;
  gridtest::setCorners(f, {&d[0], &d[1], &d[2]});
  v[0].interfaces[0] = &f;
  v[0].numnb = 1;
  v[0].interfaces[7] = &f;  // past the site's faces: a stale slot, not read
  // Slot 49 is the last one within a count of 50, and the empty slots before it are passed over
  // rather than ending the walk.
  v[2].interfaces[49] = &f;
  v[2].numnb = 50;
  g.surfaceSites = allocateRecords<Vertexx**>(2);
  g.surfaceSites[0] = allocateRecords<Vertexx*>(1);
  g.surfaceSites[1] = allocateRecords<Vertexx*>(2);
  g.surfaceSites[0][0] = &v[0];
  g.surfaceSites[1][0] = &v[1];
  g.surfaceSites[1][1] = &v[2];
  g.DomainSize = allocateRecords<int>(2);
  g.DomainSize[0] = 5;  // more than the row holds
  g.DomainSize[1] = 2;
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawVoronoiSurfaces(&g, numberedTable(), sink, log);
  EXPECT_EQ(log.str(), "ixxn drawVoronoiexe ...\n");
  // Two crosses: v[0], and v[2] below zero; v[1] in the second row is hidden.
  EXPECT_EQ(sink.segments().size(), 6u);
  const auto loops = sink.primitivesOf(GlPrimitive::LineLoop);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops[0].vertices[0].color, entry(5));
  EXPECT_EQ(loops[1].vertices[0].color, (RecordedColor{0.2, 0.1, 0.6, 1}));
}

TEST(SurfVoronoi, SelectedVertexCountsItsNeighbours) {
  VoronoiGrid g{nullptr};
  gridtest::setRows(g, 1);
  Vertexx* s0 = g.suvoVertex[0] = allocateRecords<Vertexx>(2);
  g.suvosizepart[0] = 2;
  s0[1].x = 1;
  s0[1].surf2Vertex = true;
  s0[0].nb[19] = &s0[1];  // last of the twenty slots
  s0[0].nb[20] = &s0[1];  // beyond them: not a neighbour here
  s0[0].numnb = 21;
  s0[1].nb[3] = &s0[0];  // past vertex 1's neighbour count: a stale slot
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawSurfVoronoi(&g, 0, numberedTable(), sink, log);
  // Only slot 19 counts. Reading slot 20 as well would give 2 neighbours and more segments.
  EXPECT_EQ(log.str(), "in drawsurfVoronoiexe ...\nnumber of neighbors=1\n");
  const auto segs = sink.segments();
  // The cross of vertex 0, its line to vertex 1, the cross of vertex 1, and the wide line of the
  // selected vertex. The stale slot of vertex 1 adds none.
  ASSERT_EQ(segs.size(), 3u + 1u + 3u + 1u);
  EXPECT_EQ(segs[3].a.color, entry(3));
  EXPECT_EQ(segs[4].a.color, entry(3));  // surf2 vertex cross
  EXPECT_EQ(segs[7].a.color, entry(1));
  EXPECT_EQ(segs[7].lineWidth, 3.0);
  std::ostringstream quiet;
  RecordingGlSink other;
  quorvel::drawSurfVoronoi(&g, 2, numberedTable(), other, quiet);  // no vertex 2
  EXPECT_EQ(quiet.str(), "in drawsurfVoronoiexe ...\n");
}

}  // namespace
