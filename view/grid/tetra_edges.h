// A tetrahedron's six edges and a triangle's three as corner pairs, in the
// orders in which the grid views emit them, and the cut of edges with a
// horizontal plane that the concentration slice, the membrane slice and the
// plane section share.
#pragma once

namespace quorvel {

// c0-c1, c0-c2, c0-c3, c1-c2, c3-c1, c2-c3: the wire grids' tetrahedra.
constexpr int kWireTetraEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {3, 1}, {2, 3}};
// c0-c1, c0-c2, c0-c3, c1-c2, c2-c3, c1-c3: the tetrahedron overview.
constexpr int kOverviewTetraEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}, {1, 3}};
// c0-c1, c0-c2, c0-c3, c1-c2, c1-c3, c3-c2: the concentration wire.
constexpr int kConcentrationTetraEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {3, 2}};
// c0-c1, c2-c0, c2-c1, c0-c3, c3-c1, c2-c3: the tetrahedron ring, the tetrahedra
// a plane section cuts and the concentration slice's grid layer.
constexpr int kRingTetraEdges[6][2] = {{0, 1}, {2, 0}, {2, 1}, {0, 3}, {3, 1}, {2, 3}};
// c0-c2, c0-c1, c0-c3, c1-c2, c3-c2, c1-c3: the order in which a horizontal
// plane's cut points are found, and so numbered.
constexpr int kCutTetraEdges[6][2] = {{0, 2}, {0, 1}, {0, 3}, {1, 2}, {3, 2}, {1, 3}};
// c0-c1, c0-c2, c1-c2: the wire grids' surface triangles.
constexpr int kWireTriangleEdges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
// Q0-Q2, Q0-Q1, Q1-Q2: the cut order of a surface triangle.
constexpr int kCutTriangleEdges[3][2] = {{0, 2}, {0, 1}, {1, 2}};

// A point where the plane z = zp cuts an edge.
struct PlaneCut {
  double x = 0.0, y = 0.0;
  double s = 0.0;  // position along the cut edge, from its first end
  int edge = 0;    // the edge's entry in the table it was found with
};

// The cut points of the plane z = zp with the edges (pairs of corners, each
// with x, y and z), in the order of the table. An edge is cut when zp lies
// strictly between its ends, in either direction: a plane through a corner
// cuts none of that corner's edges, and a flat edge is never divided by zero.
// out holds N entries; returns the count.
template <class P, int N>
int planeCuts(const P* const* corners, const int (&edges)[N][2], double zp, PlaneCut* out) {
  int found = 0;
  for (int e = 0; e < N; ++e) {
    const P& a = *corners[edges[e][0]];
    const P& b = *corners[edges[e][1]];
    if (!((a.z < zp && zp < b.z) || (b.z < zp && zp < a.z))) continue;
    const double s = (zp - a.z) / (b.z - a.z);
    PlaneCut& c = out[found++];
    c.x = a.x + s * (b.x - a.x);
    c.y = a.y + s * (b.y - a.y);
    c.s = s;
    c.edge = e;
  }
  return found;
}

}  // namespace quorvel
