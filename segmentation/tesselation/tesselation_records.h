// segmentation/tesselation: the object's own surface tesselation: records, its file, the
// construction from voxels and the cube test geometry. Uses platform/ and the object.
//
// Records of the surface tesselation: its vertices, its triangles and the
// nodes of the voxel-surface graph it is built on. Links between records are
// pointers into arrays that stay put while the links live; the file stores
// them as indices, which is why every record's index equals its position.
#pragma once

#include <array>

struct TesselationTriangle;

// Capacities of the fixed link lists; readers and builders check them.
constexpr int kVertexNeighbourCapacity = 20;
constexpr int kVertexTriangleCapacity = 25;
constexpr int kNodeNeighbourCapacity = 26;
// A surface's triangle array has room for this many triangles per vertex.
constexpr int kTrianglesPerVertex = 10;

// One vertex of the surface.
struct TesselationVertex {
  int index = 0;                           // position in the vertex array
  double x = 0, y = 0, z = 0;              // normalised model coordinates
  double realX = 0, realY = 0, realZ = 0;  // micrometres
  std::array<TesselationVertex*, kVertexNeighbourCapacity> neighbours{};
  int neighbourCount = 0;
  int nodeIndex = 0;  // the SurfaceNode the vertex sits on
  int triangleCount = 0;
  std::array<TesselationTriangle*, kVertexTriangleCapacity> triangles{};
  std::array<double, 3> normal{};
  unsigned char processed = 0;  // work flag of the construction routines
  unsigned char inserted = 0;   // set on vertices added by refinement
};

// One triangle of a surface.
struct TesselationTriangle {
  int index = 0;  // position in its surface's triangle array
  std::array<TesselationVertex*, 3> corners{};
  std::array<double, 3> normal{};    // unit normal
  std::array<double, 3> centroid{};  // mean of the corners' normalised positions
  unsigned char visited = 0;         // work flag of the construction routines
  bool interior = false;             // false on the top or bottom face of the stack
};

// One node of a voxel-surface graph (a surface voxel or a brick cell).
struct SurfaceNode {
  int index = 0;                           // position in surfaceNodes
  double x = 0, y = 0, z = 0;              // normalised position
  double realX = 0, realY = 0, realZ = 0;  // micrometres
  short i = 0, j = 0, k = 0;               // grid indices of the voxel or brick cell
  std::array<SurfaceNode*, kNodeNeighbourCapacity> neighbours{};
  std::array<float, kNodeNeighbourCapacity> neighbourLengths{};  // normalised distances
  short neighbourCount = 0;
  short region = 0;                                     // index of the nearest surface vertex
  unsigned char reached = 0, expanded = 0, marked = 0;  // work flags of the searches
  short level = 0;                                      // distance class of the geodesic search
  double distance = 0.0;  // accumulated path length of the geodesic search
};

// Puts v on node `nodeIndex` (n): both of its positions become the node's.
inline void placeOnNode(TesselationVertex& v, const SurfaceNode& n, int nodeIndex) {
  v.x = n.x;
  v.y = n.y;
  v.z = n.z;
  v.realX = n.realX;
  v.realY = n.realY;
  v.realZ = n.realZ;
  v.nodeIndex = nodeIndex;
}

// A fresh vertex at index `index` on node `nodeIndex` (n).
inline TesselationVertex vertexOnNode(const SurfaceNode& n, int index, int nodeIndex,
                                      unsigned char inserted) {
  TesselationVertex v;
  v.index = index;
  placeOnNode(v, n, nodeIndex);
  v.inserted = inserted;
  return v;
}
