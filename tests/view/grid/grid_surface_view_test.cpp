#include "view/grid/grid_surface_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "view/core/gl_sink.h"
#include "view/grid/grid_test_records.h"

namespace {

using quorvel::allocateRecords;
using quorvel::GlPrimitive;
using quorvel::GridSurfaceWireOptions;
using quorvel::RecordedColor;
using quorvel::RecordedPrimitive;
using quorvel::RecordedSegment;
using quorvel::RecordedVertex;
using quorvel::RecordingGlSink;

struct P {
  double x, y, z;
};

P at(const RecordedVertex& v) { return {v.x, v.y, v.z}; }

// Positions are sums such as z + shift: compare to a few ulps.
bool same(const P& a, const P& b) {
  const double e = 1e-12;
  return std::fabs(a.x - b.x) < e && std::fabs(a.y - b.y) < e && std::fabs(a.z - b.z) < e;
}

bool isSegment(const RecordedSegment& s, const P& a, const P& b) {
  return same(at(s.a), a) && same(at(s.b), b);
}

// Segments from a to b (in that direction) among segs.
std::vector<RecordedSegment> segmentsBetween(const std::vector<RecordedSegment>& segs, const P& a,
                                             const P& b) {
  std::vector<RecordedSegment> out;
  for (const RecordedSegment& s : segs)
    if (isSegment(s, a, b)) out.push_back(s);
  return out;
}

// The corner positions of a loop.
std::vector<std::string> corners(const RecordedPrimitive& p) {
  std::vector<std::string> out;
  for (const RecordedVertex& v : p.vertices) {
    std::ostringstream os;
    os << v.x << ',' << v.y << ',' << v.z;
    out.push_back(os.str());
  }
  return out;
}

using gridtest::link;
using gridtest::setCorners;
using gridtest::setRows;

// Surface 0: vertices A, B, C and the triangle ABC, at z 1 with zmin 0.25 and
// zmax 0.75, so every surface item is drawn 0.5 lower. A's dual edges: AB
// straight (e0-e1), AC bent through its third corner (e2-e4, e3-e4).
// Volume sites 0 (on the surface, linked to A), 1 and 2 (on the surface) are
// mutual neighbours with faces F01 (four corners), F02 and F12 (three).
class GridSurfaceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setRows(g, 1);
    g.zmin = 0.25;
    g.zmax = 0.75;

    g.suvosizepart[0] = 3;
    Vertexx* s = g.suvoVertex[0] = allocateRecords<Vertexx>(3);
    place(s[0], 0, 0.5, 0.25, 1.0);
    place(s[1], 1, 0.75, 0.25, 1.0);
    place(s[2], 2, 0.5, 0.5, 1.0);
    s[0].normal[2] = 1.0;
    s[1].normal[0] = 1.0;
    s[2].normal[1] = 1.0;
    g.surfdualmesh = allocateRecords<DualMesh*>(1);
    DualMesh* e = g.surfdualmesh[0] = allocateRecords<DualMesh>(5);
    for (int i = 0; i < 5; ++i) placePoint(e[i], i, 0.125 * i, 2.0, 0.0);
    g.surfinterfaceArray = allocateRecords<InterfaceWIN*>(1);
    InterfaceWIN* edges = g.surfinterfaceArray[0] = allocateRecords<InterfaceWIN>(2);
    setCorners(edges[0], {&e[0], &e[1]});
    setCorners(edges[1], {&e[2], &e[3], &e[4]});
    link(s[0], &s[1], &edges[0]);
    link(s[0], &s[2], &edges[1]);
    link(s[1], &s[0], &edges[0]);
    link(s[2], &s[0], &edges[1]);

    g.surftrisizepart[0] = 1;
    SurfTri* t = g.surftrigrid[0] = allocateRecords<SurfTri>(1);
    t[0].corners[0] = &s[0];
    t[0].corners[1] = &s[1];
    t[0].corners[2] = &s[2];
    t[0].normal[2] = 1.0;
    t[0].centroid[0] = 0.5;
    t[0].centroid[1] = 0.375;
    t[0].centroid[2] = 1.0;

