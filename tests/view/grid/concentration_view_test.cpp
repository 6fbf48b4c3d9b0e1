#include "view/grid/concentration_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "view/core/gl_sink.h"

namespace {

using quorvel::allocateRecords;
using quorvel::ConcentrationViewOptions;
using quorvel::drawConcentrationView;
using quorvel::GlPrimitive;
using quorvel::RecordedColor;
using quorvel::RecordedPrimitive;
using quorvel::RecordedVertex;
using quorvel::RecordingGlSink;

struct P {
  double x, y, z;
};

bool near(double a, double b) { return std::fabs(a - b) < 1e-12; }
bool at(const RecordedVertex& v, const P& p) {
  return near(v.x, p.x) && near(v.y, p.y) && near(v.z, p.z);
}
bool colour(const RecordedVertex& v, double r, double g, double b, double a = 1.0) {
  return near(v.color.r, r) && near(v.color.g, g) && near(v.color.b, b) && near(v.color.a, a);
}

// A grid built by hand: volume sites with one row of concentrations each,
// tetrahedra over them, and (optionally) a surface 1 with its vertices,
// triangles and surface concentrations.
class Fixture {
 public:
  VoronoiGrid g{nullptr};

  void sites(const std::vector<P>& ps, const std::vector<double>& conc, int steps = 500,
             int concStep = 0) {
    g.vorosize = static_cast<int>(ps.size());
    g.voroVertex = allocateRecords<Vertexx>(g.vorosize);
    g.conctimex = allocateRecords<double*>(g.vorosize);
    for (int i = 0; i < g.vorosize; ++i) {
      g.voroVertex[i].index = i;
      g.voroVertex[i].x = ps[i].x;
      g.voroVertex[i].y = ps[i].y;
      g.voroVertex[i].z = ps[i].z;
      g.conctimex[i] = allocateRecords<double>(steps);
      g.conctimex[i][concStep] = conc[i];
    }
  }

  void tetras(const std::vector<std::vector<int>>& ts) {
    g.tetrasize = static_cast<int>(ts.size());
    g.tetragrid = allocateRecords<Tetra>(g.tetrasize);
    for (int k = 0; k < g.tetrasize; ++k)
      for (int j = 0; j < 4; ++j) g.tetragrid[k].sites[j] = &g.voroVertex[ts[k][j]];
  }

  // Surface 1 (surface 0 left empty), with the given vertices, triangles and
  // concentrations at step 0.
  void surface1(const std::vector<P>& ps, const std::vector<double>& conc,
                const std::vector<std::vector<int>>& tris) {
    g.NumberOfSurfaces = 2;
    g.suvoVertex = allocateRecords<Vertexx*>(2);
    g.suvosizepart = allocateRecords<int>(2);
    g.surftrigrid = allocateRecords<SurfTri*>(2);
    g.surftrisizepart = allocateRecords<int>(2);
    const int n = static_cast<int>(ps.size());
    g.suvosizepart[1] = n;
    g.suvoVertex[1] = allocateRecords<Vertexx>(n);
    g.conctimex_surf = allocateRecords<double*>(n);
    for (int i = 0; i < n; ++i) {
      Vertexx& v = g.suvoVertex[1][i];
      v.index = i;
      v.x = ps[i].x;
      v.y = ps[i].y;
      v.z = ps[i].z;
      g.conctimex_surf[i] = allocateRecords<double>(500);
      g.conctimex_surf[i][0] = conc[i];
    }
    const int m = static_cast<int>(tris.size());
    g.surftrisizepart[1] = m;
    g.surftrigrid[1] = allocateRecords<SurfTri>(m);
    for (int k = 0; k < m; ++k)
      for (int j = 0; j < 3; ++j) g.surftrigrid[1][k].corners[j] = &g.suvoVertex[1][tris[k][j]];
  }

