#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "support/qt_app.h"

namespace {

std::unique_ptr<SurfaceTesselation> makeTesselation() {
  ensureQtApp();
  return std::make_unique<SurfaceTesselation>("", 0, "", 0, 0, 0, 0, 0);
}

// Runs f with the progress lines captured and returns them.
template <class F>
std::string captured(F f) {
  std::ostringstream log;
  quorvel::ScopedLogCapture capture(log);
  f();
  return log.str();
}

// A stack of n cubed voxels holding a solid block from lo to hi on every axis.
void solidBlock(SurfaceTesselation& st, int n, int lo, int hi) {
  st.xrange = st.yrange = st.nslices = st.xsize = st.ysize = n;
  st.binaryVolume.reset(n, n, n, 0);
  for (int x = lo; x <= hi; ++x)
    for (int y = lo; y <= hi; ++y)
      for (int z = lo; z <= hi; ++z) st.binaryVolume.at(x, y, z) = 1;
}

// Vertex positions and mutual neighbour lists laid out by hand.
void setVertices(SurfaceTesselation& st, const std::vector<std::array<double, 3>>& pos,
                 const std::vector<std::vector<int>>& links, int capacity) {
  st.voronoiVertices.assign(capacity, TesselationVertex());
  st.voronoiVertexCount = static_cast<int>(pos.size());
  for (size_t i = 0; i < pos.size(); ++i) {
    TesselationVertex& v = st.voronoiVertices[i];
    v.index = int(i);
    v.x = v.realX = pos[i][0];
    v.y = v.realY = pos[i][1];
    v.z = v.realZ = pos[i][2];
    for (int k : links[i]) v.neighbours[v.neighbourCount++] = &st.voronoiVertices[k];
  }
  st.vertexCountPerSurface = {st.voronoiVertexCount};
}

// A chain of nodes along x, spaced by `spacing`, each linked to the next and
// the previous one.
void nodeChain(SurfaceTesselation& st, int n, double spacing) {
  st.surfaceNodes.assign(n, SurfaceNode());
  st.nodeSpacing = spacing;
  for (int i = 0; i < n; ++i) {
    SurfaceNode& node = st.surfaceNodes[i];
    node.index = i;
    node.x = i * spacing;
    if (i + 1 < n) node.neighbours[node.neighbourCount++] = &st.surfaceNodes[i + 1];
    if (i > 0) node.neighbours[node.neighbourCount++] = &st.surfaceNodes[i - 1];
  }
  st.surfaceNodeCount = st.SurfaceSize = n;
}

TEST(VoxelSurface, SolidBlockKeepsItsShellAndDeletesTheCentre) {
  auto st = makeTesselation();
  solidBlock(*st, 7, 2, 4);
  // Shell bytes an earlier object left, inside and on the border: they are
  // counted before and cleared, or they would become nodes.
  st->surfaceShell.reset(7, 7, 7, 0);
  st->surfaceShell.at(1, 1, 1) = 1;
  st->surfaceShell.at(0, 3, 3) = 1;
  const std::string log = captured([&] { st->extractVoxelSurface(); });
  EXPECT_EQ(log,
            "bh=1\nb_=27\ndeleted voxel =1\nSurfaceSize = 26\nTotalvolume=27\n"
            "SurfaceSize check = 26\n");
  EXPECT_EQ(st->SurfaceSize, 26);
  EXPECT_EQ(st->surfaceShell.at(3, 3, 3), 0);
  EXPECT_EQ(st->surfaceShell.at(2, 3, 3), 1);
  EXPECT_EQ(st->surfaceShell.at(1, 1, 1), 0);
  EXPECT_EQ(st->surfaceShell.at(0, 3, 3), 0);
}

TEST(VoxelSurface, MissingVolumeIsReportedAndChangesNothing) {
  auto st = makeTesselation();
  st->xrange = st->yrange = st->nslices = 7;
  const std::string log = captured([&] { st->extractVoxelSurface(); });
  EXPECT_EQ(log, "No segmented volume to extract a surface from.\n");
  EXPECT_TRUE(st->surfaceShell.empty());
}

TEST(VoxelSurface, NodeGraphNumbersShellVoxelsAndLinksTheirNeighbours) {
  auto st = makeTesselation();
  solidBlock(*st, 7, 2, 4);
  captured([&] { st->extractVoxelSurface(); });
  st->xmin = 10;
  st->ymin = 20;
  st->zmin = 30;
  st->zReplicationFactor = 2;
  st->voxelSizeX = 0.5;
  st->voxelSizeY = 2.0;
  st->voxelSizeZ = 3.0;
  // A shell byte on the border of the volume gets no node.
  st->surfaceShell.at(0, 2, 2) = 1;
  const std::string log = captured([&] { st->buildSurfaceNodeGraph(); });
  EXPECT_EQ(log, "ZSTACK_MIN=0\nZSTACK_MAX=0\nbbgsize=26\n");
  ASSERT_EQ(st->surfaceNodeCount, 26);
  EXPECT_EQ(st->XSCALING, 7);
  EXPECT_EQ(st->ZSCALING, 7);
  // y outermost, then x, then z: the first nodes are (2, 2, 2..4), (3, 2, 2).
  const SurfaceNode& first = st->surfaceNodes[0];
  EXPECT_EQ(first.i, 2);
  EXPECT_EQ(first.j, 2);
  EXPECT_EQ(first.k, 2);
  EXPECT_EQ(st->surfaceNodes[2].k, 4);
  EXPECT_EQ(st->surfaceNodes[3].i, 3);
  EXPECT_DOUBLE_EQ(first.x, 2.0 / 7);
  EXPECT_DOUBLE_EQ(first.realX, 12 * 0.5);
  EXPECT_DOUBLE_EQ(first.realY, 22 * 2.0);
  // 1.5 micrometres per replicated slice, shifted by 30 - 1 - 4.
  EXPECT_DOUBLE_EQ(first.realZ, 1.5 * (2 + 25));
  EXPECT_EQ(st->nodeGrid.at(2, 2, 2), &first);
  // The corner (2, 2, 2) touches six shell voxels (the centre is gone): the
  // three faces first, then (0, +1, +1), (+1, 0, +1), (+1, +1, 0).
  ASSERT_EQ(first.neighbourCount, 6);
  EXPECT_EQ(first.neighbours[0], st->nodeGrid.at(3, 2, 2));
  EXPECT_FLOAT_EQ(first.neighbourLengths[0], 1.0f / 7);
  EXPECT_EQ(first.neighbours[2], st->nodeGrid.at(2, 2, 3));
  EXPECT_EQ(first.neighbours[3], st->nodeGrid.at(2, 3, 3));
  EXPECT_FLOAT_EQ(first.neighbourLengths[3], float(std::sqrt(2.0) / 7));
  EXPECT_EQ(first.neighbours[5], st->nodeGrid.at(3, 3, 2));
  // The centre of a face links to 8 voxels of its face and 8 of the next layer;
  // the border voxel (0, 2, 2) has no node and is left out.
  EXPECT_EQ(st->nodeGrid.at(2, 3, 3)->neighbourCount, 16);
  EXPECT_EQ(st->nodeGrid.at(1, 2, 2), nullptr);
}

TEST(CubeNodes, SixFacesWithEdgeCopiesLinkedToTheirNearNodes) {
  auto st = makeTesselation();
  const std::string log = captured([&] { st->buildCubeSurfaceNodes(); });
  EXPECT_EQ(log, "connection neighbors ...\nbgsize=240000\nfinished tesselation.\n");
  ASSERT_EQ(st->surfaceNodeCount, 240000);
  EXPECT_EQ(st->cubeExtentY, 200);
  EXPECT_DOUBLE_EQ(st->nodeSpacing, 0.01);
  const auto& nodes = st->surfaceNodes;
  EXPECT_DOUBLE_EQ(nodes[1].y, -0.99);
  EXPECT_DOUBLE_EQ(nodes[40000].z, -1 + 199 * 0.01);
  EXPECT_DOUBLE_EQ(nodes[80001].z, -0.99);
  EXPECT_DOUBLE_EQ(nodes[160001].y, -0.99);
  EXPECT_DOUBLE_EQ(nodes[160200].z, -0.99);
  // The corner (-1, -1, -1) is on three faces: its copies and the nodes one
  // spacing away on each face, in node order.
  const std::vector<int> expected = {1, 200, 80000, 80001, 80200, 160000, 160001, 160200};
  std::vector<int> got;
  for (int k = 0; k < nodes[0].neighbourCount; ++k) got.push_back(nodes[0].neighbours[k]->index);
  EXPECT_EQ(got, expected);
  // A node inside a face has its four lattice neighbours.
  EXPECT_EQ(nodes[100 * 200 + 100].neighbourCount, 4);
}

TEST(VoronoiPartition, NearestVertexWinsTiesStayWithTheFirst) {
  auto st = makeTesselation();
  nodeChain(*st, 4, 1.0);
  const double real[4] = {0, 1, 2, 3};
  for (int i = 0; i < 4; ++i) st->surfaceNodes[i].realX = real[i];
  setVertices(*st, {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}}, {{}, {}, {}}, 3);
  const std::string log = captured([&] { st->computeVoronoiGrid(); });
  EXPECT_EQ(log, "Start computing voronoi grid ...\ndone computing voronoi.\n");
  const int regions[4] = {0, 0, 1, 1};  // node 1 is as near 0 as 1
  for (int i = 0; i < 4; ++i) EXPECT_EQ(st->surfaceNodes[i].region, regions[i]) << i;

