// The cell inspection pictures, the edge-angle report, the old grid view, the
// site-node ring, the surface points, the tetrahedron edge order of the
// overview and the middle-slice bytes, on small hand-made grids.
#include "view/grid/cell_report_views.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "view/core/gl_sink.h"
#include "view/core/middle_slice.h"
#include "view/grid/auxiliary_grid_views.h"
#include "view/grid/grid_test_records.h"
#include "view/grid/grid_wire_views.h"

namespace {

using quorvel::allocateRecords;
using quorvel::GlPrimitive;
using quorvel::RecordedPrimitive;
using quorvel::RecordingGlSink;

using gridtest::numberedTable;

// "kind/vertices/width/colour" of every primitive; a colour of the numbered
// table reads eN, any other its components.
std::vector<std::string> describe(const RecordingGlSink& sink) {
  // Output follows drawing order, so the tests compare whole lists and an extra, absent or swapped
  // primitive shows at its position.
  std::vector<std::string> out;
  for (const RecordedPrimitive& p : sink.primitives()) {
    std::ostringstream s;
    switch (p.primitive) {
      case GlPrimitive::Lines:
        s << "L";
        break;
      case GlPrimitive::LineLoop:
        s << "LL";
        break;
      case GlPrimitive::Points:
        s << "P";
        break;
      default:
        s << "?";
        break;
    }
    s << "/" << p.vertices.size() << "/w" << p.lineWidth << "/";
    // A primitive without vertices takes a default colour. The conditional yields a temporary,
    // which the reference keeps alive to the end of the loop pass.
    const auto& c = p.vertices.empty() ? quorvel::RecordedColor{} : p.vertices[0].color;
    // An entry is known by zero green and blue and a red in whole hundredths: (0.02, 0, 0) reads
    // e2. Black reads e0 and pure red e100, whether or not they come from the table; the tolerance
    // absorbs floating-point rounding.
    if (c.g == 0 && c.b == 0 && std::abs(c.r * 100 - std::round(c.r * 100)) < 1e-9)
      s << "e" << std::lround(c.r * 100);
    else
      s << "(" << c.r << "," << c.g << "," << c.b << ")";
    out.push_back(s.str());
  }
  return out;
}

const std::string kEquals = "====================================================\n";
const std::string kPlus = "++++++++++++++++++++++++++++++++++++++++++++++\n";

// Three volume sites: 0 and 1 share face f01, 0 and 2 share f02; site 2 lies
// outside (surf2Vertex). Site 0 also holds a stale face past its count, and
// f02 stores a third corner past its count.
class VolumeCells : public ::testing::Test {
 protected:
  void SetUp() override {
    g.voroVertex = allocateRecords<Vertexx>(3);
    g.vorosize = 3;
    s = g.voroVertex;
    for (int i = 0; i < 3; ++i) s[i].index = i;
    s[1].x = 1;
    s[2].y = 1;
    s[2].surf2Vertex = true;
    d[0] = {0, 0.5, 0.5, 0.5};
    d[1] = {1, 0.5, -0.5, 0.5};
    d[2] = {2, 0.5, 0, -0.5};
    d[3] = {3, -0.5, 0.5, 0};
    gridtest::setCorners(f01, {&d[0], &d[1], &d[2]});
    gridtest::setCorners(f02, {&d[0], &d[3], &d[1]});
    // setCorners has stored three corners; lowering the count afterwards leaves d[1] stored beyond
    // it, and a loop that ran on to it would have three vertices.
    f02.count = 2;
    gridtest::setCorners(stale, {&d[3], &d[2]});
    gridtest::link(s[0], &s[1], &f01);
    gridtest::link(s[0], &s[2], &f02);
    // Written past the two links, without raising the neighbour count, so this slot must not be
    // read.
    s[0].nb[2] = &s[1];
    s[0].interfaces[2] = &stale;
    // Links go one way, so the other side of each shared face needs its own.
    gridtest::link(s[1], &s[0], &f01);
    gridtest::link(s[2], &s[0], &f02);
  }
  VoronoiGrid g{nullptr};
  Vertexx* s = nullptr;
  DualMesh d[4];
  InterfaceWIN f01, f02, stale;
  RecordingGlSink sink;
  std::ostringstream log;
};

TEST_F(VolumeCells, InspectionDrawsCellsThenTheSiteReportInOrder) {
  quorvel::drawVoronoiCells(&g, 0, 2, false, numberedTable(), sink, log);
  EXPECT_EQ(log.str(), "in drawVoronoiexe ...\n" + kEquals + "=======VERTEX no : 0\n" + kPlus +
                           " +++++++ NUMBER of neighbors = 2\n"
                           "      number of vertices in interface no:0 = 3\n"
                           "      number of vertices in interface no:1 = 2\n"
                           "number of interfaces = 2\n");
  // The two faces return three times: in width 1 with the cells of the drawn sites, in width 2 as
  // the cells of the neighbours, in width 5 as the faces of site 0. The stale face would add
  // another LL/2.
  const std::vector<std::string> want = {
      "L/6/w1/(1,1,1)",                              // origin cross in the current colour
      "L/6/w1/e2",      "LL/3/w1/e2", "LL/2/w1/e2",  // site 0; f02 to its count
      "L/6/w1/e2",      "LL/3/w1/e2",                // site 1; site 2 is outside
      "LL/3/w2/e2",     "LL/2/w2/e2",                // the neighbours' cells
      "LL/3/w5/e2",     "LL/2/w5/e2",                // the site's own faces
      "L/2/w5/e2",      "L/2/w5/e2"};                // spokes to 1 and 2
  EXPECT_EQ(describe(sink), want);
  const auto& prims = sink.primitives();
  EXPECT_NEAR(prims[1].vertices[0].x, -0.015, 1e-12);
  EXPECT_EQ(prims[3].vertices[1].x, -0.5);  // d3, never the stored third corner
  EXPECT_EQ(prims[11].vertices[1].y, 1.0);  // spoke to site 2
  EXPECT_EQ(sink.misuseCount(), 0);
}

TEST_F(VolumeCells, AllSitesVariantUsesEntryZeroAndIncludesOuterSites) {
  quorvel::drawVoronoiCells(&g, 0, 0, true, numberedTable(), sink, log);
  const std::vector<std::string> d = describe(sink);
  // The twelve of the first picture plus the cross and face of site 2, which is outside but
  // included here.
  ASSERT_EQ(d.size(), 14u);
  EXPECT_EQ(d[6], "L/6/w1/e0");  // site 2's cross
  EXPECT_EQ(d[7], "LL/2/w1/e0");
  for (std::size_t i = 1; i < d.size(); ++i) EXPECT_NE(d[i].find("/e0"), std::string::npos) << i;
  EXPECT_NE(log.str().find("NUMBER of neighbors = 2\n"), std::string::npos);
}

TEST_F(VolumeCells, NoReportForAnOuterOrMissingSite) {
  // An outer site, an index one past the array and a negative one: the cells are still drawn, the
  // report is left out.
  for (int e : {2, 3, -1}) {
    std::ostringstream quiet;
    RecordingGlSink other;
    quorvel::drawVoronoiCells(&g, e, 2, false, numberedTable(), other, quiet);
    EXPECT_EQ(quiet.str(), "in drawVoronoiexe ...\n") << e;
    EXPECT_EQ(other.primitives().size(), 6u) << e;
  }
}

TEST_F(VolumeCells, OldGridViewReportsTheElementOnlyWithoutVolumeWire) {
  s[0].subdomain = 1;  // site 1 stays in subdomain 0: no faces
  gridtest::setRows(g, 1);
  Vertexx* row = g.suvoVertex[0] = allocateRecords<Vertexx>(1);
  g.suvosizepart[0] = 1;
  gridtest::link(row[0], nullptr, &f01);
  quorvel::GridWireOptions o;
  o.element = 0;
  o.volumewire = false;
  quorvel::drawVoronoiGridOld(&g, o, sink, log);
  // The report prints the addresses of the neighbours, which are known only at run time, so the
  // expected text is built from the same pointers.
  std::ostringstream address;
  address << static_cast<const void*>(&s[1]) << " " << static_cast<const void*>(&s[2]) << " \n";
  EXPECT_EQ(log.str(), "index=0 | surfaceVertex =0 surf2Vertex = 0\nnum of nb=2\n" + address.str());
  // Site 0 gives a line and a loop for each of its two faces. Site 2 is outside and leaves no
  // marker.
  const std::vector<std::string> want = {
      "L/2/w1/(0,0,0.5)",  // the dual edge first
      "L/6/w3/(0,1,0)",    // site 0's marker (inspected)
      "L/2/w4/(0.2,0.1,0)",  "LL/3/w4/(0.2,0.1,0)", "L/2/w4/(0.2,0.1,0)",
      "LL/2/w4/(0.2,0.1,0)", "L/2/w4/(0.5,0,0.2)",  "L/2/w4/(0.5,0,0.2)",  // the report's spokes
      "L/6/w1/(0,0,0.6)"};                                                 // site 1: marker only
  EXPECT_EQ(describe(sink), want);

  RecordingGlSink wire;
  std::ostringstream none;
  o.volumewire = true;
  // Both options change together: with volumewire on nothing is reported, and the faces of site 0
  // come in width 1. Site 1 has its inspected marker but, in subdomain 0, no faces.
  o.element = 1;
  quorvel::drawVoronoiGridOld(&g, o, wire, none);
  EXPECT_EQ(none.str(), "");
  const std::vector<std::string> all = {"L/2/w1/(0,0,0.5)", "L/6/w1/(0.7,0,0.7)",
                                        "L/2/w1/(1,0.6,0)", "LL/3/w1/(1,0.6,0)",
                                        "L/2/w1/(1,0.6,0)", "LL/2/w1/(1,0.6,0)",
                                        "L/6/w3/(0,1,0)"};  // site 1 inspected but in subdomain 0
  EXPECT_EQ(describe(wire), all);
}

TEST(DomainCells, InnerSitesBySubdomainAndTheReportWithNeighbourFlags) {
  VoronoiGrid g{nullptr};
  // The grid must reach past index 566, which is drawn in its own widths, 4 for the cross and 3
  // for the face.
  g.voroVertex = allocateRecords<Vertexx>(600);
  g.vorosize = g.innervorosize = 600;
  Vertexx* s = g.voroVertex;
  for (int i = 0; i < 600; ++i) s[i].index = i;  // all at z = 0, subdomain 0: not drawn
  s[3].z = -1;
  s[3].subdomain = 2;
  s[3].surfaceVertex = true;
  s[4].subdomain = 1;
  s[4].surf2Vertex = true;
  s[566].subdomain = 1;
  DualMesh d[4];
  for (int i = 0; i < 4; ++i) d[i] = {i, 0.1 * i, 0, 0};
  InterfaceWIN g0, g1;
  gridtest::setCorners(g0, {&d[0], &d[1], &d[2]});
  gridtest::setCorners(g1, {&d[1], &d[2], &d[3]});
  g0.area = 1.5;
  // Site 4 carries both faces, g0 shared with site 3 and g1 with site 566, so its cell is two
  // loops wherever it is drawn.
  gridtest::link(s[3], &s[4], &g0);
  gridtest::link(s[4], &s[3], &g0);
  gridtest::link(s[4], &s[566], &g1);
  gridtest::link(s[566], &s[4], &g1);
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawVoronoiDomainCells(&g, 3, numberedTable(), sink, log);
  // The neighbour line prints subdomain 1 and index 4 without a space, hence domain:14; the next
  // line, 3 566, lists the neighbours of site 4.
  EXPECT_EQ(log.str(), "ixxn drawVoronoiexe ...\n" + kEquals +
                           "=======VERTEX no : 3\n"
                           "  --> surface vertex : 1\n"
                           "  --> surf2 vertex : 0\n"
                           "  --> domain : 2\n" +
                           kPlus +
                           " +++++++ NUMBER of neighbors = 1\n"
                           "   nb-index=4   number of vertices in interface no:0 = 3 and "
                           "interface has area=1.5 surface: 0 surf2: 1 domain:14 is a "
                           "surf2Vertex!\n 3 566\n"
                           "number of interfaces = 1\n");
  // Sites appear by ascending index; those at z = 0 in subdomain 0 leave no trace. The report then
  // adds the cell of neighbour 4 in width 4, the shared face in width 5 and one spoke.
  const std::vector<std::string> want = {
      "L/6/w1/(1,1,1)", "L/6/w1/e0",  "LL/3/w1/(0.2,0.1,0.6)",  // site 3: surface layer
      "L/6/w1/e3",      "LL/3/w1/e5", "LL/3/w1/e5",             // site 4: outside, subdomain 1
      "L/6/w4/e2",      "LL/3/w3/e5",                           // site 566
      "LL/3/w4/e3",     "LL/3/w4/e3",                           // neighbour 4's cell
      "LL/3/w5/e2",     "L/2/w5/e0"};                           // own face, spoke
  EXPECT_EQ(describe(sink), want);
  EXPECT_EQ(sink.misuseCount(), 0);
}

TEST(SurfaceCells, DualPointsVerticesAndTheReportOfVertexE) {
  VoronoiGrid g{nullptr};
  gridtest::setRows(g, 1);
  Vertexx* v = g.suvoVertex[0] = allocateRecords<Vertexx>(2);
  g.suvosizepart[0] = 2;
  v[0].index = 0;
  v[1].index = 1;
  v[1].x = 1;
  g.surfdualmesh = allocateRecords<DualMesh*>(1);
  g.surfdualsizepart = allocateRecords<int>(1);
  DualMesh* duals = g.surfdualmesh[0] = allocateRecords<DualMesh>(2);
  g.surfdualsizepart[0] = 2;
  duals[1].x = 0.5;
  InterfaceWIN edge;
  gridtest::setCorners(edge, {&duals[0], &duals[1]});
  edge.index = 7;
  edge.area = 0.5;
  // Both vertices link to the same edge record, so it is drawn once for each.
  gridtest::link(v[0], &v[1], &edge);
  gridtest::link(v[1], &v[0], &edge);
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawSurfaceVoronoiCells(&g, 0, numberedTable(), sink, log);
  EXPECT_EQ(log.str(), "in XdrawVoronoisurfexe ...\n" + kEquals + "=======VERTEX no : 0\n" + kPlus +
                           " +++++++ NUMBER of neighbors = 1\n"
                           "interfaceWin index... : 7 7   nb-index=1   number of vertices in "
                           "interface no:0 = 2 and interface has area=0.5\n"
                           "number of interfaces = 1\n");
  // Two dual points, then a cross and an edge for each vertex; the report repeats the edge in
  // width 2 and width 5 and ends with the spoke to vertex 1.
  const std::vector<std::string> want = {"L/6/w1/e0",  "L/6/w1/e0",                 // dual points
                                         "L/6/w1/e2",  "LL/2/w1/e5",                // vertex 0
                                         "L/6/w1/e2",  "LL/2/w1/e5",                // vertex 1
                                         "LL/2/w2/e3", "LL/2/w5/e0", "L/2/w5/e4"};  // the report
  EXPECT_EQ(describe(sink), want);
  EXPECT_NEAR(sink.primitives()[1].vertices[0].x, 0.5 - 0.01, 1e-12);
}

TEST(EdgeListAngles, CosinePerTetrahedronOnTheEdgeWithNormalsTowardsTheCentre) {
  VoronoiGrid g{nullptr};
  // bCopy has the coordinates of b at another address, which tells comparison by pointer from
  // comparison by value.
  RingPoint a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{0, 1, 1}, bCopy{1, 0, 0};
  g.edgeNodeList.push_back(EdgeNode{{&c, &d}});
  g.edgeNodeList.push_back(EdgeNode{{&a, &b}});
  g.tetraNodeList.push_back(TetraNode{{&a, &c, &b, &d}});
  g.tetraNodeList.push_back(TetraNode{{&a, &bCopy, &c, &d}});  // equal, not the same point
  // Holds a and b in other corners than the first tetrahedron, so the search must not depend on
  // their order.
  g.tetraNodeList.push_back(TetraNode{{&d, &b, &c, &a}});
  RecordingGlSink sink;
  std::ostringstream log;
  // The centre of the four corners is (0.25, 0.5, 0.25), which lies on the positive side of both
  // normals. Their dot product is -1 / sqrt 2 = -0.707107, once for each of the two matching
  // tetrahedra; the one with bCopy gives no line.
  quorvel::drawEdgeListAngles(&g, 1, numberedTable(), sink, log);
  // Faces abc (normal +z) and abd (normal (0, 1, -1)/sqrt 2 once turned
  // inwards) meet at 135 degrees.
  EXPECT_EQ(log.str(),
            "DRAWGREEN ... \nv1 : 0 0 0\nv2 : 1 0 0\n"
            " edgecounter 1 ######### winkelzaehler = 0    cos = -0.707107\n"
            " edgecounter 1 ######### winkelzaehler = 1    cos = -0.707107\n");
  // Both edges in width 1, edge 1 again in width 4, then the three axes.
  const std::vector<std::string> want = {"L/2/w1/e0", "L/2/w1/e0", "L/2/w4/e0",
                                         "L/2/w4/e0", "L/2/w4/e0", "L/2/w4/e0"};
  EXPECT_EQ(describe(sink), want);
  EXPECT_EQ(sink.primitives()[2].vertices[1].x, 1.0);
  EXPECT_EQ(sink.primitives()[3].vertices[1].x, 0.5);  // axes of length 0.5
}

TEST(SiteNodeRing, NearNodesShowNeighboursAndFacesNodeEItsCells) {
  VoronoiGrid g{nullptr};
  g.siteNodeList.emplace_back();
  g.siteNodeList.emplace_back();
  // The references are taken once both nodes exist, so adding a node cannot leave them dangling.
  Vertexx& n0 = g.siteNodeList.front();
  Vertexx& n1 = g.siteNodeList.back();
  n0.x = 0.5;
  n1.x = 1;
  DualMesh p{0, 0.1, 0.2, 0.3}, q{1, 0.25, 0, 0};
  InterfaceWIN f, stale;
  gridtest::setCorners(f, {&p, &q});
  gridtest::setCorners(stale, {&p});
  gridtest::link(n0, &n1, &f);
  gridtest::link(n1, &n0, &f);
  n1.interfaces[3] = &stale;  // past n1's count
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawSiteNodeRing(&g, 1, numberedTable(), sink, log);
  // Node 0 at distance 0.5 counts as near and has its face corners printed, p then q; node 1 at
  // distance 1 gets just its distance.
  EXPECT_EQ(log.str(),
            "zint == index!\ndist from 0 = 0.5\n0.1 0.2 0.3\n0.25 0 0\n"
            "zint == index!\ndist from 0 = 1\n");
  // The two loops at the end are the same face f, first as the cell of node 1, then as that of
  // node 0. The stale face would have shown as LL/1.
  const std::vector<std::string> want = {
      "L/6/w1/e2",  "L/6/w1/e2",                // every node
      "L/6/w1/e1",  "L/6/w1/e0",                // node 0 and its neighbour
      "L/6/w1/e5",  "L/6/w1/e5", "LL/2/w1/e5",  // its face's corners and loop
      "L/6/w1/e1",                              // node 1 (far)
      "LL/2/w3/e3", "LL/2/w5/e2"};              // node 1's cell, its neighbour's
  EXPECT_EQ(describe(sink), want);
  EXPECT_NEAR(sink.primitives()[0].vertices[0].x, 0.5 - 0.005, 1e-12);
}

TEST(SurfPoints, SmallCrossesForAllThenLargeForTheSurfaceCount) {
  VoronoiGrid g{nullptr};
  gridtest::setRows(g, 1);
  // Two of the three background points fall within the surface count. bgPointCount is not set
  // here, so the three small crosses follow the allocated records.
  g.suvosizepart[0] = 2;
  g.bgPoints = allocateRecords<MeasuringPoint>(3);
  for (int i = 0; i < 3; ++i) g.bgPoints[i].x = i;
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawSurfPoints(&g, numberedTable(), sink, log);
  EXPECT_EQ(log.str(), "drawsurfpoints ...\n");
  const auto& prims = sink.primitives();
  ASSERT_EQ(prims.size(), 5u);
  const double half[5] = {0.01, 0.01, 0.01, 0.03, 0.03};
  const int at[5] = {0, 1, 2, 0, 1};
  // Vertices 0 and 1 are the ends of the x arm, 3 and 5 the positive ends of y and z.
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(prims[i].vertices.size(), 6u);
    EXPECT_NEAR(prims[i].vertices[0].x, at[i] - half[i], 1e-12) << i;
    EXPECT_NEAR(prims[i].vertices[1].x, at[i] + half[i], 1e-12) << i;
    EXPECT_NEAR(prims[i].vertices[3].y, half[i], 1e-12) << i;
    EXPECT_NEAR(prims[i].vertices[5].z, half[i], 1e-12) << i;
  }
  EXPECT_EQ(describe(sink)[2], "L/6/w1/e2");
  EXPECT_EQ(describe(sink)[3], "L/6/w1/e0");
}

