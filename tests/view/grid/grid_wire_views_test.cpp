#include "view/grid/grid_wire_views.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "view/core/gl_sink.h"
#include "view/grid/grid_test_records.h"

namespace {

using quorvel::allocateRecords;
using quorvel::GlPrimitive;
using quorvel::GridWireOptions;
using quorvel::RecordedColor;
using quorvel::RecordedPrimitive;
using quorvel::RecordedSegment;
using quorvel::RecordedVertex;
using quorvel::RecordingGlSink;

struct P {
  double x, y, z;
};

bool same(const RecordedVertex& v, const P& p) {
  const double e = 1e-12;
  return std::fabs(v.x - p.x) < e && std::fabs(v.y - p.y) < e && std::fabs(v.z - p.z) < e;
}

RecordedColor rgb(double r, double g, double b) { return {r, g, b, 1.0}; }

// Segments from a to b in that direction.
std::vector<RecordedSegment> between(const RecordingGlSink& sink, const P& a, const P& b) {
  std::vector<RecordedSegment> out;
  for (const RecordedSegment& s : sink.segments())
    if (same(s.a, a) && same(s.b, b)) out.push_back(s);
  return out;
}

// Segments of one width and colour.
int countStyled(const RecordingGlSink& sink, double width, RecordedColor c) {
  int n = 0;
  for (const RecordedSegment& s : sink.segments())
    if (s.lineWidth == width && s.a.color == c) ++n;
  return n;
}

// The x-arm of a cross of half-size h at p, in its colour and width.
std::vector<RecordedSegment> crossAt(const RecordingGlSink& sink, const P& p, double h) {
  return between(sink, {p.x - h, p.y, p.z}, {p.x + h, p.y, p.z});
}

using gridtest::link;
using gridtest::setCorners;

void place(Vertexx& v, int index, double x, double y, double z) {
  v.index = index;
  v.x = x;
  v.y = y;
  v.z = z;
}

// 1508 volume sites on the line y = 1 (site i at x = i / 1000), so that the
// element 7 also selects site 1507. Sites 7 and 10 have neighbours 8 and 9
// (9 on a surface layer) with three-corner faces; site 10 lies below z = 0
// in subdomain 3; site 1507 (subdomain 2) has neighbour 1506. Sites 0 and 1
// are linked to surface-0 vertices, both ends in subdomain 1 only for site 0.
// Surface 0: vertices A (0, 0, 2) and B (1, 0, 2) joined by dual edge E0
// (area 0.25) and a triangle; surface 1: eight vertices at z = 3, vertex 7
// joined to vertices 5 and 6 by dual edges E1 (area 0.5, corners 0.375 apart)
// and E2 (corners 0.75 apart). One tetrahedron on sites 0 to 3.
class WireGridFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    gridtest::setRows(g, 2);

    g.dualsize = 12;
    d = g.dualmesh = allocateRecords<DualMesh>(12);
    for (int i = 0; i < 12; ++i) {
      d[i].index = i;
      d[i].x = 0.125 * i;
      d[i].y = -2.0;
      d[i].z = 0.5 * (i % 3);
    }
    g.interfacesize = 6;
    f = g.interfaceArray = allocateRecords<InterfaceWIN>(6);
    setCorners(f[0], {&d[0], &d[1], &d[2]});    // 7-8 and 10-8
    setCorners(f[1], {&d[3], &d[4], &d[5]});    // 7-9 and 10-9
    setCorners(f[2], {&d[6], &d[7], &d[8]});    // 1507-1506
    setCorners(f[3], {&d[9], &d[10], &d[11]});  // 8-7
    setCorners(f[4], {&d[0], &d[10]});          // surface edges
    setCorners(f[5], {&d[2], &d[11]});

    g.vorosize = 1508;
    v = g.voroVertex = allocateRecords<Vertexx>(1508);
    for (int i = 0; i < 1508; ++i) place(v[i], i, i / 1000.0, 1.0, 0.5);
    v[9].surfaceVertex = true;
    for (int k : {7, 10}) {
      link(v[k], &v[8], &f[0]);
      link(v[k], &v[9], &f[1]);
    }
    link(v[8], &v[7], &f[3]);
    v[10].subdomain = 3;
    v[10].z = -0.5;
    link(v[1507], &v[1506], &f[2]);
    v[1507].subdomain = 2;
    v[1507].surfaceVertex = true;

