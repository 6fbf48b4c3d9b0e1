/*
 * Checks the steps that set up a surface tesselation: marking a cubic shell in a brick grid,
 * turning its cells into linked nodes, drawing the first vertices from those nodes, and clearing
 * the interior flag of triangles lying in the top or bottom z band. The grid feeds the node graph
 * and the nodes feed the draw; generateSurfaceTesselation is then checked on one object's members.
 * The data is tied together by raw pointers, from grid cells to nodes and from triangles to
 * vertices, so the vectors must keep their storage. The random source is shared state, which the
 * tests seed or replace before drawing.
 */
#include "segmentation/tesselation/tesselation_generation.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "platform/log.h"
#include "platform/random15.h"
#include "segmentation/surface_tesselation.h"
#include "support/qt_app.h"

namespace {

// The shell of the cube 5..95 without its corner (95, 95, 95).
bool onShell(int i, int j, int k) {
  auto in = [](int v) { return v >= 5 && v <= 95; };
  if (!in(i) || !in(j) || !in(k)) return false;
  if (i == 95 && j == 95 && k == 95) return false;
  return i == 5 || i == 95 || j == 5 || j == 95 || k == 5 || k == 95;
}

TEST(BrickGeometry, GridMarksTheShellWithoutOneCorner) {
  quorvel::Volume<unsigned char> grid;
  // A solid cube of 91 cells a side less its inner cube of 89 leaves 753571 - 704969 = 48602
  // cells; without the missing corner that is 48601.
  EXPECT_EQ(buildBrickGrid(grid), 48601);
  ASSERT_EQ(grid.nx(), 100);
  ASSERT_EQ(grid.nz(), 100);
  // Counted instead of checked cell by cell, so a wrong shell gives one failure and not up to a
  // million.
  int mismatches = 0;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j)
      for (int k = 0; k < 100; ++k) mismatches += (grid.at(i, j, k) == 1) != onShell(i, j, k);
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(grid.at(95, 95, 95), 0);
  EXPECT_EQ(grid.at(95, 95, 94), 1);
}