  st->linkVoronoiNeighbours();
  ASSERT_EQ(st->voronoiVertices[0].neighbourCount, 1);
  EXPECT_EQ(st->voronoiVertices[0].neighbours[0], &st->voronoiVertices[1]);
  EXPECT_EQ(st->voronoiVertices[1].neighbourCount, 1);
  EXPECT_EQ(st->voronoiVertices[2].neighbourCount, 0);

  // Region 1's centre is 2.5: the first of the two equally near nodes wins.
  // Each position takes the node's of its kind.
  for (int i = 0; i < 4; ++i) st->surfaceNodes[i].x = 0.1 * i;
  st->relaxVoronoiVertices();
  EXPECT_DOUBLE_EQ(st->voronoiVertices[1].x, 0.2);
  EXPECT_DOUBLE_EQ(st->voronoiVertices[1].realX, 2.0);
  EXPECT_EQ(st->voronoiVertices[1].nodeIndex, 2);
  EXPECT_DOUBLE_EQ(st->voronoiVertices[0].realX, 0.0);
  // Vertex 2 owns no node and takes the node of the vertex before it.
  EXPECT_DOUBLE_EQ(st->voronoiVertices[2].x, 0.2);
  EXPECT_DOUBLE_EQ(st->voronoiVertices[2].realX, 2.0);
}