    Vertexx* s0 = g.suvoVertex[0] = allocateRecords<Vertexx>(2);
    g.suvosizepart[0] = 2;
    g.suvosize = 2;
    place(s0[0], 0, 0.0, 0.0, 2.0);
    place(s0[1], 1, 1.0, 0.0, 2.0);
    g.surfinterfaceArray = allocateRecords<InterfaceWIN*>(2);
    e = g.surfinterfaceArray[0] = allocateRecords<InterfaceWIN>(3);
    setCorners(e[0], {&d[1], &d[2]});
    e[0].area = 0.25;
    setCorners(e[1], {&d[4], &d[7]});  // 0.375 apart
    e[1].area = 0.5;
    setCorners(e[2], {&d[0], &d[6]});  // 0.75 apart
    link(s0[0], &s0[1], &e[0]);
    link(s0[0], &s0[1], &f[4]);
    link(s0[1], &s0[0], &e[0]);
    s0[0].subdomain = 1;
    v[0].subdomain = 1;
    v[0].surfaceVertex = true;
    v[0].surfaceLink = &s0[0];
    v[1].subdomain = 1;
    v[1].surfaceVertex = true;
    v[1].surfaceLink = &s0[1];

    Vertexx* s1 = g.suvoVertex[1] = allocateRecords<Vertexx>(8);
    g.suvosizepart[1] = 8;
    for (int j = 0; j < 8; ++j) place(s1[j], j, j, 0.0, 3.0);
    link(s1[7], &s1[5], &e[1]);
    link(s1[7], &s1[6], &e[2]);

    SurfTri* t = g.surftrigrid[0] = allocateRecords<SurfTri>(1);
    g.surftrisizepart[0] = 1;
    t[0].corners[0] = &s0[0];
    t[0].corners[1] = &s0[1];
    t[0].corners[2] = &v[2];

    g.tetrasize = 1;
    g.tetragrid = allocateRecords<Tetra>(1);
    for (int c = 0; c < 4; ++c) g.tetragrid[0].sites[c] = &v[c];
  }

  std::string wire(const GridWireOptions& o) {
    sink = RecordingGlSink();
    std::ostringstream log;
    quorvel::drawWireGrids(&g, o, sink, log);
    EXPECT_EQ(sink.misuseCount(), 0);
    return log.str();
  }

  static P at(const Vertexx& x) { return {x.x, x.y, x.z}; }
  static P at(const DualMesh& x) { return {x.x, x.y, x.z}; }

  // Loops whose first corner is c.
  int loopsFrom(const DualMesh& c) const {
    int n = 0;
    for (const RecordedPrimitive& p : sink.primitivesOf(GlPrimitive::LineLoop))
      if (same(p.vertices.front(), at(c))) ++n;
    return n;
  }

  VoronoiGrid g{nullptr};
  Vertexx* v = nullptr;
  DualMesh* d = nullptr;
  InterfaceWIN* f = nullptr;
  InterfaceWIN* e = nullptr;
  RecordingGlSink sink;
};

std::string address(const void* p) {
  std::ostringstream os;
  os << p;
  return os.str();
}