    g.dualsize = 8;
    DualMesh* d = g.dualmesh = allocateRecords<DualMesh>(8);
    for (int i = 0; i < 8; ++i) placePoint(d[i], i, 0.25 * i, -1.0, 0.5);
    g.interfacesize = 3;
    InterfaceWIN* f = g.interfaceArray = allocateRecords<InterfaceWIN>(3);
    setCorners(f[0], {&d[0], &d[1], &d[2], &d[3]});
    setCorners(f[1], {&d[0], &d[4], &d[5]});
    setCorners(f[2], {&d[1], &d[6], &d[7]});

    g.vorosize = 3;
    Vertexx* v = g.voroVertex = allocateRecords<Vertexx>(3);
    place(v[0], 0, 0.5, 0.25, 0.75);
    place(v[1], 1, 1.0, 0.25, 0.75);
    place(v[2], 2, 0.5, 1.0, 0.75);
    v[0].surfaceVertex = true;
    v[2].surfaceVertex = true;
    v[0].surfaceLink = &s[0];
    v[2].surfaceLink = &s[1];
    v[0].subdomain = 1;
    v[1].subdomain = 2;
    v[2].subdomain = 3;
    link(v[0], &v[1], &f[0]);
    link(v[0], &v[2], &f[1]);
    link(v[1], &v[0], &f[0]);
    link(v[1], &v[2], &f[2]);
    link(v[2], &v[0], &f[1]);
    link(v[2], &v[1], &f[2]);
  }

  static void place(Vertexx& v, int index, double x, double y, double z) {
    v.index = index;
    v.x = x;
    v.y = y;
    v.z = z;
  }
  static void placePoint(DualMesh& d, int index, double x, double y, double z) {
    d.index = index;
    d.x = x;
    d.y = y;
    d.z = z;
  }

  std::string wire(int site, int neighbour, bool volumewire = false) {
    sink = RecordingGlSink();
    std::ostringstream log;
    GridSurfaceWireOptions o;
    o.site = site;
    o.neighbour = neighbour;
    o.volumewire = volumewire;
    quorvel::drawGridSurfaceWire(&g, o, sink, log);
    EXPECT_EQ(sink.misuseCount(), 0);
    return log.str();
  }

  std::vector<RecordedPrimitive> loops() const { return sink.primitivesOf(GlPrimitive::LineLoop); }

  VoronoiGrid g{nullptr};
  RecordingGlSink sink;
};

const std::string kHead =
    "draw tesselation_voronoiDL ...\n"
    "suvosizepart[0]=3\nsuvosizepart[1]=0\n\n"
    "surftrisizepart[0]=1\nsurftrisizepart[1]=0\n";

TEST_F(GridSurfaceFixture, InspectionLinesOfOneHighlightedNeighbour) {
  EXPECT_EQ(wire(0, 0), "zint=0\n" + kHead +
                            "current vi=0\n"
                            "vi=0 is surfaceVertex\n"
                            "Neighbor index = 1 has  numberofinterfacevertices = 4\n"
                            "zintnb=0\n"
                            "vi=0 is surfaceVertex\n"
                            "zintnb=0\n"
                            "this vorovertex has subdomain = 1\n"
                            "this neighbor has subdomain = 2\n");
  EXPECT_EQ(wire(0, 1), "zint=0\n" + kHead +
                            "current vi=0\n"
                            "vi=0 is surfaceVertex\n"
                            "zintnb=1\n"
                            "vi=0 is surfaceVertex\n"
                            "Neighbor index = 2 has  numberofinterfacevertices = 3\n"
                            "Neighbor is surfaceVertex.\n"
                            "zintnb=1\n"
                            "this vorovertex has subdomain = 1\n"
                            "this neighbor has subdomain = 3\n");
}

