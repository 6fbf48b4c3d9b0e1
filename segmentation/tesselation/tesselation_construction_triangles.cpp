// Surface tesselation from voxels: triangles between mutually adjacent
// vertices, their outward normals, the integrity check and the refinement
// where neighbouring triangles meet at a sharp angle.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "segmentation/tesselation/tesselation_construction.h"

using quorvel::endl;
using quorvel::logStream;
using namespace tessbuild;

namespace {

// Entries are compared by address, so target must be an element of the same voronoiVertices array
// that the links point into. The count, rather than a yes or no, matters to
// buildSurfaceTriangleGrid, which takes a pair of neighbours only when the link between them
// occurs exactly once.
int countOf(const TesselationVertex& v, const TesselationVertex* target) {
  int n = 0;
  for (int k = 0; k < v.neighbourCount; ++k) n += v.neighbours[k] == target;
  return n;
}

bool lists(const TesselationVertex& v, const TesselationVertex* target) {
  return countOf(v, target) > 0;
}

// Removes target from v's neighbours, the last entry filling the gap.
void dropNeighbour(TesselationVertex& v, const TesselationVertex* target) {
  for (int k = 0; k < v.neighbourCount; ++k)
    if (v.neighbours[k] == target) {
      // Filling the gap from the end changes the order of the list, so a caller that is looping
      // over it has to look at this slot again. If target is itself the last entry, it is copied
      // onto itself and then cleared.
      v.neighbours[k] = v.neighbours[v.neighbourCount - 1];
      v.neighbours[--v.neighbourCount] = nullptr;
      return;
    }
}

// Removes the link from both ends, which keeps the neighbour lists mutual. A side that does not
// list the other is left unchanged.
void dropEdge(TesselationVertex& a, TesselationVertex& b) {
  dropNeighbour(a, &b);
  dropNeighbour(b, &a);
}

bool hasCorner(const TesselationTriangle& t, const TesselationVertex* v) {
  return t.corners[0] == v || t.corners[1] == v || t.corners[2] == v;
}

// Voxel coordinates (not rounded) of a position in micrometres: the inverse
// of the physical mapping of the node graph.
Vec3 voxelOf(const SurfaceTesselation& st, const Vec3& p) {
  // The halving is an integer division. With zmin 0 and a replication factor of 4 the shift is 0 -
  // 2 - 8 = -10, so a z of 0 micrometres lands on voxel layer 10.
  const int zShift = st.zmin - st.zReplicationFactor / 2 - 2 * st.zReplicationFactor;
  return {p[0] / st.voxelSizeX - st.xmin, p[1] / st.voxelSizeY - st.ymin,
          st.zReplicationFactor * p[2] / st.voxelSizeZ - zShift};
}

}  // namespace

// Scans the whole node graph for the node of this vertex's region that lies closest to the
// centroid of the triangle in the given slot. A bad vertex or slot gives node 0, and so does a
// region without nodes. On equal distances the lowest node number wins, because the comparison is
// strict.
int SurfaceTesselation::nearestRegionNode(int vertex, int slot) const {
  if (vertex < 0 || vertex >= static_cast<int>(voronoiVertices.size())) return 0;
  const TesselationVertex& v = voronoiVertices[vertex];
  if (slot < 0 || slot >= v.triangleCount || !v.triangles[slot]) return 0;
  const Vec3 centroid = v.triangles[slot]->centroid;
  // Every node of the graph counts: the cube and brick builders leave
  // SurfaceSize, the voxel shell's count, at 0.
  const int count = std::max(0, std::min(surfaceNodeCount, static_cast<int>(surfaceNodes.size())));
  double best = 1e7;
  int chosen = 0;
  for (int n = 0; n < count; ++n) {
    if (surfaceNodes[n].region != vertex) continue;
    const double d = length(minus(position(surfaceNodes[n]), centroid));
    if (d < best) {
      best = d;
      chosen = n;
    }
  }
  return chosen;
}