TEST_F(WireGridFixture, ElementSevenReportsItsSurfaceVertexAndSite1507) {
  v[1507].surfaceLink = g.suvoVertex[0];
  GridWireOptions o;
  o.element = 7;
  const std::string log = wire(o);
  EXPECT_EQ(log,
            "drawing wire grids as selected ...\n"
            "Edgelength with nbs=edgelength saved: 0.5 \ndistance = 0.375\n"
            "edgelength saved: 0 \ndistance = 0.75\n\n"
            "index=1507 | surfaceVertex =1 surf2Vertex = 0\n"
            " in subdomain : 2\n"
            "num of nb=1\n"
            " ptr to surface :" +
                address(g.suvoVertex[0]) + "\n" + address(&v[1506]) + " \n");
  const Vertexx* s1 = g.suvoVertex[1];
  for (int j : {5, 6}) {
    const auto spoke = between(sink, at(s1[7]), at(s1[j]));
    ASSERT_EQ(spoke.size(), 1u) << j;
    EXPECT_EQ(spoke[0].lineWidth, 3.0);
    EXPECT_EQ(spoke[0].a.color, rgb(1, 0, 0));
  }
  const auto siteSpoke = between(sink, at(v[1507]), at(v[1506]));
  ASSERT_EQ(siteSpoke.size(), 1u);
  EXPECT_EQ(siteSpoke[0].lineWidth, 4.0);
  EXPECT_EQ(siteSpoke[0].a.color, rgb(0.5, 0, 0.2));
  // Crosses of every site and surface vertex.
  EXPECT_EQ(crossAt(sink, at(v[1200]), 0.005)[0].a.color, rgb(0.3, 0, 0.7));
  EXPECT_EQ(crossAt(sink, at(s1[3]), 0.005)[0].a.color, rgb(0.7, 0, 0));

  // Site 7's marker appears only with the Voronoi layer's volume wire.
  auto markers = [&] {
    int n = 0;
    for (const RecordedSegment& s : crossAt(sink, at(v[7]), 0.005))
      if (s.lineWidth == 3.0 && s.a.color == rgb(0, 1, 0)) ++n;
    return n;
  };
  EXPECT_EQ(markers(), 0);
  o.volumewire = true;
  wire(o);
  EXPECT_EQ(markers(), 1);
  o.voronoiOn = false;
  wire(o);
  EXPECT_EQ(markers(), 0);
}

TEST_F(WireGridFixture, ElementsThatSelectNothingWriteNoReport) {
  // Element -1 still selects site 1499; -1501 selects none.
  for (int element : {-1501, 8, 2000, INT_MAX, INT_MIN}) {
    GridWireOptions o;
    o.element = element;
    EXPECT_EQ(wire(o), "drawing wire grids as selected ...\n") << element;
  }
  // A site outside every surface has no cell to report.
  v[1507].surf2Vertex = true;
  GridWireOptions o;
  o.element = 7;
  const std::string log = wire(o);
  EXPECT_EQ(log.find("index="), std::string::npos);
  EXPECT_TRUE(between(sink, at(v[1507]), at(v[1506])).empty());
}

TEST_F(WireGridFixture, SurfaceLinkNeedsBothEndsInSubdomainOne) {
  GridWireOptions o;
  o.verticesOn = false;
  o.voronoiOn = false;
  wire(o);
  const auto l0 = between(sink, at(v[0]), at(g.suvoVertex[0][0]));
  ASSERT_EQ(l0.size(), 1u);
  EXPECT_EQ(l0[0].lineWidth, 3.0);
  EXPECT_EQ(l0[0].a.color, rgb(0, 1, 0));
  EXPECT_TRUE(between(sink, at(v[1]), at(g.suvoVertex[0][1])).empty());
  EXPECT_EQ(sink.segments().size(), 1u);
}

TEST_F(WireGridFixture, VoronoiLayerWithoutVolumeWireDrawsOnlyDualEdges) {
  GridWireOptions o;
  o.verticesOn = false;
  wire(o);
  EXPECT_TRUE(sink.primitivesOf(GlPrimitive::LineLoop).empty());
  // Surface 0: E0 from A and from B, and f[4] from A; surface 1: E1, E2.
  EXPECT_EQ(countStyled(sink, 1.0, rgb(0, 0, 0.5)), 3);
  EXPECT_EQ(between(sink, at(d[1]), at(d[2])).size(), 2u);
  EXPECT_EQ(countStyled(sink, 1.0, rgb(1, 0.5, 0)), 2);
  EXPECT_EQ(between(sink, at(d[4]), at(d[7])).size(), 1u);
  EXPECT_TRUE(sink.primitivesOf(GlPrimitive::Polygon).empty());

  // Filled surface-0 cells: first and second corners of each face in order.
  o.disf = true;
  wire(o);
  const auto polys = sink.primitivesOf(GlPrimitive::Polygon);
  ASSERT_EQ(polys.size(), 2u);
  ASSERT_EQ(polys[0].vertices.size(), 4u);
  EXPECT_TRUE(same(polys[0].vertices[0], at(d[1])));
  EXPECT_TRUE(same(polys[0].vertices[1], at(d[2])));
  EXPECT_TRUE(same(polys[0].vertices[2], at(d[0])));
  EXPECT_TRUE(same(polys[0].vertices[3], at(d[10])));
  EXPECT_EQ(polys[0].vertices[0].color, rgb(0.6, 0.1, 0));
}

