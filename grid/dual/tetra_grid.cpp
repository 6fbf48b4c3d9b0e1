// The dual tetrahedral grid and the surface triangle grids of a Voronoi grid.
#include "grid/dual/tetra_grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/point_distance.h"

using quorvel::allocateRecords;
using quorvel::endl;
using quorvel::logStream;
using quorvel::releaseRecords;
using quorvel::releaseRows;

namespace {

// Two sites meet at a corner when their distances to it differ by less than
// this; the corners come from plane intersections of the same sites, so
// their distances agree to rounding.
constexpr double kEquidistance = 1e-6;
// Multiplied by the number of sites this gives the most tetrahedra kept: 100 sites leave room for
// 1000. Further ones are counted and logged, and do not fail the build.
constexpr int kTetrasPerSite = 10;
constexpr int kTrianglesPerVertex = 50;

// True when the face has a corner at c. On a cell built from the sites'
// positions this says the same as the distance test: a cell corner lies on a
// face's plane only when it is a corner of that face. It still holds when the
// sites have moved since (a loaded grid keeps only the moved positions).
bool faceHolds(const InterfaceWIN* face, const DualMesh& c) {
  // A neighbour slot may come without a face; such a slot can then only qualify through the
  // distance test of the caller.
  if (face == nullptr) return false;
  for (const DualMesh* d : face->corners) {
    if (d == nullptr) continue;
    if (d == &c) return true;
    const double dx = d->x - c.x, dy = d->y - c.y, dz = d->z - c.z;
    // Squared length against squared tolerance, so no root is needed. Two separate corner records
    // at the same place count as one corner.
    if (dx * dx + dy * dy + dz * dz < kEquidistance * kEquidistance) return true;
  }
  return false;
}

// The hash depends on the order of the four numbers, so a key must be sorted before it is looked
// up; otherwise the same sites seen from another cell would count as new.
struct SiteSetHash {
  std::size_t operator()(const std::array<int, 4>& k) const {
    std::size_t h = 0;
    // Going through unsigned keeps a negative number from being sign-extended, and the product
    // wraps in unsigned arithmetic, which is well defined.
    for (int v : k) h = h * 1000003u ^ static_cast<std::size_t>(static_cast<unsigned>(v));
    return h;
  }
};

// Keeps loops inside the fixed link arrays whatever a record claims: -3 gives 0, and one more than
// the limit gives the limit.
int clampCount(int n, int limit) { return n < 0 ? 0 : (n > limit ? limit : n); }

// A staged tetrahedron: positions in voroVertex, the scanned site first.
using TetraSites = std::array<int, 4>;

// Walks every corner of every face of each scanned site and joins the site with the first three
// neighbours that share this corner. `place` runs parallel to voroVertex and needs at least nv
// records; it supplies the distances, while the links come from voroVertex.
std::vector<TetraSites> findTetrahedra(const VoronoiGrid& g, const Vertexx* place, int nv,
                                       int& dropped) {
  std::vector<TetraSites> found;
  std::unordered_set<std::array<int, 4>, SiteSetHash> seen;
  const std::int64_t capacity = static_cast<std::int64_t>(kTetrasPerSite) * nv;
  dropped = 0;
  for (int i = 0; i < nv; ++i) {
    const Vertexx& v = g.voroVertex[i];
    // Sites with this flag are neither scanned here nor accepted as neighbours below, so no
    // tetrahedron contains one.
    if (v.surf2Vertex) continue;
    const int n = clampCount(v.numnb, quorvel::kMaxNeighbors);
    for (int k = 0; k < n; ++k) {
      const InterfaceWIN* face = v.interfaces[k];
      if (face == nullptr) continue;
      for (const DualMesh* c : face->corners) {
        if (c == nullptr) continue;
        const double d0 = quorvel::pointDistance(place[i], *c);
        TetraSites t{i, 0, 0, 0};
        int taken = 0;
        // Stops at three neighbours. Where more than four sites share a corner, the order of the
        // neighbour list decides which are taken, and another site's scan may choose a different
        // four.
        for (int m = 0; m < n && taken < 3; ++m) {
          const Vertexx* nb = v.nb[m];
          // The index is used as a subscript into `place` and later into voroVertex, so it must be
          // in range before the distance is taken.
          if (nb == nullptr || nb->surf2Vertex || nb->index < 0 || nb->index >= nv) continue;
          const double dd = quorvel::pointDistance(place[nb->index], *c) - d0;
          if ((dd > -kEquidistance && dd < kEquidistance) || faceHolds(v.interfaces[m], *c)) {
            t[1 + taken++] = nb->index;
          }
        }
        if (taken < 3) continue;
        // The sorted copy serves only as key; t keeps the scanned site first. Site 7 with
        // neighbours 2, 9 and 4 stages {7,2,9,4} under the key {2,4,7,9}, and a later scan from
        // site 2 finding the same four is skipped.
        std::array<int, 4> key = t;
        std::sort(key.begin(), key.end());
        // Four different sites or no tetrahedron; the first sighting stays.
        if (key[0] == key[1] || key[1] == key[2] || key[2] == key[3]) continue;
        // Entered before the capacity test, so a tetrahedron that finds no room is counted as
        // dropped once and not again from its other sites.
        if (!seen.insert(key).second) continue;
        if (static_cast<std::int64_t>(found.size()) >= capacity) {
          ++dropped;
          continue;
        }
        found.push_back(t);
      }
    }
  }
  return found;
}

// Staged triangles of one surface: positions in its vertex row, the vertex
// that found the triangle first.
std::vector<std::array<int, 3>> findSurfaceTriangles(const Vertexx* row, int count, int& dropped) {
  // Tests every pair of neighbours of a vertex and stages a triangle when the two are neighbours
  // themselves. Nothing is merged between vertices: with mutual links, the triangle 1, 2, 3 is
  // staged three times, once with each corner in front.
  std::vector<std::array<int, 3>> found;
  const std::int64_t capacity = static_cast<std::int64_t>(kTrianglesPerVertex) * count;
  dropped = 0;
  const auto position = [count](const Vertexx* p) {
    return (p != nullptr && p->index >= 0 && p->index < count) ? p->index : -1;
  };
  for (int vi = 0; vi < count; ++vi) {
    const Vertexx& v = row[vi];
    const int n = clampCount(v.numnb, quorvel::kMaxNeighbors);
    for (int a = 0; a < n; ++a) {
      const int ai = position(v.nb[a]);
      if (ai < 0) continue;
      const Vertexx& A = row[ai];
      const int an = clampCount(A.numnb, quorvel::kMaxNeighbors);
      if (an == 0) continue;
      // Starting behind a takes each unordered pair once: six neighbours give 15 pairs.
      for (int b = a + 1; b < n; ++b) {
        const int bi = position(v.nb[b]);
        if (bi < 0 || ai == bi || ai == vi || bi == vi) continue;
        int seenInA = 0;
        for (int j = 0; j < an; ++j) seenInA += position(A.nb[j]) == bi ? 1 : 0;
        // Zero means the two neighbours are not linked; two or more means A lists bi repeatedly.
        // Both are passed over.
        if (seenInA != 1) continue;
        if (static_cast<std::int64_t>(found.size()) >= capacity) {
          ++dropped;
          continue;
        }
        found.push_back({vi, ai, bi});
      }
    }
  }
  return found;
}

}  // namespace