// Derives the triangles from the neighbour links alone: two neighbours of a vertex that are linked
// to each other close a triangle with it. Afterwards each triangle gets its centroid and normal,
// is turned by a voxel test, and passes its normal on to its corners. Earlier triangles are
// discarded, so this has to run again after the links change if the grid is to match them.
void SurfaceTesselation::buildSurfaceTriangleGrid() {
  logStream() << " -------------------- compute grid dual to the grid : surftrigrid -----------"
              << endl;
  const int vertexCount =
      std::max(0, std::min(voronoiVertexCount, static_cast<int>(voronoiVertices.size())));
  numberofsurfaces = 1;
  // The full array is allocated up front because the vertices keep pointers to its elements while
  // it fills. Only the first surftrisizepart[0] entries hold triangles.
  surftrigrid.assign(
      1, std::vector<TesselationTriangle>(static_cast<size_t>(kTrianglesPerVertex) * vertexCount));
  vertexCountPerSurface.assign(1, vertexCount);
  surftrisizepart.assign(1, 0);
  std::vector<TesselationTriangle>& triangles = surftrigrid[0];
  // The old triangle lists would point into the array that was just replaced.
  for (TesselationVertex& v : voronoiVertices) v.triangleCount = 0;

  int t = 0;
  bool full = false;
  for (int vi = 0; vi < vertexCount && !full; ++vi) {
    TesselationVertex& v = voronoiVertices[vi];
    for (int p = 0; p < v.neighbourCount && !full; ++p)
      for (int q = p + 1; q < v.neighbourCount && !full; ++q) {
        TesselationVertex* a = v.neighbours[p];
        TesselationVertex* b = v.neighbours[q];
        if (countOf(*a, b) != 1) continue;
        TesselationTriangle* match = nullptr;
        // A triangle is met again from its other corners. Triangle 0-1-2 is created at vertex 0;
        // vertices 1 and 2 then find it here with three hits and only add it to their own lists.
        for (int s = 0; s < t && !match; ++s) {
          int hits = 0;
          for (TesselationVertex* c : triangles[s].corners) hits += (c == &v) + (c == a) + (c == b);
          if (hits == 3) match = &triangles[s];
          if (hits > 3) logStream() << std::string(60, 'k') << endl;
        }
        if (!match) {
          // The flag ends all three loops; the triangles found so far are kept and processed
          // below.
          if (t >= static_cast<int>(triangles.size())) {
            logStream() << "No room for more triangles." << endl;
            full = true;
            break;
          }
          match = &triangles[t];
          *match = TesselationTriangle();
          match->index = t;
          match->corners = {&v, a, b};
          match->interior = true;
          ++t;
        }
        // The triangle stays in the grid even though this vertex cannot list it.
        if (v.triangleCount >= kVertexTriangleCapacity) {
          logStream() << "Too many triangles at vertex " << vi << endl;
          continue;
        }
        v.triangles[v.triangleCount++] = match;
      }
  }
  surftrisizepart[0] = t;
  logStream() << "Number of triangle elements in dual surface grid #" << 0 << " = " << t << endl;

  // The test voxel stays inside the stack and inside binaryVolume.
  auto limit = [](long v, int hi) { return static_cast<int>(std::max(1L, std::min<long>(v, hi))); };
  const int hx = std::min(xsize, binaryVolume.nx()) - 1;
  const int hy = std::min(ysize, binaryVolume.ny()) - 1;
  const int hz = std::min(nslices, binaryVolume.nz()) - 1;
  for (int s = 0; s < t; ++s) {
    TesselationTriangle& tri = triangles[s];
    const Vec3 c0 = position(*tri.corners[0]), c1 = position(*tri.corners[1]),
               c2 = position(*tri.corners[2]);
    for (int a = 0; a < 3; ++a) tri.centroid[a] = (c0[a] + c1[a] + c2[a]) / 3.0;
    tri.normal = unit(crossProduct(minus(c1, c0), minus(c2, c0)));
    // With fewer than two voxels along an axis the range 1..h of the clamp is empty. The triangle
    // then keeps its centroid and normal but is not turned.
    if (hx < 1 || hy < 1 || hz < 1) continue;
    // The side test runs in micrometres, the space the voxel mapping inverts.
    const Vec3 r0 = realPosition(*tri.corners[0]), r1 = realPosition(*tri.corners[1]),
               r2 = realPosition(*tri.corners[2]);
    const Vec3 realNormal = unit(crossProduct(minus(r1, r0), minus(r2, r0)));
    // The test point leaves the centroid by one and a half times the first edge: an edge of 2
    // micrometres puts it 3 micrometres away along the normal.
    const double reach = 1.5 * length(minus(r0, r1));
    Vec3 test;
    for (int a = 0; a < 3; ++a) test[a] = (r0[a] + r1[a] + r2[a]) / 3.0 + reach * realNormal[a];
    const Vec3 voxel = voxelOf(*this, test);
    const int ix = limit(std::lround(voxel[0]), hx);
    const int iy = limit(std::lround(voxel[1]), hy);
    const int iz = limit(std::lround(voxel[2]), hz);
    // A set voxel means the normal points into the segmented volume. Negating it and swapping two
    // corners together keeps the corner order consistent with the normal, since the swap reverses
    // the cross product.
    if (binaryVolume.at(ix, iy, iz)) {
      for (double& x : tri.normal) x = -x;
      std::swap(tri.corners[1], tri.corners[2]);
    }
  }

  for (int vi = 0; vi < vertexCount; ++vi) {
    TesselationVertex& v = voronoiVertices[vi];
    // The sum is divided by the number of neighbours, not of triangles, and is not normalised, so
    // its length is in general not 1. computeVertexNormals replaces it with a unit vector.
    Vec3 sum{0, 0, 0};
    for (int k = 0; k < v.triangleCount; ++k)
      for (int a = 0; a < 3; ++a) sum[a] += v.triangles[k]->normal[a];
    // A vertex without neighbours has no triangles either.
    if (v.neighbourCount > 0)
      for (double& x : sum) x /= v.neighbourCount;
    v.normal = sum;
  }

  logStream() << "NumberOfSurfaces = " << numberofsurfaces << endl;
  for (int s = 0; s < numberofsurfaces; ++s)
    logStream() << "Surftrisizepart[" << s << "]=" << surftrisizepart[s] << endl;
}