TEST(BrickGeometry, NodeGraphLinksFaceNeighboursInOrder) {
  quorvel::Volume<unsigned char> grid;
  buildBrickGrid(grid);
  std::vector<SurfaceNode> nodes;
  quorvel::Volume<SurfaceNode*> nodeGrid;
  buildBrickNodeGraph(grid, nodes, nodeGrid);
  ASSERT_EQ(nodes.size(), 48601u);
  // i outermost, k innermost: the first nodes run along k at (5, 5, .).
  EXPECT_EQ(nodes[0].i, 5);
  EXPECT_EQ(nodes[0].j, 5);
  EXPECT_EQ(nodes[0].k, 5);
  EXPECT_EQ(nodes[1].k, 6);
  EXPECT_EQ(nodes.back().i, 95);
  std::map<int, int> degrees;
  // This order is part of the check: neighbours must be stored as +i, -i, +j, -j, +k, -k, with
  // absent ones skipped and no holes left.
  const int steps[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (size_t n = 0; n < nodes.size(); ++n) {
    const SurfaceNode& node = nodes[n];
    ASSERT_EQ(node.index, int(n));
    // Compares addresses, not values: the grid must point into the vector itself, which therefore
    // may not reallocate once the graph is built.
    ASSERT_EQ(nodeGrid.at(node.i, node.j, node.k), &node);
    ASSERT_DOUBLE_EQ(node.x, -1.0 + node.i * 0.04);
    ASSERT_DOUBLE_EQ(node.z, -1.0 + node.k * 0.04);
    std::vector<const SurfaceNode*> expected;
    for (const auto& d : steps)
      if (onShell(node.i + d[0], node.j + d[1], node.k + d[2]))
        expected.push_back(nodeGrid.at(node.i + d[0], node.j + d[1], node.k + d[2]));
    ASSERT_EQ(node.neighbourCount, int(expected.size()))
        << node.i << " " << node.j << " " << node.k;
    for (size_t m = 0; m < expected.size(); ++m) ASSERT_EQ(node.neighbours[m], expected[m]);
    ++degrees[node.neighbourCount];
  }
  // Seven cube corners and the three cells around the missing one have three
  // neighbours, every other shell cell four.
  EXPECT_EQ(degrees.size(), 2u);
  EXPECT_EQ(degrees[3], 10);
  EXPECT_EQ(degrees[4], 48591);
}

TEST(BrickGeometry, SeededGeneratorSpreadsTheInitialVertices) {
  std::vector<SurfaceNode> nodes(48601);
  for (size_t n = 0; n < nodes.size(); ++n) {
    // Both coordinates grow with the index, so a vertex copied from the wrong node shows up below.
    nodes[n].x = n * 1e-3;
    nodes[n].realZ = n * 2.0;
  }
  quorvel::seedRandom15(1);
  std::vector<TesselationVertex> vertices;
  // 500 vertices are drawn, but the vector gets 1500 slots; the return value is the number in use.
  ASSERT_EQ(initVoronoiVertices(nodes, 500, 1500, vertices), 500);
  ASSERT_EQ(vertices.size(), 1500u);
  std::set<int> used;
  for (int i = 0; i < 500; ++i) {
    const TesselationVertex& v = vertices[i];
    EXPECT_EQ(v.index, i);
    ASSERT_GE(v.nodeIndex, 0);
    ASSERT_LT(v.nodeIndex, 48601);
    EXPECT_EQ(v.x, nodes[v.nodeIndex].x);
    EXPECT_EQ(v.realZ, nodes[v.nodeIndex].realZ);
    EXPECT_EQ(v.neighbourCount, 0);
    EXPECT_EQ(v.inserted, 0);
    used.insert(v.nodeIndex);
  }
  // Draws may repeat a node. With 500 draws only a few repeats are likely, so 450 distinct nodes
  // is a loose bound that still catches a generator stuck on few values.
  EXPECT_GT(used.size(), 450u);
  EXPECT_GT(*used.rbegin() - *used.begin(), 40000);
  // The draw of the first vertex: the generator's first value after seed 1.
  quorvel::seedRandom15(1);
  const int first = quorvel::random15();
  EXPECT_EQ(vertices[0].nodeIndex, int(first / 32767.0 * 48601));
}

TEST(BrickGeometry, ExtremeDrawsStayOnTheNodes) {
  std::vector<SurfaceNode> nodes(10);
  std::vector<TesselationVertex> vertices;
  for (int value : {0, 32767}) {
    quorvel::setRandom15Source([value] { return value; });
    initVoronoiVertices(nodes, 3, 5, vertices);
    // A draw of 32767 scales to 32767 / 32767.0 * 10 = 10, one past the last node, and must come
    // back as 9.
    EXPECT_EQ(vertices[2].nodeIndex, value ? 9 : 0);
  }
  // Removes the constant source, which would otherwise stay in place for later tests.
  quorvel::setRandom15Source({});
}

TEST(BrickGeometry, GenerationWritesItsLinesAndDropsOldSurfaces) {
  ensureQtApp();
  SurfaceTesselation st("", 0, "", 0, 0, 0, 0, 0);
  // A surface from before, whose triangles point at the vertices replaced.
  st.voronoiVertices.resize(3);
  st.numberofsurfaces = 1;
  st.vertexCountPerSurface = {3};
  // One triangle in use out of 30 allocated: the count and the array size are separate things.
  st.surftrisizepart = {1};
  st.surftrigrid.assign(1, std::vector<TesselationTriangle>(30));
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    st.generateSurfaceTesselation();
  }
  EXPECT_EQ(log.str(),
            "starting to generate/tesselate surface ...\n"
            "Size of brick-embedded grid = 48601\n"
            "Initializing voronoi vertices, # = 500\n");
  EXPECT_EQ(st.brickSize, 100);
  EXPECT_DOUBLE_EQ(st.nodeSpacing, 0.04);
  EXPECT_EQ(st.surfaceNodeCount, 48601);
  EXPECT_EQ(st.surfaceNodes.size(), 48601u);
  EXPECT_EQ(st.voronoiVertexCount, 500);
  EXPECT_EQ(st.voronoiVertices.size(), 1500u);
  // Shows that the grid refers to the object's own node vector and not to a temporary one.
  EXPECT_EQ(st.brickNodeGrid.at(5, 5, 5), &st.surfaceNodes[0]);
  EXPECT_EQ(st.numberofsurfaces, 0);
  EXPECT_TRUE(st.surftrigrid.empty());
}