TEST_F(GridSurfaceFixture, NeighbourIndexEqualToTheCountHighlightsEveryNeighbour) {
  const std::string text = wire(0, 2);
  EXPECT_EQ(text.find("Neighbor index = "), std::string::npos) << text;
  EXPECT_NE(text.find("Neighbor is surfaceVertex.\n"), std::string::npos);
  // Faces of the site: each a loop in its neighbour's highlight; then both
  // neighbours' whole cells in orange (two faces each).
  const auto l = loops();
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[0].lineWidth, 4.0);
  EXPECT_EQ(l[0].vertices[0].color, (RecordedColor{0, 1, 0.5, 1}));  // site 1: not on the surface
  EXPECT_EQ(l[1].lineWidth, 4.0);
  EXPECT_EQ(l[1].vertices[0].color, (RecordedColor{0, 1, 0, 1}));  // site 2: on the surface
  EXPECT_EQ(corners(l[0]),
            (std::vector<std::string>{"0,-1,0.5", "0.25,-1,0.5", "0.5,-1,0.5", "0.75,-1,0.5"}));
  for (int i = 2; i < 6; ++i) {
    EXPECT_EQ(l[i].lineWidth, 3.0);
    EXPECT_EQ(l[i].vertices[0].color, (RecordedColor{1, 0.8, 0, 1}));
  }
  // Site 1's cell is F01 then F12; site 2's is F02 then F12.
  EXPECT_EQ(corners(l[2]), corners(l[0]));
  EXPECT_EQ(corners(l[4]), corners(l[1]));
  EXPECT_EQ(corners(l[3]), corners(l[5]));
  EXPECT_EQ(corners(l[3]), (std::vector<std::string>{"0.25,-1,0.5", "1.5,-1,0.5", "1.75,-1,0.5"}));
}

TEST_F(GridSurfaceFixture, NeighbourIndexAboveTheCountHighlightsNothing) {
  const std::string text = wire(0, 3);
  EXPECT_EQ(text.find("Neighbor index"), std::string::npos);
  EXPECT_EQ(text.find("subdomain"), std::string::npos);
  const auto l = loops();
  ASSERT_EQ(l.size(), 2u);
  for (const auto& p : l) {
    EXPECT_EQ(p.lineWidth, 2.0);
    EXPECT_EQ(p.vertices[0].color, (RecordedColor{0.8, 0, 0.7, 1}));
  }
}

TEST_F(GridSurfaceFixture, InspectedSiteItemsAreUnshifted) {
  wire(0, 0);
  const auto segs = sink.segments();
  const P site{0.5, 0.25, 0.75}, n1{1.0, 0.25, 0.75}, n2{0.5, 1.0, 0.75}, a{0.5, 0.25, 1.0};
  // To each neighbour: the cyan width-3 segment first, the highlight style last.
  const auto to1 = segmentsBetween(segs, site, n1);
  ASSERT_EQ(to1.size(), 2u);
  EXPECT_EQ(to1[0].lineWidth, 3.0);
  EXPECT_EQ(to1[0].a.color, (RecordedColor{0, 0.7, 1, 1}));
  EXPECT_EQ(to1[1].lineWidth, 4.0);
  EXPECT_EQ(to1[1].a.color, (RecordedColor{0, 1, 0.5, 1}));
  const auto to2 = segmentsBetween(segs, site, n2);
  ASSERT_EQ(to2.size(), 2u);
  EXPECT_EQ(to2[1].lineWidth, 2.0);
  EXPECT_EQ(to2[1].a.color, (RecordedColor{0.8, 0, 0.7, 1}));
  // The surface link, once per neighbour, magenta, width 3, not shifted.
  const auto toA = segmentsBetween(segs, site, a);
  ASSERT_EQ(toA.size(), 2u);
  EXPECT_EQ(toA[0].lineWidth, 3.0);
  EXPECT_EQ(toA[0].a.color, (RecordedColor{1, 0, 1, 1}));
  // Crosses of half-size 0.0051 at the four corners of the highlighted face.
  int crossArms = 0;
  for (const RecordedSegment& s : segs) {
    if (s.a.y == -1.0 && s.b.y == -1.0 && s.a.z == 0.5 && s.b.x - s.a.x > 0.0101 &&
        s.b.x - s.a.x < 0.0103 && s.lineWidth == 4.0)
      ++crossArms;
  }
  EXPECT_EQ(crossArms, 4);
}