// Works from the neighbour links and the voxels without using the triangle grid. With mutual links
// a triangle at v turns up twice, as v-u-w and as v-w-u, with opposite normals; the voxel test is
// there to pick the one that points out of the volume.
void SurfaceTesselation::computeVertexNormals() {
  const int vertexCount = std::min(voronoiVertexCount, static_cast<int>(voronoiVertices.size()));
  for (int vi = 0; vi < vertexCount; ++vi) {
    TesselationVertex& v = voronoiVertices[vi];
    const Vec3 pv = position(v), rv = realPosition(v);
    Vec3 sum{0, 0, 0};
    int accepted = 0;
    // Candidates: each neighbour u and each neighbour w of u that is also a
    // neighbour of v, i.e. the triangle v-u-w.
    for (int p = 0; p < v.neighbourCount; ++p) {
      const TesselationVertex& u = *v.neighbours[p];
      for (int q = 0; q < u.neighbourCount; ++q) {
        const TesselationVertex* w = u.neighbours[q];
        if (w == &v || !lists(v, w)) continue;
        const Vec3 normal = unit(crossProduct(minus(position(u), pv), minus(position(*w), pv)));
        // The side test runs in micrometres, the space the voxel mapping inverts.
        const Vec3 ru = realPosition(u), rw = realPosition(*w);
        const Vec3 realNormal = unit(crossProduct(minus(ru, rv), minus(rw, rv)));
        // Corners that coincide or lie on one line span no plane and give no direction.
        if (length(normal) <= 0 || length(realNormal) <= 0) continue;
        // The step is one percent of the edge v-u, so the test stays close to the triangle: 0.02
        // micrometres for an edge of 2.
        const double step = 0.01 * length(minus(ru, rv));
        Vec3 test;
        for (int a = 0; a < 3; ++a) test[a] = (rv[a] + ru[a] + rw[a]) / 3.0 + step * realNormal[a];
        const Vec3 voxel = voxelOf(*this, test);
        const int ix = static_cast<int>(std::floor(voxel[0] + 0.5));
        const int iy = static_cast<int>(std::floor(voxel[1] + 0.5));
        const int iz = static_cast<int>(std::floor(voxel[2] + 0.5));
        // Unlike buildSurfaceTriangleGrid, which clamps, this drops a candidate whose test point
        // falls outside the volume.
        if (!binaryVolume.contains(ix, iy, iz) || binaryVolume.at(ix, iy, iz)) continue;
        for (int a = 0; a < 3; ++a) sum[a] += normal[a];
        ++accepted;
      }
    }
    // The mean of the accepted directions, as a unit normal.
    v.normal = unit(sum);
    // A closed ring around a vertex has as many triangles as neighbours, so another number hints
    // at a gap, an extra link or an ambiguous voxel test. It is only logged.
    if (accepted != v.neighbourCount)
      logStream() << "c!=numberofneighbors pppppppppppppppppppppppppppppppppppppppppppppppp"
                  << endl;
  }
}