namespace quorvel {

int surfaceVertexCount(const VoronoiGrid& g, int s) {
  if (g.suvoVertex == nullptr || g.suvosizepart == nullptr || s < 0) return 0;
  const std::int64_t rows = detail::registeredCount(g.suvoVertex);
  const std::int64_t counts = detail::registeredCount(g.suvosizepart);
  // A negative registered count sets no bound; then only the null test on the row remains.
  if ((rows >= 0 && s >= rows) || (counts >= 0 && s >= counts) || g.suvoVertex[s] == nullptr) {
    return 0;
  }
  return g.suvosizepart[s] > 0 ? g.suvosizepart[s] : 0;
}

// All three corners must be set, since they are dereferenced without a test. The normal's final
// direction does not depend on the corner order unless the triangle's plane passes through the
// origin.
void finishSurfaceTriangle(SurfTri& t) {
  const Vertexx& c0 = *t.corners[0];
  const Vertexx& c1 = *t.corners[1];
  const Vertexx& c2 = *t.corners[2];
  const double u[3] = {c1.x - c0.x, c1.y - c0.y, c1.z - c0.z};
  const double w[3] = {c2.x - c0.x, c2.y - c0.y, c2.z - c0.z};
  double n[3];
  VoronoiGrid::crossProduct(u, w, n);
  const double length = std::sqrt(VoronoiGrid::dotProduct(n, n));
  if (length > 0) {
    for (double& e : n) e /= length;
    const double p[3] = {c0.x, c0.y, c0.z};
    const double inward[3] = {p[0] - n[0], p[1] - n[1], p[2] - n[2]};
    const double outward[3] = {p[0] + n[0], p[1] + n[1], p[2] + n[2]};
    // Compares the points one unit to either side of the first corner. With the corner at (0,0,2)
    // and n = (0,0,-1) they lie 3 and 1 from the origin, so n becomes (0,0,1). Equal distances
    // leave n as the cross product gave it.
    if (std::sqrt(VoronoiGrid::dotProduct(inward, inward)) >
        std::sqrt(VoronoiGrid::dotProduct(outward, outward))) {
      for (double& e : n) e = -e;
    }
  } else {
    n[0] = n[1] = n[2] = 0;
  }
  for (int k = 0; k < 3; ++k) t.normal[k] = n[k];
  t.centroid[0] = (c0.x + c1.x + c2.x) / 3;
  t.centroid[1] = (c0.y + c1.y + c2.y) / 3;
  t.centroid[2] = (c0.z + c1.z + c2.z) / 3;
}

}  // namespace quorvel