TEST_F(GridSurfaceFixture, DualEdgesOfTheSurfaceLinkStraightOrBent) {
  wire(0, 3);
  const auto segs = sink.segments();
  const P e0{0, 2, 0}, e1{0.125, 2, 0}, e2{0.25, 2, 0}, e3{0.375, 2, 0}, e4{0.5, 2, 0};
  for (const auto& [a, b] : std::vector<std::pair<P, P>>{{e0, e1}, {e2, e4}, {e3, e4}}) {
    const auto found = segmentsBetween(segs, a, b);
    ASSERT_EQ(found.size(), 1u) << a.x << " " << b.x;
    EXPECT_EQ(found[0].lineWidth, 2.0);
    EXPECT_EQ(found[0].a.color, (RecordedColor{0, 0, 1, 1}));
  }
  EXPECT_TRUE(segmentsBetween(segs, e2, e3).empty());
}

TEST_F(GridSurfaceFixture, SurfaceItemsAreShiftedByHalfTheZRange) {
  wire(-1, 0);
  const auto segs = sink.segments();
  // Origin marker first: red, width 5, arms along x, y, z.
  ASSERT_GE(segs.size(), 3u);
  EXPECT_TRUE(isSegment(segs[0], {-0.01, 0, 0}, {0.01, 0, 0}));
  EXPECT_TRUE(isSegment(segs[1], {0, -0.01, 0}, {0, 0.01, 0}));
  EXPECT_TRUE(isSegment(segs[2], {0, 0, -0.01}, {0, 0, 0.01}));
  EXPECT_EQ(segs[0].lineWidth, 5.0);
  EXPECT_EQ(segs[0].a.color, (RecordedColor{1, 0, 0, 1}));
  // Vertex crosses: green, width 1, arms in the order x, z, y, at z 1 - 0.5.
  ASSERT_GE(segs.size(), 12u);
  const double h = 0.0015;
  EXPECT_TRUE(isSegment(segs[3], {0.5 - h, 0.25, 0.5}, {0.5 + h, 0.25, 0.5}));
  EXPECT_TRUE(isSegment(segs[4], {0.5, 0.25, 0.5 - h}, {0.5, 0.25, 0.5 + h}));
  EXPECT_TRUE(isSegment(segs[5], {0.5, 0.25 - h, 0.5}, {0.5, 0.25 + h, 0.5}));
  EXPECT_EQ(segs[3].a.color, (RecordedColor{0, 1, 0, 1}));
  EXPECT_EQ(segs[3].lineWidth, 1.0);
  // Neighbour edges (blue) and the normal tick (red), both shifted.
  const P a{0.5, 0.25, 0.5}, b{0.75, 0.25, 0.5}, c{0.5, 0.5, 0.5};
  const auto ab = segmentsBetween(segs, a, b);
  ASSERT_EQ(ab.size(), 1u);
  EXPECT_EQ(ab[0].a.color, (RecordedColor{0, 0.2, 0.8, 1}));
  EXPECT_EQ(segmentsBetween(segs, a, c).size(), 1u);
  EXPECT_EQ(segmentsBetween(segs, b, a).size(), 1u);
  const auto tick = segmentsBetween(segs, a, {0.5, 0.25, 0.51});
  ASSERT_EQ(tick.size(), 1u);
  EXPECT_EQ(tick[0].a.color, (RecordedColor{1, 0, 0, 1}));
  EXPECT_EQ(segmentsBetween(segs, b, {0.76, 0.25, 0.5}).size(), 1u);
  // The triangle normal from the stored centroid.
  EXPECT_EQ(segmentsBetween(segs, {0.5, 0.375, 0.5}, {0.5, 0.375, 0.505}).size(), 1u);
  // Nothing of the volume sites without inspection and volume wire.
  EXPECT_TRUE(loops().empty());
  for (const RecordedSegment& s : segs) EXPECT_NE(s.a.z, 0.75);
}