// Looks for four vertices that are all linked to each other, where vi-g and e-f act as the two
// diagonals of one quadrilateral, and removes the longer one. If e-f measures 3 and vi-g 4, vi-g
// goes; on a tie e-f goes. The vertex count comes from buildSurfaceTriangleGrid, and without it
// nothing is checked. The triangle grid itself is not updated.
void SurfaceTesselation::checkTesselationIntegrity() {
  logStream() << "Checking grid integrity ..." << endl;
  const int vertexCount =
      vertexCountPerSurface.empty()
          ? 0
          : std::min(vertexCountPerSurface[0], static_cast<int>(voronoiVertices.size()));
  for (int i = 0; i < vertexCount; ++i) {
    TesselationVertex& vi = voronoiVertices[i];
    for (int j = 0; j < vi.neighbourCount; ++j) {
      TesselationVertex& g = *vi.neighbours[j];
      // These become the first and the last common neighbour of vi and g; common neighbours
      // between them are not compared.
      TesselationVertex *e = nullptr, *f = nullptr;
      for (int k = 0; k < vi.neighbourCount; ++k)
        if (lists(g, vi.neighbours[k])) {
          if (!e) e = vi.neighbours[k];
          f = vi.neighbours[k];
        }
      if (!e || e == f || !lists(*e, f)) continue;
      logStream() << "grid error detected at vi=" << i << " nb-vi=" << g.index << endl;
      if (length(minus(position(*e), position(*f))) < length(minus(position(vi), position(g)))) {
        dropEdge(vi, g);
        --j;  // the last neighbour moved into this slot
      } else {
        // Neither end of this edge is vi's own slot j, so the loop index can stay.
        dropEdge(*e, *f);
      }
    }
  }
  // Runs after all removals and only reports links that exist in one direction.
  for (int i = 0; i < vertexCount; ++i) {
    const TesselationVertex& vi = voronoiVertices[i];
    for (int j = 0; j < vi.neighbourCount; ++j)
      if (!lists(*vi.neighbours[j], &vi))
        logStream() << "not mutual at vi=" << i << " nb=" << j << endl;
  }
}

// Adds vertices where the two triangles on an edge bend sharply. It needs the triangles and
// normals from buildSurfaceTriangleGrid.
void SurfaceTesselation::refineSurfaceTesselation() {
  refinementBaseCount = voronoiVertexCount;
  const int vertexCount =
      vertexCountPerSurface.empty()
          ? 0
          : std::min(vertexCountPerSurface[0], static_cast<int>(voronoiVertices.size()));
  std::vector<unsigned char> done(voronoiVertices.size(), 0);
  for (int i = 0; i < vertexCount; ++i) {
    done[i] = 1;
    TesselationVertex& v = voronoiVertices[i];
    for (int k = 0; k < v.neighbourCount; ++k) {
      const TesselationVertex* nb = v.neighbours[k];
      // The edge was already handled from its other end.
      if (done[static_cast<size_t>(nb - voronoiVertices.data())]) continue;
      int pair[2] = {-1, -1};
      int found = 0;
      for (int s = 0; s < v.triangleCount && found < 2; ++s)
        if (hasCorner(*v.triangles[s], nb)) pair[found++] = s;
      // An edge with a single triangle is a border and has no angle to measure.
      if (found < 2) continue;
      const Vec3 nd = v.triangles[pair[0]]->normal, nc = v.triangles[pair[1]]->normal;
      const double norms = length(nd) * length(nc);
      if (norms <= 0) continue;
      const double cosine = dotProduct(nd, nc) / norms;
      // A cosine of 0.6 corresponds to normals about 53 degrees apart: 60 degrees (0.5) is
      // refined, 45 degrees (0.71) is not.
      if (cosine >= 0.6) continue;
      logStream() << "winkel zwischen dreiecken spitzer als 45grad @ vertex :" << i << " ist (cos) "
                  << cosine << endl;
      for (int slot : pair) {
        TesselationTriangle* tri = v.triangles[slot];
        // A triangle gets at most one new vertex, although several of its edges may be sharp. If
        // appending fails it stays unmarked and may be tried again from another edge.
        if (tri->visited) continue;
        if (appendVertexOnNode(nearestRegionNode(i, slot))) tri->visited = 1;
      }
    }
  }
  logStream() << "added refinement vertices: " << voronoiVertexCount - refinementBaseCount << endl;
}

void SurfaceTesselation::scanNeighbourTriples() const {
  // Visits every vertex's neighbour triples; nothing is derived from them.
  const int vertexCount = std::min(voronoiVertexCount, static_cast<int>(voronoiVertices.size()));
  long triples = 0;
  for (int i = 0; i < vertexCount; ++i) {
    const int n = voronoiVertices[i].neighbourCount;
    for (int a = 0; a < n; ++a)
      for (int b = a + 1; b < n; ++b)
        for (int c = b + 1; c < n; ++c) ++triples;
  }
  (void)triples;
}