// The vertex lists point into the triangle rows released here, so they are emptied in the same
// call; the surface vertex rows must still be valid when it runs.
void VoronoiGrid::resetTetraGrid() {
  releaseRecords(tetragrid);
  tetrasize = 0;
  releaseRows(surftrigrid);
  releaseRecords(surftrisizepart);
  lastsurftrisize = 0;
  tetragridPresent = false;
  for (int s = 0; s < NumberOfSurfaces; ++s) {
    const int n = quorvel::surfaceVertexCount(*this, s);
    for (int k = 0; k < n; ++k) {
      suvoVertex[s][k].numTriangles = 0;
      for (SurfTri*& t : suvoVertex[s][k].triangles) t = nullptr;
    }
  }
}

// Builds everything in local arrays and replaces the members only after the whole build has
// succeeded, so a failure leaves the previous grid in place. The results point into voroVertex and
// suvoVertex and are valid only as long as those arrays are.
void VoronoiGrid::computeDualTetraGrid() {
  std::ostream& out = logStream();
  out << "Computing dual tetrahedral grid ..." << endl;
  const int nv = quorvel::existingRecords(voroVertex, vorosize);
  // Distances use the old positions when there is one for every site. Otherwise the current ones
  // serve, and faceHolds recognises the corners of sites that have moved.
  const Vertexx* place = (oldvoroVertex != nullptr && quorvel::recordCount(oldvoroVertex) >= nv)
                             ? oldvoroVertex
                             : voroVertex;
  const int surfaces = NumberOfSurfaces > 0 ? NumberOfSurfaces : 0;
  Tetra* tetras = nullptr;
  SurfTri** rows = nullptr;
  int* sizes = nullptr;
  const bool built = runGuarded("the tetrahedral grid", [&] {
    int dropped = 0;
    const std::vector<TetraSites> found = findTetrahedra(*this, place, nv, dropped);
    if (dropped > 0) {
      out << dropped << " tetrahedra did not fit into the " << kTetrasPerSite * nv
          << " places of the tetrahedral grid and were left out." << endl;
    }
    out << "generated tetragrid, number of elements (): " << found.size() << endl;
    tetras = allocateRecords<Tetra>(static_cast<std::int64_t>(found.size()));
    for (std::size_t k = 0; k < found.size(); ++k) {
      tetras[k].index = static_cast<int>(k);
      for (int j = 0; j < 4; ++j) tetras[k].sites[j] = &voroVertex[found[k][j]];
    }
    rows = allocateRecords<SurfTri*>(surfaces);
    sizes = allocateRecords<int>(surfaces);
    for (int s = 0; s < surfaces; ++s) {
      const int count = quorvel::surfaceVertexCount(*this, s);
      // Without vertices the row is null; the search then runs no iteration and the surface gets
      // zero triangles.
      Vertexx* row = count > 0 ? suvoVertex[s] : nullptr;
      const std::vector<std::array<int, 3>> tris = findSurfaceTriangles(row, count, dropped);
      if (dropped > 0) {
        out << dropped << " triangles of surface " << s << " did not fit into its "
            << kTrianglesPerVertex * count << " places and were left out." << endl;
      }
      sizes[s] = static_cast<int>(tris.size());
      rows[s] = allocateRecords<SurfTri>(sizes[s]);
      for (int k = 0; k < sizes[s]; ++k) {
        SurfTri& t = rows[s][k];
        t.index = k;
        for (int j = 0; j < 3; ++j) t.corners[j] = &row[tris[k][j]];
        quorvel::finishSurfaceTriangle(t);
      }
      out << "Number of triangle elements in dual surface grid #" << s << " = " << sizes[s] << endl;
    }
  });
  if (!built) {
    releaseRecords(tetras);
    releaseRows(rows);
    releaseRecords(sizes);
    return;
  }
  // The previous triangles go, and with them every list entry naming them.
  resetTetraGrid();
  // Must follow the reset, which releases whatever these members hold and would otherwise free the
  // new arrays.
  tetragrid = tetras;
  tetrasize = static_cast<int>(quorvel::recordCount(tetras));
  surftrigrid = rows;
  surftrisizepart = sizes;
  lastsurftrisize = surfaces > 0 ? sizes[surfaces - 1] : 0;
  int overflow = 0;
  for (int s = 0; s < surfaces; ++s) {
    for (int k = 0; k < sizes[s]; ++k) {
      SurfTri& t = rows[s][k];
      Vertexx& v = *t.corners[0];
      // Only the first corner lists a triangle. When its slots are full the triangle still stays
      // in surftrigrid and is merely missing from the vertex's list.
      if (v.numTriangles < quorvel::kMaxVertexTriangles) {
        v.triangles[v.numTriangles++] = &t;
      } else {
        ++overflow;
      }
    }
  }
  if (overflow > 0) {
    out << overflow << " triangles did not fit into the " << quorvel::kMaxVertexTriangles
        << " slots of their first vertex and are not listed there." << endl;
  }
  tetragridPresent = true;
  markTetragridPresent();
}

// The line crosses z = 0 at parameter 2.2, at (0.222, 0.222, 0), which is inside the triangle
// because 0.222 + 0.222 < 1. The log can be compared with that; the return value is 0 whatever the
// outcome.
int VoronoiGrid::testLineTriangleIntersection() {
  const double P0[3] = {0.2, 0.2, -2.2};
  const double D[3] = {0.01, 0.01, 1};
  const double A[3] = {0, 0, 0};
  const double B[3] = {0, 1, 0};
  const double C[3] = {1, 0, 0};
  double X[3] = {0, 0, 0};
  const bool hit = LineTriangleIntersection(X, P0, D, A, B, C);
  logStream() << "LineTriangleIntersection = " << (hit ? 1 : 0);
  logStream() << "IntersectVertex : " << X[0] << "," << X[1] << "," << X[2] << endl;
  return 0;
}