TEST_F(GridSurfaceFixture, NoShiftWithTheDefaultZRange) {
  g.zmin = g.zmax = 0.0;
  wire(-1, 0);
  const auto segs = sink.segments();
  EXPECT_EQ(segmentsBetween(segs, {0.5, 0.25, 1.0}, {0.75, 0.25, 1.0}).size(), 1u);
}

TEST_F(GridSurfaceFixture, VolumeWireOutlinesTheFacesOfSurfaceSites) {
  wire(-1, 0, true);
  // Site 0: F01 yellow (site 1 is not on the surface), F02 red; site 2: F02 red,
  // F12 yellow. Site 1 is not on the surface. Volume corners keep their z.
  const auto l = loops();
  ASSERT_EQ(l.size(), 4u);
  const RecordedColor red{1, 0, 0, 1}, yellow{1, 1, 0, 1};
  const RecordedColor want[4] = {yellow, red, red, yellow};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(l[i].vertices[0].color, want[i]) << i;
    EXPECT_EQ(l[i].lineWidth, 1.0);
    EXPECT_EQ(l[i].vertices[0].z, 0.5);
  }
  EXPECT_EQ(l[0].vertices.size(), 4u);
  EXPECT_EQ(corners(l[1]), corners(l[2]));
}

TEST_F(GridSurfaceFixture, SiteOutsideTheGridDrawsNoInspection) {
  for (int z : {-1, 3, 1000}) {
    const std::string text = wire(z, 0);
    EXPECT_EQ(text, "zint=" + std::to_string(z) + "\n" + kHead) << z;
    EXPECT_TRUE(loops().empty()) << z;
  }
}

TEST_F(GridSurfaceFixture, EachSurfacePassRepeatsTheVolumeItems) {
  // A second surface without vertices or triangles.
  VoronoiGrid two(nullptr);
  setRows(two, 2);
  two.suvoVertex[0] = g.suvoVertex[0];
  two.suvosizepart[0] = 3;
  two.vorosize = g.vorosize;
  two.voroVertex = g.voroVertex;
  RecordingGlSink s;
  std::ostringstream log;
  GridSurfaceWireOptions o;
  o.site = 1;
  o.volumewire = true;
  quorvel::drawGridSurfaceWire(&two, o, s, log);
  // The borrowed arrays stay with the fixture's grid.
  two.suvoVertex[0] = nullptr;
  two.voroVertex = nullptr;
  const std::string text = log.str();
  size_t count = 0;
  for (size_t at = text.find("current vi=1\n"); at != std::string::npos;
       at = text.find("current vi=1\n", at + 1))
    ++count;
  EXPECT_EQ(count, 2u);
  EXPECT_NE(text.find("suvosizepart[1]=0\n\n"), std::string::npos);
  // Four face loops at the surface per pass, plus the inspected site's two
  // faces and its highlighted neighbour's two per pass.
  EXPECT_EQ(s.primitivesOf(GlPrimitive::LineLoop).size(), 2u * (4u + 2u + 2u));
  EXPECT_EQ(s.misuseCount(), 0);
}

TEST(GridSurfaceWire, NoSurfacesGiveOnlyTheOriginMarker) {
  VoronoiGrid g(nullptr);
  g.NumberOfSurfaces = 0;
  RecordingGlSink sink;
  std::ostringstream log;
  GridSurfaceWireOptions o;
  o.site = 0;
  quorvel::drawGridSurfaceWire(&g, o, sink, log);
  EXPECT_EQ(log.str(),
            "zint=0\ndraw tesselation_voronoiDL ...\nsuvosizepart[0]=0\nsuvosizepart[1]=0\n\n"
            "surftrisizepart[0]=0\nsurftrisizepart[1]=0\n");
  ASSERT_EQ(sink.primitives().size(), 1u);
  EXPECT_EQ(sink.segments().size(), 3u);
}