// Octahedron of radius 3 around (11, 11, 11) inside a ball of radius 6, with
// one voxel per micrometre; vertices 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z.
void octahedron(SurfaceTesselation& st, int capacity) {
  const double c = 11, r = 3;
  std::vector<std::array<double, 3>> pos = {{c + r, c, c}, {c - r, c, c}, {c, c + r, c},
                                            {c, c - r, c}, {c, c, c + r}, {c, c, c - r}};
  std::vector<std::vector<int>> links(6);
  for (int v = 0; v < 6; ++v)
    for (int w = 0; w < 6; ++w)
      if (v / 2 != w / 2) links[v].push_back(w);
  setVertices(st, pos, links, capacity);
  const int n = 23;
  st.xrange = st.yrange = st.nslices = st.xsize = st.ysize = n;
  st.voxelSizeX = st.voxelSizeY = st.voxelSizeZ = 1.0;
  st.zReplicationFactor = 1;
  st.zmin = 2;  // cancels the replication shift of 2
  st.binaryVolume.reset(n, n, n, 0);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y)
      for (int z = 0; z < n; ++z)
        if ((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c) <= 36)
          st.binaryVolume.at(x, y, z) = 1;
}

TEST(TriangleGrid, OctahedronGivesEightOutwardTriangles) {
  auto st = makeTesselation();
  octahedron(*st, 6);
  const std::string log = captured([&] { st->buildSurfaceTriangleGrid(); });
  EXPECT_EQ(log,
            " -------------------- compute grid dual to the grid : surftrigrid -----------\n"
            "Number of triangle elements in dual surface grid #0 = 8\n"
            "NumberOfSurfaces = 1\nSurftrisizepart[0]=8\n");
  ASSERT_EQ(st->numberofsurfaces, 1);
  ASSERT_EQ(st->surftrisizepart[0], 8);
  EXPECT_EQ(st->surftrigrid[0].size(), 60u);
  for (int t = 0; t < 8; ++t) {
    const TesselationTriangle& tri = st->surftrigrid[0][t];
    auto pos = [](const TesselationVertex* v) { return std::array<double, 3>{v->x, v->y, v->z}; };
    const auto p0 = pos(tri.corners[0]), p1 = pos(tri.corners[1]), p2 = pos(tri.corners[2]);
    double outward = 0, wound = 0;
    std::array<double, 3> a{}, b{};
    for (int k = 0; k < 3; ++k) {
      outward += tri.normal[k] * (tri.centroid[k] - 11);
      a[k] = p1[k] - p0[k];
      b[k] = p2[k] - p0[k];
    }
    const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                             a[0] * b[1] - a[1] * b[0]};
    for (int k = 0; k < 3; ++k) wound += cross[k] * tri.normal[k];
    EXPECT_NEAR(outward, std::sqrt(3.0), 1e-9) << t;  // unit normal, centroid sqrt(3) out
    EXPECT_GT(wound, 0) << t;                         // corners turn about the normal
  }
  // Every vertex lies in four triangles; its normal points outward.
  for (int v = 0; v < 6; ++v) {
    const TesselationVertex& vx = st->voronoiVertices[v];
    EXPECT_EQ(vx.triangleCount, 4);
    const double out[3] = {vx.realX - 11, vx.realY - 11, vx.realZ - 11};
    double dot = 0;
    for (int k = 0; k < 3; ++k) dot += vx.normal[k] * out[k];
    EXPECT_GT(dot, 0) << v;
  }
}

