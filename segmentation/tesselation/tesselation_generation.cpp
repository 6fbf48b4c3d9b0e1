/*
 * Builds the cube-shaped test surface and seeds vertices on it in steps that feed each other:
 * shell cells are marked, marked cells become linked graph nodes, and randomly drawn nodes give
 * the first vertices their positions. The node grid and the neighbour links hold raw pointers into
 * the node array, so that array must not be resized or replaced while they are in use. Marking
 * boundary triangles is independent of these steps and reads only the normalised z of each
 * triangle's corners.
 */
#include "segmentation/tesselation/tesselation_generation.h"

#include <algorithm>

#include "platform/random15.h"

namespace {

// The six faces of the test cube. Each face's ranges are half-open, and they
// overlap so that every shell cell but the corner (95, 95, 95) is covered.
bool onBrickShell(int i, int j, int k) {
  auto in = [](int v, int lo, int hi) { return v >= lo && v < hi; };
  return (i == 5 && in(j, 5, 95) && in(k, 5, 96)) || (i == 95 && in(j, 5, 96) && in(k, 5, 95)) ||
         (j == 5 && in(i, 5, 95) && in(k, 5, 95)) || (j == 95 && in(i, 5, 95) && in(k, 5, 96)) ||
         (k == 5 && in(i, 5, 95) && in(j, 5, 95)) || (k == 95 && in(i, 5, 96) && in(j, 5, 95));
}

}  // namespace

int buildBrickGrid(quorvel::Volume<unsigned char>& brickGrid) {
  brickGrid.reset(kBrickSize, kBrickSize, kBrickSize, 0);
  int marked = 0;
  for (int i = 0; i < kBrickSize; ++i)
    for (int j = 0; j < kBrickSize; ++j)
      for (int k = 0; k < kBrickSize; ++k)
        if (onBrickShell(i, j, k)) {
          brickGrid.at(i, j, k) = 1;
          ++marked;
        }
  // The cube has 91 cells along an edge and its hollow 89, so the shell is 91^3 - 89^3 = 48602
  // cells, less the one corner left out.
  return marked;
}

void buildBrickNodeGraph(const quorvel::Volume<unsigned char>& brickGrid,
                         std::vector<SurfaceNode>& nodes,
                         quorvel::Volume<SurfaceNode*>& brickNodeGrid) {
  const int nx = brickGrid.nx(), ny = brickGrid.ny(), nz = brickGrid.nz();
  brickNodeGrid.reset(nx, ny, nz, nullptr);
  // Size the node array first: brickNodeGrid and the links point into it.
  size_t count = 0;
  // Bounds and test must match the filling loop below, which writes nodes[n] without checking n
  // against the size.
  for (int i = 1; i < nx - 1; ++i)
    for (int j = 1; j < ny - 1; ++j)
      for (int k = 1; k < nz - 1; ++k)
        if (brickGrid.at(i, j, k)) ++count;
  std::vector<SurfaceNode>(count).swap(nodes);

  size_t n = 0;
  for (int i = 1; i < nx - 1; ++i)
    for (int j = 1; j < ny - 1; ++j)
      for (int k = 1; k < nz - 1; ++k) {
        if (!brickGrid.at(i, j, k)) continue;
        SurfaceNode& node = nodes[n];
        node.index = static_cast<int>(n);
        // Index 5 maps to -0.8, 50 to 1.0 and 95 to 2.8. The micrometre positions keep their zero
        // defaults.
        node.x = -1.0 + i * kBrickNodeSpacing;
        node.y = -1.0 + j * kBrickNodeSpacing;
        node.z = -1.0 + k * kBrickNodeSpacing;
        node.i = static_cast<short>(i);
        node.j = static_cast<short>(j);
        node.k = static_cast<short>(k);
        node.neighbourCount = 0;
        brickNodeGrid.at(i, j, k) = &node;
        ++n;
      }

  static const int kFaceSteps[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                       {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  for (SurfaceNode& node : nodes) {
    for (const auto& d : kFaceSteps) {
      const int a = node.i + d[0], b = node.j + d[1], c = node.k + d[2];
      if (!brickNodeGrid.contains(a, b, c)) continue;
      SurfaceNode* other = brickNodeGrid.at(a, b, c);
      // Six directions give at most six links, within kNodeNeighbourCapacity. A cell inside a face
      // gets four.
      if (other) node.neighbours[node.neighbourCount++] = other;
    }
  }
}

int initVoronoiVertices(const std::vector<SurfaceNode>& nodes, int count, int capacity,
                        std::vector<TesselationVertex>& vertices) {
  std::vector<TesselationVertex>(std::max({capacity, count, 0})).swap(vertices);
  if (nodes.empty() || count <= 0) return 0;
  const int nodeCount = static_cast<int>(nodes.size());
  for (int i = 0; i < count; ++i) {
    int n = static_cast<int>(quorvel::random15() / double(quorvel::kRandom15Max) * nodeCount);
    // A draw of kRandom15Max yields exactly nodeCount, one past the last node.
    n = std::min(n, nodeCount - 1);
    // Nodes are drawn independently, so two vertices can share one.
    vertices[i] = vertexOnNode(nodes[n], i, n, 0);
  }
  return count;
}

void hideBoundaryTriangles(std::vector<TesselationTriangle>& triangles, int count, double zMin,
                           double zMax) {
  count = std::min<int>(count, static_cast<int>(triangles.size()));
  for (int t = 0; t < count; ++t) {
    TesselationTriangle& tri = triangles[t];
    // Each flag holds until a corner disproves it. With zMax = 1.0, corners at 0.995, 0.995 and
    // 0.98 leave the triangle interior, as does a missing corner.
    bool allTop = true, allBottom = true;
    for (const TesselationVertex* c : tri.corners) {
      if (!c) {
        allTop = allBottom = false;
        break;
      }
      if (!(c->z > zMax - 0.01)) allTop = false;
      if (!(c->z < zMin + 0.01)) allBottom = false;
    }
    tri.interior = !(allTop || allBottom);
  }
}