TEST(GridSurfaceWire, WithoutAGridNothingIsDrawn) {
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::drawGridSurfaceWire(nullptr, GridSurfaceWireOptions{}, sink, log);
  EXPECT_EQ(log.str(), "zint=-1\ndraw tesselation_voronoiDL ...\n");
  EXPECT_TRUE(sink.primitives().empty());
  std::ostringstream fillLog;
  quorvel::drawGridSurfaceFill(nullptr, 0.0, sink, fillLog);
  EXPECT_EQ(fillLog.str(), "draw tesselation_voronoi fillsurface...\n");
  EXPECT_TRUE(sink.primitives().empty());
}

// Counts beyond the arrays they count: the view reads what exists (the
// sanitizer build catches a read past an array).
TEST_F(GridSurfaceFixture, CountsBeyondTheArraysAreCapped) {
  g.NumberOfSurfaces = 3;    // one row of each per-surface array
  g.suvosizepart[0] = 1000;  // three vertices
  g.surftrisizepart[0] = 50;
  g.vorosize = 40;                             // three sites
  g.voroVertex[1].numnb = 70;                  // neighbour slots end at 50
  g.interfaceArray[0].count = 150;             // four corners stored
  g.suvoVertex[0][0].numnb = 60;               // surface vertex too
  const std::string text = wire(1, 50, true);  // every neighbour slot of site 1 highlighted
  EXPECT_NE(text.find("suvosizepart[0]=1000\n"), std::string::npos);
  EXPECT_NE(text.find("current vi=1\n"), std::string::npos);
  EXPECT_EQ(wire(3, 0).find("current vi="), std::string::npos);  // no site 3 exists
  // Loops through stored corners only.
  for (const RecordedPrimitive& p : loops()) EXPECT_LE(p.vertices.size(), 4u);
}

TEST_F(GridSurfaceFixture, MissingNeighboursFacesAndLinksArePassedOver) {
  g.voroVertex[0].interfaces[0] = nullptr;  // neighbour 1 without its face
  g.voroVertex[0].nb[1] = nullptr;          // neighbour slot 1 empty
  g.voroVertex[0].surfaceLink = nullptr;
  g.suvoVertex[0][1].nb[0] = nullptr;
  g.surftrigrid[0][0].corners[1] = nullptr;
  const std::string text = wire(0, 0, true);
  EXPECT_NE(text.find("Neighbor index = 1 has  numberofinterfacevertices = 0\n"), std::string::npos)
      << text;
  std::ostringstream fillLog;
  quorvel::drawGridSurfaceFill(&g, 0.0, sink, fillLog);
  EXPECT_TRUE(sink.primitivesOf(GlPrimitive::Triangles).empty());
}

// ----- filled surface -----

// Triangle l of a surface: corners at x = 10 * surface + l, z = key + 0.25.
class FillFixture : public ::testing::Test {
 protected:
  void build(const std::vector<std::vector<std::pair<int, double>>>& surfaces) {
    setRows(g, static_cast<int>(surfaces.size()));
    g.zmin = 0.5;
    g.zmax = 0.0;  // shift -0.25
    for (size_t s = 0; s < surfaces.size(); ++s) {
      const int m = static_cast<int>(surfaces[s].size());
      g.surftrisizepart[s] = m;
      g.suvosizepart[s] = 3 * m;
      Vertexx* v = g.suvoVertex[s] = allocateRecords<Vertexx>(3 * m);
      SurfTri* t = g.surftrigrid[s] = allocateRecords<SurfTri>(m);
      for (int l = 0; l < m; ++l) {
        t[l].index = surfaces[s][l].first;
        t[l].centroid[2] = surfaces[s][l].second;
        for (int c = 0; c < 3; ++c) {
          Vertexx& corner = v[3 * l + c];
          corner.x = 10.0 * s + l;
          corner.y = c;
          corner.z = surfaces[s][l].second + 0.25;
          corner.normal[c] = 1.0;
          t[l].corners[c] = &corner;
        }
      }
    }
  }
  std::vector<RecordedPrimitive> fill(double transparency, std::string* text = nullptr) {
    sink = RecordingGlSink();
    std::ostringstream log;
    quorvel::drawGridSurfaceFill(&g, transparency, sink, log);
    if (text) *text = log.str();
    EXPECT_EQ(sink.misuseCount(), 0);
    return sink.primitivesOf(GlPrimitive::Triangles);
  }
  VoronoiGrid g{nullptr};
  RecordingGlSink sink;
};