  void link(int a, int b) {
    Vertexx& v = g.suvoVertex[1][a];
    v.nb[v.numnb++] = &g.suvoVertex[1][b];
  }
};

struct Drawn {
  RecordingGlSink sink;
  std::ostringstream log;
  quorvel::ConcentrationViewState state;
};

void run(Drawn& r, const VoronoiGrid* g, int z, int t = 0, bool layer = false,
         bool surface = false) {
  ConcentrationViewOptions o;
  o.z = z;
  o.t = t;
  o.drawgridlayer = layer;
  o.drawsurface = surface;
  r.state = drawConcentrationView(g, o, r.sink, r.log);
}

std::vector<RecordedPrimitive> withWidth(const RecordingGlSink& s, GlPrimitive kind, double width) {
  std::vector<RecordedPrimitive> out;
  for (const RecordedPrimitive& p : s.primitivesOf(kind))
    if (p.lineWidth == width) out.push_back(p);
  return out;
}

TEST(ConcentrationView, TimeStepIsClampedIntoTheLoadedRange) {
  struct Case {
    int t, steps, want;
  } cases[] = {{-3, 120, 0}, {700, 120, 119}, {119, 120, 119}, {5, 120, 5}, {4, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(quorvel::clampTimepoint(c.t, c.steps), c.want) << c.t << " of " << c.steps;
}

TEST(ConcentrationView, LinesNameTheScalesTheStepAndEveryConcentration) {
  Fixture f;
  f.sites({{0, 0, 0}, {1, 0, 0}}, {0.25, 0.5}, 500, 119);
  f.g.numberoftimesteps = 120;
  f.g.maxconc = 2;
  f.g.maxconc_surf = 0.5;
  f.surface1({{0, 0, 1}}, {0}, {});
  f.g.conctimex_surf[0][119] = 0.125;
  Drawn r;
  run(r, &f.g, 50, 700);
  EXPECT_EQ(r.log.str(),
            "drawing tetragrid ...\nmaxconc_surf=0.5\nmaxconc volume=2\nKonz:..........\n"
            "conctimex[0][119]=0.25\nconctimex[1][119]=0.5\nconctimex_surf[0][119]=0.125\n"
            "zdouble=0.5\n");
  EXPECT_EQ(r.state.currentTimepoint, 119);
  EXPECT_DOUBLE_EQ(r.state.zdouble, 0.5);
}

TEST(ConcentrationView, SliceHeightIsZOverAHundred) {
  for (int z : {50, -20, 0, 137}) {
    Drawn r;
    Fixture f;
    run(r, &f.g, z);
    EXPECT_DOUBLE_EQ(r.state.zdouble, z / 100.0);
  }
}

// One tetrahedron; the wire carries each site's colour at its own end, and
// with maxconc 0 the raw concentrations are the colours.
TEST(ConcentrationView, WireColoursEveryEdgeEndByItsSite) {
  Fixture f;
  f.sites({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.0, 0.25, 0.5, 2.0});
  f.tetras({{0, 1, 2, 3}});
  f.g.numberoftimesteps = 1;
  Drawn r;
  run(r, &f.g, 500);  // plane above everything: no slice
  const std::vector<RecordedPrimitive> wire = withWidth(r.sink, GlPrimitive::Lines, 0.5);
  ASSERT_EQ(wire.size(), 1u);
  const int order[12] = {0, 1, 0, 2, 0, 3, 1, 2, 1, 3, 3, 2};
  const double conc[4] = {0.0, 0.25, 0.5, 2.0};
  ASSERT_EQ(wire[0].vertices.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    const Vertexx& s = f.g.voroVertex[order[i]];
    const double c = conc[order[i]];
    EXPECT_TRUE(at(wire[0].vertices[i], {s.x, s.y, s.z})) << i;
    EXPECT_TRUE(colour(wire[0].vertices[i], c, 0, 1 - c)) << i;  // 2 is not clamped
  }
  EXPECT_TRUE(r.sink.primitivesOf(GlPrimitive::Polygon).empty());
  EXPECT_TRUE(r.sink.primitivesOf(GlPrimitive::Triangles).empty());
  EXPECT_EQ(r.sink.misuseCount(), 0);
}

TEST(ConcentrationView, TwoAgainstTwoGivesAQuadrilateralInOrder1243) {
  Fixture f;
  // Sites at 0.2, 0.2, 0.8, 0.8; cut order P0-P2, P0-P1 (not cut), P0-P3,
  // P1-P2, P3-P2 (not cut), P1-P3.
  f.sites({{0, 0, 0.2}, {1, 0, 0.2}, {0, 2, 0.8}, {1, 1, 0.8}}, {0, 1, 2, 4});
  f.tetras({{0, 1, 2, 3}});
  f.g.numberoftimesteps = 1;
  f.g.maxconc = 4;
  Drawn r;
  run(r, &f.g, 50);
  const std::vector<RecordedPrimitive> polys = r.sink.primitivesOf(GlPrimitive::Polygon);
  ASSERT_EQ(polys.size(), 1u);
  ASSERT_EQ(polys[0].vertices.size(), 4u);
  // Cut points at s = 0.5: 1 = P0-P2, 2 = P0-P3, 3 = P1-P2, 4 = P1-P3,
  // drawn as 1, 2, 4, 3.
  const P ordered[4] = {{0, 1, 0.5}, {0.5, 0.5, 0.5}, {1, 0.5, 0.5}, {0.5, 1, 0.5}};
  const double conc[4] = {1.0, 2.0, 2.5, 1.5};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(at(polys[0].vertices[i], ordered[i])) << i;
    EXPECT_TRUE(colour(polys[0].vertices[i], conc[i] / 4, 0, 1 - conc[i] / 4, 0.5)) << i;
  }
  EXPECT_EQ(r.sink.misuseCount(), 0);
}

TEST(ConcentrationView, OneAgainstThreeGivesATriangle) {
  Fixture f;
  f.sites({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {1, 0, 0, 0});
  f.tetras({{0, 1, 2, 3}});
  f.g.numberoftimesteps = 1;
  Drawn r;
  run(r, &f.g, 50);
  const std::vector<RecordedPrimitive> tris = r.sink.primitivesOf(GlPrimitive::Triangles);
  ASSERT_EQ(tris.size(), 1u);
  // Found in the order P0-P2, P0-P1, P0-P3.
  const P want[3] = {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0.5}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(at(tris[0].vertices[i], want[i])) << i;
    EXPECT_TRUE(colour(tris[0].vertices[i], 0.5, 0, 0.5, 0.5)) << i;
  }
}

// Off the middle of an edge: the value runs from the edge's first end, here
// the site above the plane, a quarter of the way to the one below.
TEST(ConcentrationView, CutValuesInterpolateFromTheFirstEndOfTheEdge) {
  Fixture f;
  f.sites({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {4, 0, 0, 0});
  f.tetras({{0, 1, 2, 3}});
  f.g.numberoftimesteps = 1;
  f.g.maxconc = 4;
  Drawn r;
  run(r, &f.g, 75);
  const std::vector<RecordedPrimitive> tris = r.sink.primitivesOf(GlPrimitive::Triangles);
  ASSERT_EQ(tris.size(), 1u);
  const P want[3] = {{0, 0.25, 0.75}, {0.25, 0, 0.75}, {0.25, 0.25, 0.75}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(at(tris[0].vertices[i], want[i])) << i;
    EXPECT_TRUE(colour(tris[0].vertices[i], 0.75, 0, 0.25, 0.5)) << i;  // c = 3 of 4
  }
}

// A site exactly on the plane: its edges are not cut.
TEST(ConcentrationView, SiteOnThePlaneCutsNoneOfItsEdges) {
  struct Case {
    const char* name;
    std::vector<P> sites;
    size_t layerEdges;  // grid-layer primitives drawn
  } cases[] = {
      {"three on one side", {{0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.1}}, 0},
      {"one against two", {{0, 0, 0.5}, {1, 0, 1}, {0, 1, 0}, {1, 1, 0.1}}, 1},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.sites(c.sites, {0, 0, 0, 0});
    f.tetras({{0, 1, 2, 3}});
    f.g.numberoftimesteps = 1;
    Drawn r;
    run(r, &f.g, 50, 0, true);
    EXPECT_TRUE(r.sink.primitivesOf(GlPrimitive::Polygon).empty()) << c.name;
    EXPECT_TRUE(r.sink.primitivesOf(GlPrimitive::Triangles).empty()) << c.name;
    const std::vector<RecordedPrimitive> layer = withWidth(r.sink, GlPrimitive::Lines, 3.0);
    ASSERT_EQ(layer.size(), c.layerEdges) << c.name;
    if (!layer.empty()) {
      const int order[12] = {0, 1, 2, 0, 2, 1, 0, 3, 3, 1, 2, 3};
      ASSERT_EQ(layer[0].vertices.size(), 12u);
      for (int i = 0; i < 12; ++i) {
        const P& s = c.sites[order[i]];
        EXPECT_TRUE(at(layer[0].vertices[i], s)) << i;
        EXPECT_TRUE(colour(layer[0].vertices[i], 0.4, 0.1, 0.2)) << i;
      }
    }
  }
}

TEST(ConcentrationView, GridLayerOnlyWhenAsked) {
  Fixture f;
  f.sites({{0, 0, 0.2}, {1, 0, 0.2}, {0, 1, 0.8}, {1, 1, 0.8}}, {0, 0, 0, 0});
  f.tetras({{0, 1, 2, 3}});
  Drawn off, on;
  run(off, &f.g, 50, 0, false);
  run(on, &f.g, 50, 0, true);
  EXPECT_TRUE(withWidth(off.sink, GlPrimitive::Lines, 3.0).empty());
  EXPECT_EQ(withWidth(on.sink, GlPrimitive::Lines, 3.0).size(), 1u);
}

// A membrane triangle cut by the plane: the segment from the second cut point
// to the first, then once more pushed outward by 0.015 r.
TEST(ConcentrationView, MembraneCutAndItsOutwardCopy) {
  Fixture f;
  f.g.numberoftimesteps = 1;
  f.g.maxconc_surf = 2;
  // Q0 below, Q1 and Q2 above the plane 0: cuts on Q0-Q2 then Q0-Q1.
  f.surface1({{0.5, 0, -1}, {0.5, 0.2, 1}, {0.5, 0, 1}, {3, 3, 3}}, {0, 2, 1, 0},
             {{0, 1, 2}, {1, 2, 3}});
  Drawn r;
  run(r, &f.g, 0);
  const std::vector<RecordedPrimitive> m = withWidth(r.sink, GlPrimitive::Lines, 10.0);
  ASSERT_GE(m.size(), 2u);
  // First: p2 (on Q0-Q1, at (0.5, 0.1), e = 1) to p1 (on Q0-Q2, at (0.5, 0), e = 0.5).
  ASSERT_EQ(m[0].vertices.size(), 2u);
  EXPECT_TRUE(at(m[0].vertices[0], {0.5, 0.1, 0}));
  EXPECT_TRUE(colour(m[0].vertices[0], 0.5, 0, 0.3));
  EXPECT_TRUE(at(m[0].vertices[1], {0.5, 0, 0}));
  EXPECT_TRUE(colour(m[0].vertices[1], 0.25, 0, 0.3));
  const double r2 = std::sqrt(0.25 + 0.01);
  EXPECT_TRUE(at(m[1].vertices[0], {0.5 + 0.015 * r2 * 0.5, 0.1 + 0.015 * r2 * 0.1, 0}));
  EXPECT_TRUE(at(m[1].vertices[1], {0.50375, 0, 0}));
  EXPECT_TRUE(colour(m[1].vertices[1], 0.25, 0, 0.3));
  // The second triangle lies above the plane: no segment for it. What follows
  // at width 10 is the mesh (no neighbours here, so nothing).
  EXPECT_EQ(m.size(), 2u);
}

TEST(ConcentrationView, MeshEdgesColouredBySurfaceConcentration) {
  Fixture f;
  f.g.numberoftimesteps = 1;
  f.surface1({{0, 0, 1}, {1, 0, 1}}, {0.25, 0.75}, {});
  f.link(0, 1);
  f.link(1, 0);
  Drawn r;
  run(r, &f.g, 500);
  const std::vector<RecordedPrimitive> lines = r.sink.primitivesOf(GlPrimitive::Lines);
  ASSERT_FALSE(lines.empty());
  const RecordedPrimitive& mesh = lines.back();  // nothing after it without marker or triangles
  ASSERT_EQ(mesh.vertices.size(), 4u);
  EXPECT_TRUE(at(mesh.vertices[0], {0, 0, 1}));
  EXPECT_TRUE(colour(mesh.vertices[0], 0.25, 0, 0.75));
  EXPECT_TRUE(at(mesh.vertices[1], {1, 0, 1}));
  EXPECT_TRUE(colour(mesh.vertices[1], 0.75, 0, 0.25));
  EXPECT_TRUE(at(mesh.vertices[3], {0, 0, 1}));
}

TEST(ConcentrationView, FilledMembraneTrianglesOnlyWithDrawSurface) {
  Fixture f;
  f.g.numberoftimesteps = 1;
  f.surface1({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, {0, 0.5, 1}, {{0, 1, 2}});
  Drawn off, on;
  run(off, &f.g, 500, 0, false, false);
  run(on, &f.g, 500, 0, false, true);
  EXPECT_EQ(off.log.str().find("surftri ..."), std::string::npos);
  EXPECT_TRUE(off.sink.primitivesOf(GlPrimitive::Triangles).empty());
  EXPECT_NE(on.log.str().find("zdouble=5\nsurftri ...\n"), std::string::npos);
  const std::vector<RecordedPrimitive> t = on.sink.primitivesOf(GlPrimitive::Triangles);
  ASSERT_EQ(t.size(), 1u);
  const double e[3] = {0, 0.5, 1};
  for (int i = 0; i < 3; ++i) {
    const Vertexx& v = f.g.suvoVertex[1][i];
    EXPECT_TRUE(at(t[0].vertices[i], {v.x, v.y, v.z}));
    EXPECT_EQ(t[0].vertices[i].nx, v.x);
    EXPECT_EQ(t[0].vertices[i].ny, v.y);
    EXPECT_EQ(t[0].vertices[i].nz, v.z);
    EXPECT_TRUE(colour(t[0].vertices[i], e[i], 0, 1 - e[i]));
  }
}

TEST(ConcentrationView, MarkerOnTheSurfaceVertexNamedByZ) {
  Fixture f;
  f.g.numberoftimesteps = 1;
  f.surface1({{0, 0, 1}, {0.1, 0.2, 0.3}}, {0, 0}, {});
  Drawn r;
  run(r, &f.g, 1);
  EXPECT_NE(r.log.str().find("drawing cross : 1\n"), std::string::npos);
  const std::vector<RecordedPrimitive> cross = withWidth(r.sink, GlPrimitive::Lines, 5.0);
  ASSERT_EQ(cross.size(), 1u);
  const double h = 0.025;
  const P want[6] = {{0.1 - h, 0.2, 0.3}, {0.1 + h, 0.2, 0.3}, {0.1, 0.2 - h, 0.3},
                     {0.1, 0.2 + h, 0.3}, {0.1, 0.2, 0.3 - h}, {0.1, 0.2, 0.3 + h}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(at(cross[0].vertices[i], want[i])) << i;
    EXPECT_TRUE(colour(cross[0].vertices[i], 0, 1, 0)) << i;
  }
  for (int z : {2, -1}) {
    Drawn out;
    run(out, &f.g, z);
    EXPECT_EQ(out.log.str().find("drawing cross"), std::string::npos) << z;
    EXPECT_TRUE(withWidth(out.sink, GlPrimitive::Lines, 5.0).empty()) << z;
  }
}

// What was never loaded reads as 0 and is never read past: sites without a
// row, a requested step with no loaded step, a tetrahedron missing a site, a
// count larger than its array, and no grid at all.
TEST(ConcentrationView, ReadsOnlyWhatTheGridHolds) {
  Fixture f;
  f.sites({{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}, {1, 1, 1, 1}, 1);
  f.tetras({{0, 1, 2, 3}, {0, 1, 2, 3}});
  f.g.tetragrid[1].sites[2] = nullptr;
  f.g.tetrasize = 5;          // the array holds two
  f.g.vorosize = 6;           // two sites without a row
  f.g.numberoftimesteps = 0;  // nothing loaded
  f.surface1({{0, 0, 0.5}}, {0}, {});
  f.g.suvosizepart[1] = 9;  // the row holds one
  Drawn r;
  run(r, &f.g, 50, 3, true, true);
  EXPECT_EQ(r.state.currentTimepoint, 0);
  EXPECT_NE(r.log.str().find("conctimex[5][0]=0\nconctimex_surf[0][0]=0\nzdouble=0.5\n"),
            std::string::npos);
  EXPECT_EQ(r.log.str().find("conctimex_surf[1]"), std::string::npos);
  EXPECT_EQ(withWidth(r.sink, GlPrimitive::Lines, 0.5).size(), 1u);  // one whole tetrahedron
  EXPECT_EQ(r.sink.misuseCount(), 0);

  Drawn none;
  run(none, nullptr, 50, 3);
  EXPECT_EQ(none.log.str(), "drawing tetragrid ...\n");
  EXPECT_TRUE(none.sink.primitives().empty());
}

// A grid with only surface 0 draws no membrane, mesh or marker.
TEST(ConcentrationView, SingleSurfaceGridHasNoSurfaceOne) {
  Fixture f;
  f.g.numberoftimesteps = 1;
  f.g.NumberOfSurfaces = 1;
  f.g.suvoVertex = allocateRecords<Vertexx*>(1);
  f.g.suvosizepart = allocateRecords<int>(1);
  f.g.suvosizepart[0] = 3;
  f.g.suvoVertex[0] = allocateRecords<Vertexx>(3);
  Drawn r;
  run(r, &f.g, 0, 0, false, true);
  EXPECT_EQ(r.log.str().find("conctimex_surf"), std::string::npos);
  EXPECT_EQ(r.log.str().find("drawing cross"), std::string::npos);
  EXPECT_TRUE(r.sink.primitives().empty());
}

}  // namespace