TEST(TriangleGrid, IsolatedVertexGetsAZeroNormal) {
  auto st = makeTesselation();
  octahedron(*st, 7);
  st->voronoiVertexCount = 7;  // vertex 6 has no neighbours
  captured([&] { st->buildSurfaceTriangleGrid(); });
  for (double x : st->voronoiVertices[6].normal) EXPECT_EQ(x, 0.0);
}

TEST(Refinement, SharpOctahedronEdgesGetVerticesUntilTheArrayIsFull) {
  auto st = makeTesselation();
  octahedron(*st, 8);
  captured([&] { st->buildSurfaceTriangleGrid(); });
  // One node per vertex region, at the vertex.
  st->surfaceNodes.assign(6, SurfaceNode());
  for (int n = 0; n < 6; ++n) {
    SurfaceNode& node = st->surfaceNodes[n];
    node.index = n;
    node.region = static_cast<short>(n);
    node.x = st->voronoiVertices[n].x;
    node.y = st->voronoiVertices[n].y;
    node.z = st->voronoiVertices[n].z;
  }
  st->SurfaceSize = 6;
  const std::string log = captured([&] { st->refineSurfaceTesselation(); });
  // Adjacent faces meet at cos 1/3; room for two vertices only.
  EXPECT_EQ(st->voronoiVertexCount, 8);
  EXPECT_EQ(st->refinementBaseCount, 6);
  EXPECT_NE(
      log.find("winkel zwischen dreiecken spitzer als 45grad @ vertex :0 ist (cos) 0.333333\n"),
      std::string::npos);
  EXPECT_NE(log.find("No room for more vertices.\n"), std::string::npos);
  EXPECT_NE(log.find("added refinement vertices: 2\n"), std::string::npos);
  const TesselationVertex& added = st->voronoiVertices[6];
  EXPECT_EQ(added.index, 6);
  EXPECT_EQ(added.inserted, 1);
  EXPECT_EQ(added.nodeIndex, 0);  // the node of region 0
  EXPECT_DOUBLE_EQ(added.x, 14.0);
}