TEST(VoronoiAndTetra, TetrahedronEdgesInTheirOrder) {
  VoronoiGrid g{nullptr};
  Vertexx s[4];
  // The coordinates of the corners add up to 0, 1, 2 and 3, so a sum names the corner.
  const double at[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
  for (int i = 0; i < 4; ++i) {
    s[i].index = i;
    s[i].x = at[i][0];
    s[i].y = at[i][1];
    s[i].z = at[i][2];
  }
  g.tetragrid = allocateRecords<Tetra>(1);
  g.tetrasize = 1;
  for (int i = 0; i < 4; ++i) g.tetragrid[0].sites[i] = &s[i];
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawVoronoiAndTetra(&g, -1, quorvel::defaultColourTable(), sink, log);
  const auto segs = sink.segments();
  ASSERT_EQ(segs.size(), 3u + 6u);  // the origin cross, then the edges
  // Pairs run from lower to higher corner, but 2-3 comes before 1-3.
  const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}, {1, 3}};
  for (int k = 0; k < 6; ++k) {
    const auto& seg = segs[3 + k];
    const double* p = at[pairs[k][0]];
    const double* q = at[pairs[k][1]];
    EXPECT_EQ(seg.a.x + seg.a.y + seg.a.z, p[0] + p[1] + p[2]) << k;
    EXPECT_EQ(seg.b.x + seg.b.y + seg.b.z, q[0] + q[1] + q[2]) << k;
  }
}