TEST_F(WireGridFixture, VolumeFacesBySubdomainAndExtracellularSwitch) {
  GridWireOptions o;
  o.verticesOn = false;
  o.surfwire = false;
  o.volumewire = true;
  o.element = 7;
  for (bool extracellular : {false, true}) {
    o.extracellularGrid = extracellular;
    wire(o);
    // Site 10 (subdomain 3, z < 0): segments only towards site 8, which is
    // not on a surface layer, and only with the extracellular grid; no loops.
    EXPECT_EQ(between(sink, at(v[10]), at(v[8])).size(), extracellular ? 1u : 0u);
    EXPECT_TRUE(between(sink, at(v[10]), at(v[9])).empty());
    // Site 7 (the element): a wide dark segment towards 8, none towards 9,
    // and both face loops; site 8 draws its one loop.
    const auto s78 = between(sink, at(v[7]), at(v[8]));
    ASSERT_EQ(s78.size(), 1u);
    EXPECT_EQ(s78[0].lineWidth, 4.0);
    EXPECT_EQ(s78[0].a.color, rgb(0.2, 0.1, 0));
    EXPECT_TRUE(between(sink, at(v[7]), at(v[9])).empty());
    EXPECT_EQ(between(sink, at(v[8]), at(v[7]))[0].a.color, rgb(1, 0.6, 0));
    EXPECT_EQ(loopsFrom(d[0]), 1);
    EXPECT_EQ(loopsFrom(d[3]), 1);
    EXPECT_EQ(loopsFrom(d[9]), 1);
  }
  // Subdomain 2 faces are never drawn; its marker still is.
  EXPECT_TRUE(between(sink, at(v[1507]), at(v[1506])).empty());
  EXPECT_EQ(loopsFrom(d[6]), 0);
  EXPECT_EQ(crossAt(sink, at(v[1507]), 0.005)[0].a.color, rgb(0.8, 0, 0));
  EXPECT_EQ(crossAt(sink, at(v[1506]), 0.005)[0].a.color, rgb(0, 0, 0.6));
  EXPECT_EQ(crossAt(sink, at(v[0]), 0.005)[0].a.color, rgb(0.8, 0, 0));

  // The element's neighbour cells: site 8's face f[3] once more, in green.
  o.drawNeighbors = true;
  wire(o);
  EXPECT_EQ(loopsFrom(d[9]), 2);
  int green = 0;
  for (const RecordedPrimitive& p : sink.primitivesOf(GlPrimitive::LineLoop))
    if (same(p.vertices[0], at(d[9])) && p.lineWidth == 3.0 &&
        p.vertices[0].color == rgb(0, 0.8, 0))
      ++green;
  EXPECT_EQ(green, 1);
}

TEST_F(WireGridFixture, TetrahedraAndSurfaceTrianglesAsWire) {
  GridWireOptions o;
  o.verticesOn = false;
  o.voronoiOn = false;
  o.tetraOn = true;
  o.volumewire = true;
  wire(o);
  // Edges c0-c1, c0-c2, c0-c3, c1-c2, c3-c1, c2-c3 in the colour left by the
  // surface link (green).
  const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {3, 1}, {2, 3}};
  for (const auto& p : pairs) {
    const auto s = between(sink, at(v[p[0]]), at(v[p[1]]));
    ASSERT_EQ(s.size(), 1u) << p[0] << p[1];
    EXPECT_EQ(s[0].lineWidth, 1.0);
    EXPECT_EQ(s[0].a.color, rgb(0, 1, 0));
  }
  const Vertexx* s0 = g.suvoVertex[0];
  EXPECT_EQ(between(sink, at(s0[0]), at(s0[1]))[0].a.color, rgb(0, 0, 0.5));
  EXPECT_EQ(between(sink, at(s0[0]), at(v[2])).size(), 1u);
  EXPECT_EQ(between(sink, at(s0[1]), at(v[2])).size(), 1u);
  EXPECT_EQ(sink.segments().size(), 1u + 6u + 3u);
}