TEST_F(FillFixture, LowestCentroidFirstEqualKeysInListOrderShifted) {
  build({{{0, 0.5}, {1, 0.125}, {2, 0.5}, {3, 0.25}}});
  std::string text;
  const auto tris = fill(0.0, &text);
  EXPECT_EQ(text, "draw tesselation_voronoi fillsurface...\n");
  ASSERT_EQ(tris.size(), 4u);
  const double order[4] = {1, 3, 0, 2};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(tris[i].vertices.size(), 3u);
    EXPECT_EQ(tris[i].vertices[0].x, order[i]) << i;
  }
  // z + shift puts every corner back at its centroid key.
  EXPECT_EQ(tris[0].vertices[0].z, 0.125);
  for (int c = 0; c < 3; ++c) {
    const RecordedVertex& v = tris[0].vertices[c];
    EXPECT_EQ(v.y, c);
    EXPECT_EQ(v.color, (RecordedColor{1, 0, 0, 1}));  // opaque at transparency 0
    EXPECT_EQ((std::vector<double>{v.nx, v.ny, v.nz})[c], 1.0);
  }
}

TEST_F(FillFixture, SurfaceColoursWithAlphaAndTheThirdKeepsTheLast) {
  build({{{0, 0.0}}, {{0, 0.0}}, {{0, 0.0}}});
  const auto tris = fill(0.25);
  ASSERT_EQ(tris.size(), 3u);
  EXPECT_EQ(tris[0].vertices[2].color, (RecordedColor{1, 0, 0, 0.75}));
  EXPECT_EQ(tris[1].vertices[2].color, (RecordedColor{0, 0.8, 0, 0.75}));
  EXPECT_EQ(tris[2].vertices[0].x, 20.0);
  EXPECT_EQ(tris[2].vertices[0].color, (RecordedColor{0, 0.8, 0, 0.75}));
}

// Each record is drawn as itself, whatever index it stores (after a tetra
// load the file's numbers need not be the places); a repeated one (index -2)
// is not drawn again.
TEST_F(FillFixture, TrianglesAreTheRecordsNotTheIndicesTheyStore) {
  build({{{-2, 0.0}, {7, 0.125}, {0, 0.375}, {0, 0.25}}});
  const auto tris = fill(0.0);
  ASSERT_EQ(tris.size(), 3u);
  EXPECT_EQ(tris[0].vertices[0].x, 1.0);
  EXPECT_EQ(tris[1].vertices[0].x, 3.0);
  EXPECT_EQ(tris[2].vertices[0].x, 2.0);
}

TEST_F(FillFixture, EmptySurfacesAndShortArraysDrawNothing) {
  build({{}});
  EXPECT_TRUE(fill(0.0).empty());
  g.NumberOfSurfaces = 4;  // rows for one surface only
  g.surftrisizepart[0] = 9;
  EXPECT_TRUE(fill(0.0).empty());
}

TEST_F(FillFixture, TrianglesOutsideTheGridsArraysAreNotRead) {
  build({{{0, 0.0}}});
  ASSERT_EQ(fill(0.0).size(), 1u);
  // A row the grid did not allocate has no length the view could trust.
  SurfTri* own = g.surftrigrid[0];
  SurfTri foreign[1] = {own[0]};
  g.surftrigrid[0] = foreign;
  EXPECT_TRUE(fill(0.0).empty());
  g.surftrigrid[0] = own;
}

}  // namespace