TEST(Refinement, FlatFanAddsNothing) {
  auto st = makeTesselation();
  // A centre and four ring vertices slightly below it.
  setVertices(*st, {{5, 5, 5}, {7, 5, 4.8}, {5, 7, 4.8}, {3, 5, 4.8}, {5, 3, 4.8}},
              {{1, 2, 3, 4}, {0, 2, 4}, {0, 1, 3}, {0, 2, 4}, {0, 1, 3}}, 10);
  st->xrange = st->yrange = st->nslices = st->xsize = st->ysize = 10;
  st->voxelSizeX = st->voxelSizeY = st->voxelSizeZ = 1.0;
  st->zReplicationFactor = 1;
  st->zmin = 2;
  // The object lies below the fan: every normal is turned upward.
  st->binaryVolume.reset(10, 10, 10, 0);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
      for (int z = 0; z <= 3; ++z) st->binaryVolume.at(x, y, z) = 1;
  const std::string build = captured([&] { st->buildSurfaceTriangleGrid(); });
  EXPECT_EQ(st->surftrisizepart[0], 4);
  for (int t = 0; t < 4; ++t) EXPECT_GT(st->surftrigrid[0][t].normal[2], 0.9) << t;
  const std::string log = captured([&] { st->refineSurfaceTesselation(); });
  EXPECT_EQ(log, "added refinement vertices: 0\n");
  EXPECT_EQ(st->voronoiVertexCount, 5);
}

TEST(Integrity, TriangleIsSoundAndOneSidedLinksAreReported) {
  auto st = makeTesselation();
  setVertices(*st, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2}, {0, 2}, {0, 1}}, 3);
  EXPECT_EQ(captured([&] { st->checkTesselationIntegrity(); }), "Checking grid integrity ...\n");
  // Vertex 2 lists vertex 0 only.
  st->voronoiVertices[2].neighbourCount = 1;
  EXPECT_EQ(captured([&] { st->checkTesselationIntegrity(); }),
            "Checking grid integrity ...\nnot mutual at vi=1 nb=1\n");
}

TEST(Integrity, CrossingDiagonalLosesTheLongerEdge) {
  auto st = makeTesselation();
  // Vertex 0 links to 1 and 2, which are linked to each other and to 3; the
  // edge 0-3 crosses 1-2 and is the longer one.
  setVertices(*st, {{0, 0, 0}, {2, 1, 0}, {2, -1, 0}, {4, 0, 0}},
              {{3, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 0}}, 4);
  const std::string log = captured([&] { st->checkTesselationIntegrity(); });
  EXPECT_EQ(log.rfind("Checking grid integrity ...\ngrid error detected at vi=0 nb-vi=3\n", 0), 0u);
  const TesselationVertex& v0 = st->voronoiVertices[0];
  const TesselationVertex& v3 = st->voronoiVertices[3];
  for (int k = 0; k < v0.neighbourCount; ++k) EXPECT_NE(v0.neighbours[k], &v3);
  for (int k = 0; k < v3.neighbourCount; ++k) EXPECT_NE(v3.neighbours[k], &v0);
  EXPECT_EQ(log.find("not mutual"), std::string::npos);
}

TEST(Geodesic, ChainDistancesAndTheWalkBackToHalfway) {
  auto st = makeTesselation();
  nodeChain(*st, 6, 0.01);
  EXPECT_NEAR(st->computeGeodesicDistance(0, 4), 0.04, 1e-12);
  // The search ended at node 4: node 5 was never reached.
  EXPECT_EQ(st->surfaceNodes[5].reached, 0);
  EXPECT_EQ(st->walkDownDistanceField(0, 4), 3);
  EXPECT_EQ(st->computeGeodesicDistance(2, 2), 0.0);
  // Nodes out of range give 0 rather than a read past the array.
  EXPECT_EQ(st->computeGeodesicDistance(0, 6), 0.0);
  EXPECT_EQ(st->computeGeodesicDistance(-1, 2), 0.0);
}

TEST(Geodesic, UnreachableTargetGivesZero) {
  auto st = makeTesselation();
  nodeChain(*st, 4, 0.01);
  st->surfaceNodes[1].neighbourCount = 1;  // 1 links back to 2 only: 0 -> 1 -> 2 ...
  st->surfaceNodes[0].neighbourCount = 0;  // ... but 0 links nowhere
  EXPECT_EQ(st->computeGeodesicDistance(0, 3), 0.0);
}