TEST(BoundaryTriangles, StrictComparisonAtTopAndBottom) {
  struct Case {
    double z0, z1, z2;
    bool interior;
  };
  // ZSTACK_MIN 0.0, ZSTACK_MAX 1.0: the bands are z > 0.99 and z < 0.01.
  const Case cases[] = {
      {0.995, 0.999, 1.0, false},                           // all on the top face
      {0.995, 0.98, 1.0, true},                             // one corner below the band
      {1.0 - 0.01, 1.0, 1.0, true},                         // on the band's edge: not above it
      {0.0, 0.005, 0.009, false},                           // all on the bottom face
      {0.0, 0.0 + 0.01, 0.0, true},                         // on the bottom band's edge
      {0.0, 0.5, 1.0, true},        {0.0, 0.0, 1.0, true},  // bottom and top corners mixed
  };
  // Sized once, because the triangles keep pointers into it; triangle c owns vertices 3c to 3c +
  // 2.
  std::vector<TesselationVertex> v(3 * std::size(cases));
  std::vector<TesselationTriangle> t(std::size(cases) + 1);
  t.back().interior = true;  // beyond the count: untouched
  for (size_t c = 0; c < std::size(cases); ++c) {
    const double z[3] = {cases[c].z0, cases[c].z1, cases[c].z2};
    for (int k = 0; k < 3; ++k) {
      v[3 * c + k].z = z[k];
      t[c].corners[k] = &v[3 * c + k];
    }
    // Starts from the opposite of the expected flag, so the function has to write both true and
    // false and cannot pass by leaving a value alone.
    t[c].interior = !cases[c].interior;
  }
  hideBoundaryTriangles(t, int(std::size(cases)), 0.0, 1.0);
  for (size_t c = 0; c < std::size(cases); ++c) EXPECT_EQ(t[c].interior, cases[c].interior) << c;
  EXPECT_TRUE(t.back().interior);
}

TEST(BoundaryTriangles, MethodWorksOnSurfaceZeroOnly) {
  ensureQtApp();
  SurfaceTesselation st("", 0, "", 0, 0, 0, 0, 0);
  st.hideBoundaryTriangles();  // no surface: nothing to do
  st.ZSTACK_MIN = 0.2;
  st.ZSTACK_MAX = 0.8;
  st.voronoiVertices.resize(3);
  // With limits 0.2 and 0.8 the bottom band is z < 0.21, so 0.205 puts all three corners inside
  // it.
  for (auto& v : st.voronoiVertices) v.z = 0.205;
  st.numberofsurfaces = 2;
  st.surftrisizepart = {1, 1};
  st.surftrigrid.assign(2, std::vector<TesselationTriangle>(1));
  for (auto& s : st.surftrigrid)
    for (int k = 0; k < 3; ++k) s[0].corners[k] = &st.voronoiVertices[k];
  // Surface 1 shares the corners of surface 0, so its flag would be cleared too if it were
  // processed.
  st.surftrigrid[1][0].interior = true;
  st.hideBoundaryTriangles();
  EXPECT_FALSE(st.surftrigrid[0][0].interior);
  EXPECT_TRUE(st.surftrigrid[1][0].interior);
}

}  // namespace