TEST_F(WireGridFixture, CountsBeyondTheArraysAreNotRead) {
  g.vorosize = 5000;
  g.tetrasize = 40;
  g.suvosizepart[1] = 900;
  v[7].numnb = 999;
  GridWireOptions o;
  o.element = 7;
  o.tetraOn = true;
  o.volumewire = true;
  o.drawNeighbors = true;
  wire(o);
  EXPECT_EQ(between(sink, at(v[7]), at(v[8])).size(), 1u);

  sink = RecordingGlSink();
  std::ostringstream log;
  quorvel::drawWireGrids(nullptr, o, sink, log);
  EXPECT_EQ(log.str(), "drawing wire grids as selected ...\n");
  EXPECT_TRUE(sink.primitives().empty());
}

// ----- tetrahedron overview -----

class TetraOverview : public ::testing::Test {
 protected:
  // Sites: the unit corner tetrahedron 0-3 and apexes 4, 5.
  void build(std::vector<std::array<int, 4>> tetras) {
    g.vorosize = 6;
    Vertexx* s = g.voroVertex = allocateRecords<Vertexx>(6);
    const P pos[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {-1, -1, -1}};
    for (int i = 0; i < 6; ++i) place(s[i], i, pos[i].x, pos[i].y, pos[i].z);
    g.tetrasize = static_cast<int>(tetras.size());
    g.tetragrid = allocateRecords<Tetra>(g.tetrasize);
    for (int k = 0; k < g.tetrasize; ++k)
      for (int c = 0; c < 4; ++c) g.tetragrid[k].sites[c] = &s[tetras[k][c]];
  }
  std::string overview(int t) {
    sink = RecordingGlSink();
    std::ostringstream log;
    quorvel::drawVoronoiAndTetra(&g, t, quorvel::defaultColourTable(), sink, log);
    EXPECT_EQ(sink.misuseCount(), 0);
    return log.str();
  }
  VoronoiGrid g{nullptr};
  RecordingGlSink sink;
};

TEST_F(TetraOverview, UnitTetrahedronHasVolumeOneSixth) {
  build({{0, 1, 2, 3}});
  EXPECT_EQ(overview(-1), "TOTAL SUM TETRA VOLUME =0.166667\n");
  EXPECT_EQ(countStyled(sink, 1.0, rgb(0, 1, 0)), 6);
  // Origin marker in table entry 0, sites in entry 2.
  EXPECT_EQ(crossAt(sink, {0, 0, 0}, 0.07)[0].a.color, rgb(1, 0, 0));
  EXPECT_EQ(crossAt(sink, {1, 0, 0}, 0.05)[0].a.color, rgb(0, 0, 1));
}

TEST_F(TetraOverview, EmphasisedTetrahedronAndItsFaceNeighbours) {
  // Tetra 1 shares face 1-2-3 with tetra 0 (sites listed in another order);
  // tetra 2 shares only the edge 0-1.
  build({{0, 1, 2, 3}, {3, 2, 1, 4}, {0, 1, 4, 5}});
  const std::string log = overview(0);
  EXPECT_EQ(log.substr(0, log.find('\n') + 1), "tricounter=1\n");
  EXPECT_EQ(countStyled(sink, 8.0, rgb(1, 1, 0)), 6);
  EXPECT_EQ(countStyled(sink, 4.0, rgb(1, 0, 1)), 6);
  // Tetra 1 in magenta right after tetra 0, then once more in its own turn.
  const auto s32 = between(sink, {0, 0, 1}, {0, 1, 0});
  ASSERT_EQ(s32.size(), 2u);
  EXPECT_EQ(s32[0].lineWidth, 4.0);
  EXPECT_EQ(s32[1].lineWidth, 1.0);
  EXPECT_EQ(overview(-1).find("tricounter"), std::string::npos);
  EXPECT_EQ(overview(3).find("tricounter"), std::string::npos);
}

// ----- plane section -----

struct CutCase {
  double z[4];
  int cuts;
};