TEST(Geodesic, RatioRefinementAddsAVertexOnALongDetour) {
  auto st = makeTesselation();
  // A U-shaped chain: nodes 0..4 go up, 5..9 come back down one spacing away.
  nodeChain(*st, 10, 0.01);
  for (int i = 5; i < 10; ++i) {
    st->surfaceNodes[i].x = 0.01;
    st->surfaceNodes[i].y = (9 - i) * 0.01;
  }
  for (int i = 0; i < 5; ++i) {
    st->surfaceNodes[i].x = 0;
    st->surfaceNodes[i].y = i * 0.01;
  }
  setVertices(*st, {{0, 0, 0}, {0.01, 0, 0}}, {{1}, {0}}, 3);
  st->voronoiVertices[1].nodeIndex = 9;
  const std::string log = captured([&] { st->refineVoronoiVerticesByGeodesicRatio(true); });
  EXPECT_EQ(log.rfind("0 9geodist/eucdist = ", 0), 0u);
  ASSERT_EQ(st->voronoiVertexCount, 3);
  EXPECT_EQ(st->voronoiVertices[2].inserted, 1);
  // Halfway back from node 9 (path 0.09 long) lies within 0.018 of 0.045.
  const double d = st->surfaceNodes[st->voronoiVertices[2].nodeIndex].distance;
  EXPECT_LT(std::fabs(d - 0.045), 0.018);
}

TEST(GreedyWalk, StepsTowardTheVertex) {
  auto st = makeTesselation();
  nodeChain(*st, 6, 0.01);
  setVertices(*st, {{0.04, 0, 0}}, {{}}, 1);
  const std::string log = captured([&] { EXPECT_EQ(st->tracePathToVertex(0, 0), 3); });
  EXPECT_EQ(log, "1 mindist=0.03\n2 mindist=0.02\n3 mindist=0.01\n");
  EXPECT_EQ(st->tracePathToVertex(0, 5), 0);
}

TEST(SingleImage, StubWritesItsLine) {
  auto st = makeTesselation();
  EXPECT_EQ(captured([&] { st->loadSingleImageStub(); }), "Currently unused method.\n");
}

}  // namespace

namespace {

TEST(VertexNormals, EveryTriangleIsTriedInBothTurnsAndCountedAgainstTheNeighbours) {
  auto st = makeTesselation();
  octahedron(*st, 6);
  st->binaryVolume.reset(23, 23, 23, 0);  // nothing inside: every candidate is accepted
  const std::string log = captured([&] { st->computeVertexNormals(); });
  // Eight candidates against four neighbours at each of the six vertices;
  // the two turns of a triangle cancel.
  std::string line = "c!=numberofneighbors pppppppppppppppppppppppppppppppppppppppppppppppp\n";
  std::string expected;
  for (int v = 0; v < 6; ++v) expected += line;
  EXPECT_EQ(log, expected);
  for (double x : st->voronoiVertices[0].normal) EXPECT_NEAR(x, 0.0, 1e-12);
}

}  // namespace

namespace {

// A flat fan at z = 5 micrometres (centre and four ring vertices one
// micrometre out) over a sheet one voxel thick, on a stack whose slices are
// replicated twice with a z shift that zmin does not cancel (0 - 1 - 4 = -5):
// voxel z = 2 Z + 5. A triangle's side test point lies 1.5 micrometres off
// the fan: below it in voxel 12, the sheet; above it in voxel 18, empty. So
// every normal must end up pointing up, and a z mapping off by one voxel
// either way misses the sheet. Normalised positions are a tenth of the
// micrometres.
TEST(TriangleGrid, SideTestMapsMicrometresThroughTheReplicatedZShift) {
  auto st = makeTesselation();
  setVertices(*st, {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {4, 5, 5}, {5, 4, 5}},
              {{1, 2, 3, 4}, {0, 2, 4}, {0, 1, 3}, {0, 2, 4}, {0, 1, 3}}, 5);
  for (TesselationVertex& v : st->voronoiVertices) {
    v.x = v.realX / 10;
    v.y = v.realY / 10;
    v.z = v.realZ / 10;
  }
  st->xrange = st->yrange = st->xsize = st->ysize = 10;
  st->nslices = 20;
  st->voxelSizeX = st->voxelSizeY = st->voxelSizeZ = 1.0;
  st->zReplicationFactor = 2;
  st->zmin = 0;
  st->binaryVolume.reset(10, 10, 20, 0);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y) st->binaryVolume.at(x, y, 12) = 1;
  captured([&] { st->buildSurfaceTriangleGrid(); });
  ASSERT_EQ(st->surftrisizepart[0], 4);
  for (int t = 0; t < 4; ++t) EXPECT_NEAR(st->surftrigrid[0][t].normal[2], 1.0, 1e-12) << t;
}