TEST(MiddleSlice, ChosenSizeWithZerosWhereTheSliceHasNoPixel) {
  QImage slice(2, 1, QImage::Format_RGB32);
  slice.setPixel(0, 0, qRgb(10, 20, 30));
  slice.setPixel(1, 0, qRgb(40, 50, 60));
  const std::vector<unsigned char> bytes = quorvel::middleSliceBytes(slice, 3, 2);
  ASSERT_EQ(bytes.size(), 3u * 2u * 3u);
  auto at = [&](int k, int j) {
    // Bytes run column by column: k is the column and j the row, with 2 rows to a column, so (1,
    // 0) starts at byte 6.
    const unsigned char* p = &bytes[(k * 2 + j) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(at(1, 0), (std::vector<int>{40, 50, 60}));
  for (auto kj : {std::pair<int, int>{0, 1}, {1, 1}, {2, 0}, {2, 1}})
    EXPECT_EQ(at(kj.first, kj.second), (std::vector<int>{0, 0, 0}));
  // A null image keeps the asked size of 2 * 2 * 3 = 12 bytes, all zero; a width of 0 gives no
  // bytes at all.
  const std::vector<unsigned char> none = quorvel::middleSliceBytes(QImage(), 2, 2);
  EXPECT_EQ(none, std::vector<unsigned char>(12, 0));
  EXPECT_TRUE(quorvel::middleSliceBytes(slice, 0, 5).empty());
}

}  // namespace