TEST(TetraPlaneCuts, StrictTestsOnTheEdgeOrder) {
  const CutCase cases[] = {
      {{0.2, 0.2, 0.8, 0.8}, 4},  // two against two
      {{0.0, 0.0, 0.0, 1.0}, 3},  // one against three
      {{0.5, 0.2, 0.2, 0.2}, 0},  // through a corner, the rest on one side
      {{0.5, 0.2, 0.8, 0.8}, 2},  // through a corner, one against two
      {{0.5, 0.5, 0.5, 0.5}, 0},  // flat in the plane
      {{0.6, 0.7, 0.8, 0.9}, 0},
  };
  for (const CutCase& c : cases) {
    double corners[4][3];
    const double* cp[4];
    for (int i = 0; i < 4; ++i) {
      corners[i][0] = i;
      corners[i][1] = 10.0 * i;
      corners[i][2] = c.z[i];
      cp[i] = corners[i];
    }
    quorvel::PlaneCut out[4];
    EXPECT_EQ(quorvel::tetraPlaneCuts(cp, 0.5, out), c.cuts)
        << c.z[0] << c.z[1] << c.z[2] << c.z[3];
  }
  // Points of the two-against-two case: c0-c2 first, then c0-c3, c1-c2, c1-c3.
  const double a[3] = {0, 0, 0.2}, b[3] = {1, 0, 0.2}, cc[3] = {0, 1, 0.8}, dd[3] = {1, 1, 0.8};
  const double* cp[4] = {a, b, cc, dd};
  quorvel::PlaneCut out[4];
  ASSERT_EQ(quorvel::tetraPlaneCuts(cp, 0.5, out), 4);
  const double want[4][2] = {{0, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {1, 0.5}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(out[i].x, want[i][0], 1e-12) << i;
    EXPECT_NEAR(out[i].y, want[i][1], 1e-12) << i;
  }
  EXPECT_EQ(out[1].edge, 2);
}

TEST(PlaneSection, Plane15CutsTheUnitTetrahedronAtHalfHeight) {
  std::vector<RingPoint> pts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 2}, {6, 5, 2}};
  std::list<TetraNode> ring(2);
  ring.front().corners[0] = &pts[0];
  ring.front().corners[1] = &pts[1];
  ring.front().corners[2] = &pts[2];
  ring.front().corners[3] = &pts[3];
  // Wholly above the plane: nothing for it.
  ring.back().corners[0] = &pts[4];
  ring.back().corners[1] = &pts[5];
  ring.back().corners[2] = &pts[4];
  ring.back().corners[3] = &pts[5];
  RecordingGlSink sink;
  quorvel::drawPlaneSection(&ring, 15, quorvel::defaultColourTable(), sink);
  EXPECT_EQ(sink.misuseCount(), 0);
  const auto segs = sink.segments();
  ASSERT_EQ(segs.size(), 6u + 3u + 6u);
  // Highlight of the first tetrahedron, magenta, width 7, edge c0-c1 first.
  EXPECT_EQ(segs[0].lineWidth, 7.0);
  EXPECT_EQ(segs[0].a.color, rgb(1, 0, 1));
  EXPECT_TRUE(same(segs[1].a, {0, 1, 0}) && same(segs[1].b, {0, 0, 0}));
  // Outline at z = 0.5: cuts on c0-c3, c3-c2, c1-c3.
  const P p1{0, 0, 0.5}, p2{0, 0.5, 0.5}, p3{0.5, 0, 0.5};
  const P outline[3][2] = {{p1, p2}, {p2, p3}, {p3, p1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(same(segs[6 + i].a, outline[i][0]) && same(segs[6 + i].b, outline[i][1])) << i;
    EXPECT_EQ(segs[6 + i].lineWidth, 1.0);
    EXPECT_EQ(segs[6 + i].a.color, rgb(0, 0, 1));
  }
  for (int i = 9; i < 15; ++i) {
    EXPECT_EQ(segs[i].lineWidth, 3.0);
    EXPECT_EQ(segs[i].a.color, rgb(0, 1, 1));
  }

  RecordingGlSink empty;
  std::list<TetraNode> none;
  quorvel::drawPlaneSection(&none, 15, quorvel::defaultColourTable(), empty);
  quorvel::drawPlaneSection(nullptr, 15, quorvel::defaultColourTable(), empty);
  EXPECT_TRUE(empty.primitives().empty());
}