// A vertex with four neighbours of which only three close triangles: its
// normal is the triangles' sum divided by the neighbour count.
TEST(TriangleGrid, VertexNormalIsDividedByTheNeighbourCount) {
  auto st = makeTesselation();
  setVertices(*st, {{5, 5, 5}, {7, 5, 5}, {5, 7, 5}, {3, 5, 5}, {5, 3, 5}},
              {{1, 2, 3, 4}, {0, 2}, {0, 1, 3}, {0, 2, 4}, {0, 3}}, 5);
  st->xrange = st->yrange = st->nslices = st->xsize = st->ysize = 10;
  st->voxelSizeX = st->voxelSizeY = st->voxelSizeZ = 1.0;
  st->zReplicationFactor = 1;
  st->zmin = 2;
  st->binaryVolume.reset(10, 10, 10, 0);  // the object lies below the fan
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
      for (int z = 0; z <= 3; ++z) st->binaryVolume.at(x, y, z) = 1;
  captured([&] { st->buildSurfaceTriangleGrid(); });
  ASSERT_EQ(st->surftrisizepart[0], 3);
  const TesselationVertex& centre = st->voronoiVertices[0];
  ASSERT_EQ(centre.triangleCount, 3);
  EXPECT_NEAR(centre.normal[0], 0.0, 1e-12);
  EXPECT_NEAR(centre.normal[1], 0.0, 1e-12);
  EXPECT_NEAR(centre.normal[2], 0.75, 1e-12);
}

// Vertex 1 lists vertex 2 twice: vertex 0 makes no triangle of the pair
// (1, 2); vertex 1 makes it and finds it again for its second entry.
TEST(TriangleGrid, APairIsTakenOnlyWhenItsSecondVertexOccursOnce) {
  auto st = makeTesselation();
  setVertices(*st, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2}, {0, 2, 2}, {0, 1}}, 3);
  captured([&] { st->buildSurfaceTriangleGrid(); });
  EXPECT_EQ(st->surftrisizepart[0], 1);
  EXPECT_EQ(st->voronoiVertices[0].triangleCount, 0);
  EXPECT_EQ(st->voronoiVertices[1].triangleCount, 2);
  EXPECT_EQ(st->voronoiVertices[2].triangleCount, 1);
}

// Two triangles at vertex 0 sharing neighbour 1, laid out by hand, whose
// normals meet at the given cosine; one node of region 0 to place vertices on.
void hingedPair(SurfaceTesselation& st, double cosine) {
  setVertices(st, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {{1}, {0}, {}, {}}, 8);
  st.surftrigrid.assign(1, std::vector<TesselationTriangle>(2));
  const double sine = std::sqrt(1 - cosine * cosine);
  const std::array<double, 3> normals[2] = {{0, 0, 1}, {0, sine, cosine}};
  for (int t = 0; t < 2; ++t) {
    TesselationTriangle& tri = st.surftrigrid[0][t];
    tri.index = t;
    tri.corners = {&st.voronoiVertices[0], &st.voronoiVertices[1], &st.voronoiVertices[2 + t]};
    tri.normal = normals[t];
    TesselationVertex& v = st.voronoiVertices[0];
    v.triangles[v.triangleCount++] = &tri;
  }
  st.surfaceNodes.assign(1, SurfaceNode());
  st.surfaceNodeCount = st.SurfaceSize = 1;
}

TEST(Refinement, TrianglesMeetingBelowCosineSixTenthsGetVertices) {
  const struct {
    double cosine;
    int added;
  } cases[] = {{0.55, 2}, {0.65, 0}, {0.7, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cosine);
    auto st = makeTesselation();
    hingedPair(*st, c.cosine);
    const std::string log = captured([&] { st->refineSurfaceTesselation(); });
    EXPECT_EQ(st->voronoiVertexCount - 4, c.added);
    EXPECT_NE(log.find("added refinement vertices: " + std::to_string(c.added) + "\n"),
              std::string::npos)
        << log;
  }
}

// After the cube builder SurfaceSize is 0; the refinement vertex still goes
// to the node of the region nearest the triangle's centroid.
TEST(Refinement, NearestRegionNodeSearchesTheWholeNodeGraph) {
  auto st = makeTesselation();
  hingedPair(*st, 0.0);
  st->surftrigrid[0][0].centroid = {0.5, 0.5, 0};
  st->surfaceNodes.assign(3, SurfaceNode());
  const double xs[3] = {5, 0.4, 0.6};
  const short regions[3] = {0, 1, 0};
  for (int n = 0; n < 3; ++n) {
    st->surfaceNodes[n].index = n;
    st->surfaceNodes[n].x = xs[n];
    st->surfaceNodes[n].y = 0.5;
    st->surfaceNodes[n].region = regions[n];
  }
  st->surfaceNodeCount = 3;
  st->SurfaceSize = 0;
  EXPECT_EQ(st->nearestRegionNode(0, 0), 2);
  EXPECT_EQ(st->nearestRegionNode(1, 0), 0);  // vertex 1 has no triangles
}

// Start S with three neighbours listed C, A, B, one, two and three spacings
// diagonal away: B = one straight step (class 0), A = a face diagonal
// (class 1), C = a space diagonal (class 2). The target T is reached from
// whichever of them the second wave expands first: the classes in order.
TEST(Geodesic, WavesExpandTheStepClassesInOrder) {
  const double s = 0.01;
  const struct {
    bool withB;
    double expected;
  } cases[] = {{true, 2 * s}, {false, 2 * std::sqrt(2.0) * s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withB);
    auto st = makeTesselation();
    st->nodeSpacing = s;
    // 0 S, 1 C, 2 A, 3 B, 4 T
    const std::array<double, 3> pos[5] = {
        {0, 0, 0}, {s, s, s}, {s, s, 0}, {s, 0, 0}, {2 * s, 0, 0}};
    st->surfaceNodes.assign(5, SurfaceNode());
    for (int i = 0; i < 5; ++i) {
      SurfaceNode& n = st->surfaceNodes[i];
      n.index = i;
      n.x = pos[i][0];
      n.y = pos[i][1];
      n.z = pos[i][2];
    }
    auto link = [&](int a, int b) {
      SurfaceNode& n = st->surfaceNodes[a];
      n.neighbours[n.neighbourCount++] = &st->surfaceNodes[b];
    };
    for (int k : {1, 2, 3})
      if (k != 3 || c.withB) link(0, k);
    for (int k : {1, 2, 3})
      if (k != 3 || c.withB) link(k, 4);
    st->surfaceNodeCount = 5;
    EXPECT_NEAR(st->computeGeodesicDistance(0, 4), c.expected, 1e-12);
  }
}

// A vertex on a ridge whose four triangles tilt by 45 degrees in turn: the
// accepted outward candidates average to a vector shorter than one, and the
// normal is that direction at unit length.
TEST(VertexNormals, TheAcceptedMeanIsScaledToUnitLength) {
  auto st = makeTesselation();
  // Physical positions; the normalised ones are a tenth of them.
  setVertices(*st, {{5, 5, 4.5}, {7, 5, 5.5}, {5, 7, 3.5}, {3, 5, 5.5}, {5, 3, 3.5}},
              {{1, 2, 3, 4}, {0, 2, 4}, {0, 1, 3}, {0, 2, 4}, {0, 1, 3}}, 5);
  for (TesselationVertex& v : st->voronoiVertices) {
    v.x = v.realX / 10;
    v.y = v.realY / 10;
    v.z = v.realZ / 10;
  }
  st->voxelSizeX = st->voxelSizeY = st->voxelSizeZ = 1.0;
  st->zReplicationFactor = 1;
  st->zmin = 2;
  // The object fills z <= 4: an inward test point at z just below 4.5
  // rounds into it, an outward one just above rounds out of it.
  st->binaryVolume.reset(10, 10, 10, 0);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
      for (int z = 0; z <= 4; ++z) st->binaryVolume.at(x, y, z) = 1;
  captured([&] { st->computeVertexNormals(); });
  const TesselationVertex& v = st->voronoiVertices[0];
  EXPECT_NEAR(v.normal[0], 0.0, 1e-12);
  EXPECT_NEAR(v.normal[1], 0.0, 1e-12);
  EXPECT_NEAR(v.normal[2], 1.0, 1e-12);
}

}  // namespace