TEST(PlaneSection, FourCutsOutlineInOrderOneTwoFourThree) {
  std::vector<RingPoint> pts = {{0, 0, 0.2}, {1, 0, 0.2}, {0, 1, 0.8}, {1, 1, 0.8}};
  std::list<TetraNode> ring(1);
  for (int c = 0; c < 4; ++c) ring.front().corners[c] = &pts[c];
  RecordingGlSink sink;
  quorvel::drawPlaneSection(&ring, 15, quorvel::defaultColourTable(), sink);
  const auto segs = sink.segments();
  ASSERT_EQ(segs.size(), 6u + 4u + 6u);
  const P p1{0, 0.5, 0.5}, p2{0.5, 0.5, 0.5}, p3{0.5, 0.5, 0.5}, p4{1, 0.5, 0.5};
  const P outline[4][2] = {{p1, p2}, {p2, p4}, {p4, p3}, {p3, p1}};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(same(segs[6 + i].a, outline[i][0]) && same(segs[6 + i].b, outline[i][1])) << i;
}

// ----- corner walk -----

TEST(CornerOrderingTest, WalkVisitsTheSixPointsAndCloses) {
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawCornerOrderingTest(3, sink, log);
  EXPECT_EQ(log.str(),
            "zint=3\ndraw tesselation_voronoiDL ...\n"
            "c0=0\nc0=4\nc0=3\nc0=5\nc0=1\nc0=2\ncercle ferme!\n");
  EXPECT_EQ(sink.misuseCount(), 0);
  const P pts[6] = {{0.023887696244339594, -0.109509248133504, 0.31153356950860966},
                    {-0.012291729857412259, -0.1432753737039096, 0.2625946828240962},
                    {0.021885178120012595, -0.10981811839552723, 0.30876426510378996},
                    {-0.0006115945679902905, -0.17448641675783377, 0.28002866628454387},
                    {0.02766242584077, -0.11498152065278355, 0.3169886918647097},
                    {-0.01282066656091153, -0.1663741313601026, 0.2627566300670771}};
  const auto segs = sink.segments();
  ASSERT_EQ(segs.size(), 7u * 3u + 6u);
  const int order[7] = {0, 4, 3, 5, 1, 2, 0};
  for (int i = 0; i < 6; ++i) {
    const RecordedSegment& s = segs[21 + i];
    EXPECT_TRUE(same(s.a, pts[order[i]]) && same(s.b, pts[order[i + 1]])) << i;
    EXPECT_EQ(s.a.color, rgb(0, 0, 1));
  }
  EXPECT_EQ(segs[0].a.color, rgb(1, 0, 0));
  EXPECT_EQ(segs[3].a.color, rgb(1, 0.8, 0));
  EXPECT_EQ(segs[6].a.color, rgb(0, 1, 0));
  EXPECT_NEAR(segs[0].b.x - segs[0].a.x, 0.004, 1e-15);
}

}  // namespace

namespace {

// Point 0 straight up; six points on the unit circle, 60 degrees apart
// clockwise. Seen against R = (0, 0.01, 1) the walk leaves point 0 and then
// goes round the circle for ever: point 0 is never the nearest turn again.
TEST(CornerWalk, AWalkThatNeverClosesStopsWhenItsListIsFull) {
  const double pi = std::acos(-1.0);
  double u[7][3] = {{0, 0, 1}};
  for (int j = 1; j < 7; ++j) {
    const double a = pi - (j - 1) * pi / 3.0;
    u[j][0] = std::cos(a);
    u[j][1] = std::sin(a);
    u[j][2] = 0.0;
  }
  const double reference[3] = {0.0, 0.01, 1.0};
  int walk[7] = {};
  std::ostringstream log;
  EXPECT_EQ(quorvel::walkCorners(u, 7, reference, walk, log), 7);
  EXPECT_EQ(log.str(), "c0=0\nc0=1\nc0=2\nc0=3\nc0=4\nc0=5\nc0=6\n");
  const int want[7] = {0, 1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(walk[i], want[i]) << i;

  // Nothing on the turning side: the walk ends where it started.
  const double none[3] = {0.0, 0.0, 0.0};
  std::ostringstream log2;
  EXPECT_EQ(quorvel::walkCorners(u, 7, none, walk, log2), 1);
  EXPECT_EQ(log2.str(), "c0=0\n");
}

}  // namespace
