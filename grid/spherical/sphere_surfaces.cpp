// Sphere surfaces: populating a sphere with surface vertices, their cells in
// the tangent planes with the dual points and edges, the relaxation towards
// equal cells, and the two steps that tie the volume sites to the surfaces
// in every pass of the volume iteration.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/kernel/voronoi_cell_construction.h"
#include "grid/spherical/spherical_generation.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/parallel_for.h"
#include "platform/random15.h"

using quorvel::allocateRecords;
using quorvel::endl;
using quorvel::GridLimitError;
using quorvel::kMaxSurfaceNeighbors;
using quorvel::logStream;
using quorvel::parallelFor;
using quorvel::recordCount;
using quorvel::releaseRecords;
using quorvel::SiteBuckets;

namespace quorvel {
namespace sphere {
namespace {

// The candidates a surface cell is built from.
constexpr int kSurfaceCandidates = 19;
// Surface vertices per piece of work handed to one core at a time.
constexpr int kVerticesPerPiece = 32;

double dist3(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void positionOf(const Vertexx& v, double* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// Grows a table to n entries, keeping the entries it has.
template <class T>
void growTable(T*& table, std::int64_t n) {
  // Tables only grow; a smaller request leaves the larger table in place.
  if (recordCount(table) >= n) return;
  // Allocated before the old table is released, so a failed allocation leaves the old one intact.
  // In a table of rows only the pointers are copied, and the rows keep their addresses.
  T* grown = allocateRecords<T>(n);
  const std::int64_t old = recordCount(table);
  for (std::int64_t k = 0; k < old; ++k) grown[k] = table[k];
  releaseRecords(table);
  table = grown;
}

// Throws unless every table used later has an entry for surface s. NumberOfSurfaces alone is not
// enough, since the tables may have been sized for fewer surfaces. surfCenter needs three entries
// per surface.
void requireSurface(const VoronoiGrid& g, int s, const char* operation) {
  if (s < 0 || s >= g.NumberOfSurfaces || recordCount(g.suvoVertex) <= s ||
      recordCount(g.suvosizepart) <= s || recordCount(g.surfdualmesh) <= s ||
      recordCount(g.surfinterfaceArray) <= s || recordCount(g.surfRadius) <= s ||
      recordCount(g.surfCenter) < 3 * (s + 1) || recordCount(g.surfdualsizepart) <= s ||
      recordCount(g.surfinterfacesizepart) <= s) {
    throw GridLimitError(std::string(operation) + ": there is no surface " + std::to_string(s) +
                         ".");
  }
}

// (5 r / 32767 - 1) 0.02 for a fresh draw r: an offset in -0.02 .. 0.08.
double surfaceOffset() { return (5.0 * random15() / 32767.0 - 1.0) * 0.02; }

}  // namespace

void ensureSurfaceTables(VoronoiGrid& g) {
  const int ns = g.NumberOfSurfaces > 0 ? g.NumberOfSurfaces : 1;
  growTable(g.suvoVertex, ns);
  growTable(g.surfdualmesh, ns);
  growTable(g.surfinterfaceArray, ns);
  growTable(g.suvosizepart, ns);
  growTable(g.surfdualsizepart, ns);
  growTable(g.surfinterfacesizepart, ns);
  growTable(g.surfMinSpacing, ns);
  growTable(g.surfRadius, ns);
  growTable(g.surfCenter, 3 * ns);
}

// Covers the sphere with rings of vertices from the equator to the pole, each later ring mirrored
// to the other half. The rings are counted first, the rows allocated to that size, and then the
// vertices placed. Both loops must step through the same angles and use the same ringSize, or the
// placing would run past the row.
void generateSurface(VoronoiGrid& g, int s, double R, const double* c) {
  std::ostream& out = logStream();
  out << std::string(73, '-') << endl;
  out << "GenerateSurface called for SurfaceNumber = " << s << endl;
  if (s < 0 || s >= g.NumberOfSurfaces) {
    throw GridLimitError("GenerateSurface: there is no surface " + std::to_string(s) + ".");
  }
  ensureSurfaceTables(g);
  const double h = g.InitialGridSpacing;
  const double A = g.SurfaceAdjustment;
  // The negated comparisons catch NaN as well as zero and negative values; the isfinite tests
  // remove infinity.
  if (!(R > 0) || !(h > 0) || !(A > 0) || !std::isfinite(R) || !std::isfinite(h) ||
      !std::isfinite(A)) {
    throw GridLimitError(
        "GenerateSurface: radius, grid spacing and SurfaceAdjustment must be "
        "positive numbers.");
  }
  // The angle that a chord of length h spans on the sphere, divided by the adjustment: R = 1, h =
  // 0.1 and A = 1 give about 0.1, hence 16 rings from the equator upwards.
  const double dtheta = 2.0 * std::asin(h / (2.0 * R)) / A;
  // A spacing wider than the sphere leaves dtheta undefined: the equator
  // ring is then the only ring.
  if (dtheta > 0 && 1.57085 / dtheta > 1e6) {
    throw GridLimitError("GenerateSurface: too many rings for surface " + std::to_string(s) + ".");
  }

  // Vertices of a ring; the doubled rings come twice.
  auto ringSize = [&](double theta) -> long long {
    // Circumference over spacing, rounded to the nearest whole number: R = 1, h = 0.1 and A = 1
    // give 63 at the equator. A tiny ring near the pole can round to 0 and get no vertex.
    const double n = std::sin(theta) * 6.2834 * R * A / h + 0.5;
    if (!(n > 0)) return 0;
    // Capped before the conversion, as a huge double does not fit a long long. One above the limit
    // is enough to trigger the error in the counting loop.
    if (n > static_cast<double>(kMaxSurfaceVertices)) return kMaxSurfaceVertices + 1;
    return static_cast<long long>(n);
  };
  long long total = 0;
  for (double theta = 1.57085; theta > 0; theta -= dtheta) {
    const long long n = ringSize(theta);
    total += theta < 1.57085 ? 2 * n : n;
    if (total > kMaxSurfaceVertices) {
      throw GridLimitError("GenerateSurface: surface " + std::to_string(s) +
                           " would have more than " + std::to_string(kMaxSurfaceVertices) +
                           " vertices.");
    }
    // With dtheta at zero the angle would never fall, so the loop ends after the equator. The
    // placing loop has the same exit and must keep it.
    if (!(dtheta > 0)) break;
  }
  g.suvosize = static_cast<int>(total);

  // Rows of exactly this surface's size.
  Vertexx* row = allocateRecords<Vertexx>(total);
  DualMesh* dual = nullptr;
  InterfaceWIN* edges = nullptr;
  try {
    // The new rows are complete before the old ones are released, so a failed allocation leaves
    // the previous surface as it was.
    dual = allocateRecords<DualMesh>(total * kSurfaceDualPerVertex);
    edges = allocateRecords<InterfaceWIN>(total * kSurfaceEdgesPerVertex);
  } catch (...) {
    releaseRecords(row);
    releaseRecords(dual);
    throw;
  }
  releaseRecords(g.suvoVertex[s]);
  releaseRecords(g.surfdualmesh[s]);
  releaseRecords(g.surfinterfaceArray[s]);
  g.suvoVertex[s] = row;
  g.surfdualmesh[s] = dual;
  g.surfinterfaceArray[s] = edges;
  g.surfRadius[s] = R;
  for (int d = 0; d < 3; ++d) g.surfCenter[3 * s + d] = c[d];
  g.suvosizepart[s] = 0;
  g.surfdualsizepart[s] = 0;
  g.surfinterfacesizepart[s] = 0;

  int m = 0;
  // Projects the disturbed point back onto the sphere of radius R about c, so the random offsets
  // change a vertex's direction but not its distance from the centre. The point arrives relative
  // to the centre, which is added after the scaling.
  auto place = [&](double x, double y, double z) {
    Vertexx& v = row[m];
    v = Vertexx();
    v.index = m;
    v.surf2Vertex = false;
    v.subdomain = static_cast<std::int16_t>(s);
    v.surfaceVertex = true;
    const double len = std::sqrt(x * x + y * y + z * z);
    const double scale = len > 0 ? R / len : 0.0;
    v.x = x * scale + c[0];
    v.y = y * scale + c[1];
    v.z = z * scale + c[2];
    const double d[3] = {v.x - c[0], v.y - c[1], v.z - c[2]};
    const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int k = 0; k < 3; ++k) v.normal[k] = dl > 0 ? d[k] / dl : 0.0;
    v.numTriangles = 0;
    ++m;
  };
  for (double theta = 1.57085; theta > 0; theta -= dtheta) {
    const long long n = ringSize(theta);
    const bool doubled = theta < 1.57085;
    for (long long j = 0; j < n; ++j) {
      const double phi = 2.0 * 3.1417 * static_cast<double>(j) / static_cast<double>(n);
      const double rx = R * std::sin(theta) * std::cos(phi);
      const double ry = R * std::sin(theta) * std::sin(phi);
      const double rz = R * std::cos(theta);
      // Separate declarations draw the numbers in a fixed order. As arguments of one call their
      // order would be unspecified, and the same random sequence could give another surface.
      const double r1 = surfaceOffset(), r2 = surfaceOffset(), r3 = surfaceOffset();
      place(rx + r1, ry + r2, rz + r3);
      if (doubled) {
        // The mirrored vertex gets its own offsets, so the two halves are not exact mirror images.
        const double q1 = surfaceOffset(), q2 = surfaceOffset(), q3 = surfaceOffset();
        place(rx + q1, ry + q2, -rz + q3);
      }
    }
    if (!(dtheta > 0)) break;
  }

  g.suvosizepart[s] = m;
  // Measured from vertex 0 to its nearest fellow, not over all pairs. The value stays 10.0 when
  // the surface has fewer than two vertices or none lies closer than that. removeCloseVertices
  // scales its removal distance by it.
  double minSpacing = 10.0;
  double p0[3] = {0, 0, 0};
  if (m > 0) positionOf(row[0], p0);
  for (int k = 1; k < m; ++k) {
    double pk[3];
    positionOf(row[k], pk);
    const double d = dist3(p0, pk);
    if (d < minSpacing) minSpacing = d;
  }
  g.surfMinSpacing[s] = minSpacing;
  out << "Number of suvonoiVertices (incl. surface)=" << g.suvosize << endl;
  out << "Surface #" << s << " number of elements = " << m << endl;
}

namespace {

// Whether entries 0..kth of a selected and sorted list are the same whatever
// order the list had: no two of them at the same distance, and none of the
// others as near as entry kth.
bool selectionIsUnique(const std::vector<NeighborCandidate>& list, int kth) {
  // The entries up to kth are sorted, so comparing neighbours finds every tie among them.
  // Distances 0, 1, 1, 2 with kth = 2 fail at the second 1.
  for (int k = 1; k <= kth; ++k) {
    if (!(list[k - 1].distance < list[k].distance)) return false;
  }
  for (std::size_t k = static_cast<std::size_t>(kth) + 1; k < list.size(); ++k) {
    if (!(list[k].distance > list[kth].distance)) return false;
  }
  return true;
}

}  // namespace

// Finds the corners of vertex i's cell in the plane that touches the sphere at the vertex. Each
// near vertex gives a bisector plane, each pair of bisectors meets the tangent plane in a point,
// and the points closer to another candidate are dropped. Only w is written, so several cores can
// work on one surface if each has its own w.
void surfaceCellCorners(const VoronoiGrid& g, int s, int i, SurfaceCellWork& w,
                        const SiteBuckets* buckets) {
  const int n = g.suvosizepart[s];
  const double* c = g.surfCenter + 3 * s;
  const Vertexx* row = g.suvoVertex[s];
  // The list only grows, so a reused one may be longer than n; the entries past n are not read.
  if (static_cast<int>(w.list.size()) < n) w.list.resize(static_cast<std::size_t>(n));
  const Vertexx& v = row[i];
  double p[3];
  positionOf(v, p);
  // Entries 0 to kth include the vertex itself. With 100 vertices kth is 20: 21 entries, 20 of
  // them other vertices, of which the nearest 19 become planes. With 10 vertices kth is 9 and all
  // nine others are used.
  const int kth = std::min(kSurfaceCandidates + 1, n - 1);
  // The nearest vertices from the buckets around the vertex, where they are
  // the ones a selection over all vertices gives, in the same order.
  bool selected = false;
  if (buckets != nullptr && kth > 0) {
    w.near.clear();
    buckets->gather(p, v.subdomain, kth, w.near);
    const int found = static_cast<int>(w.near.size());
    // Entries up to index kth are needed, so at least kth + 1 must be found; otherwise the scan
    // over all vertices below takes over.
    if (found > kth) {
      VoronoiGrid::selectKthSmallest(w.near.data(), kth, found);
      VoronoiGrid::quicksortByKey(w.near.data(), 0, kth);
      // With equal distances the result would depend on the order in which the candidates were
      // listed. Such a list is discarded and the full scan decides, so cells come out the same
      // with or without buckets.
      selected = selectionIsUnique(w.near, kth);
      if (selected) std::copy(w.near.begin(), w.near.begin() + kth + 1, w.list.begin());
    }
  }
  if (!selected) {
    for (int k = 0; k < n; ++k) {
      double pk[3];
      positionOf(row[k], pk);
      w.list[k].index = k;
      w.list[k].distance = dist3(p, pk);
      w.list[k].flag = 0;
    }
    if (kth > 0) {
      VoronoiGrid::selectKthSmallest(w.list.data(), kth, n);
      VoronoiGrid::quicksortByKey(w.list.data(), 0, kth);
    }
  }

  // Tangent plane, then the bisector plane of each candidate.
  double t[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
  const double tl = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
  for (double& e : t) e = tl > 0 ? e / tl : 0.0;
  // The plane is the set of x with t . x = tOffset; the bisector planes below are kept in the same
  // form.
  double tOffset = t[0] * p[0] + t[1] * p[1] + t[2] * p[2];
  if (std::fabs(tOffset) < 1e-10) tOffset = 0;
  w.planes.clear();
  // The list runs from nearest to farthest, so the limit cuts off the most distant candidates.
  for (int k = 0; k <= kth && static_cast<int>(w.planes.size()) < kSurfaceCandidates; ++k) {
    const int j = w.list[k].index;
    if (j == i) continue;
    SurfaceCellWork::Plane pl;
    positionOf(row[j], pl.p);
    const double len = dist3(pl.p, p);
    // Two vertices at the same position have no bisector plane.
    if (!(len > 0)) continue;
    double mid[3];
    for (int d = 0; d < 3; ++d) {
      mid[d] = (p[d] + pl.p[d]) / 2.0;
      pl.normal[d] = (pl.p[d] - p[d]) / len;
    }
    pl.offset = pl.normal[0] * mid[0] + pl.normal[1] * mid[1] + pl.normal[2] * mid[2];
    if (std::fabs(pl.offset) < 1e-10) pl.offset = 0;
    pl.site = j;
    w.planes.push_back(pl);
  }

  // Corners: the tangent plane meets two bisector planes.
  w.points.clear();
  const int np = static_cast<int>(w.planes.size());
  for (int a = 0; a < np; ++a) {
    for (int b = a + 1; b < np; ++b) {
      const double* na = w.planes[a].normal;
      const double* nb = w.planes[b].normal;
      // The determinant of the three normals. Zero means that the planes do not meet in a single
      // point, for example when two bisectors are parallel.
      const double det = t[0] * (na[1] * nb[2] - na[2] * nb[1]) -
                         t[1] * (na[0] * nb[2] - na[2] * nb[0]) +
                         t[2] * (na[0] * nb[1] - na[1] * nb[0]);
      if (det == 0) continue;
      const double d0 = tOffset, d1 = w.planes[a].offset, d2 = w.planes[b].offset;
      PlaneTriplePoint X;
      // Cramer's rule: for each coordinate, the matching column of the normals is replaced by the
      // three offsets.
      X.x = (d0 * (na[1] * nb[2] - na[2] * nb[1]) - t[1] * (d1 * nb[2] - na[2] * d2) +
             t[2] * (d1 * nb[1] - na[1] * d2)) /
            det;
      X.y = (t[0] * (d1 * nb[2] - na[2] * d2) - d0 * (na[0] * nb[2] - na[2] * nb[0]) +
             t[2] * (na[0] * d2 - d1 * nb[0])) /
            det;
      X.z = (t[0] * (na[1] * d2 - d1 * nb[1]) - t[1] * (na[0] * d2 - d1 * nb[0]) +
             d0 * (na[0] * nb[1] - na[1] * nb[0])) /
            det;
      X.sites[0] = w.planes[a].site;
      X.sites[1] = w.planes[b].site;
      // The third plane is the tangent plane, which has no site. Readers of these points must use
      // the first two entries only.
      X.sites[2] = -1;
      w.points.push_back(X);
    }
  }
  int count = static_cast<int>(w.points.size());
  for (int x = 0; x < count;) {
    const double X[3] = {w.points[x].x, w.points[x].y, w.points[x].z};
    const double own = dist3(p, X);
    bool nearer = false;
    for (const SurfaceCellWork::Plane& pl : w.planes) {
      // A corner is equally far from the vertex and from the two sites that made it, so rounding
      // alone could make one of them look nearer. The tolerance prevents a true corner from being
      // dropped for that.
      if (dist3(pl.p, X) + 1e-10 < own) {
        nearer = true;
        break;
      }
    }
    if (nearer) {
      // The last point fills the gap and x stays, so the moved point is tested next. The order of
      // the remaining points changes, and with it the order in which storeSurfaceCell lists the
      // neighbours.
      w.points[x] = w.points[count - 1];
      --count;
    } else {
      ++x;
    }
  }
  w.points.resize(count);
}

// Writes one cell into the shared rows: neighbours, one edge record per neighbour and the corner
// records of each edge. The two counters move on with each record taken and must stay below their
// exclusive ends. Calls that share counters therefore have to run one after another.
void storeSurfaceCell(VoronoiGrid& g, int s, int i, const std::vector<PlaneTriplePoint>& points,
                      int& dualCounter, std::int64_t dualEnd, int& edgeCounter,
                      std::int64_t edgeEnd) {
  Vertexx* row = g.suvoVertex[s];
  DualMesh* dual = g.surfdualmesh[s];
  InterfaceWIN* edges = g.surfinterfaceArray[s];
  Vertexx& v = row[i];
  double p[3];
  positionOf(v, p);
  const int count = static_cast<int>(points.size());
  if (count > 0) {
    const int kept = std::min(count, quorvel::kMaxSurfCellPoints);
    if (kept < count) {
      logStream() << "The surface cell of vertex " << i << " on surface " << s << " has " << count
                  << " corner points; only the first " << kept << " are kept." << endl;
    }
    for (int k = 0; k < kept; ++k) {
      v.surfCellPoints[k][0] = points[k].x;
      v.surfCellPoints[k][1] = points[k].y;
      v.surfCellPoints[k][2] = points[k].z;
    }
    v.numSurfCellPoints = kept;
  }
  // Neighbours from the corners' generating sites.
  int numnb = 0;
  int left = 0;                       // distinct neighbours past the capacity
  std::vector<const Vertexx*> extra;  // filled only when the capacity cuts
  for (const PlaneTriplePoint& X : points) {
    for (int e = 0; e < 2; ++e) {
      Vertexx* other = &row[X.sites[e]];
      bool present = false;
      // Each neighbour usually made two corners, so it turns up again and is skipped. The
      // neighbour order is that of first appearance among the points.
      for (int k = 0; k < numnb; ++k) present = present || v.nb[k] == other;
      if (present) continue;
      if (numnb < kMaxSurfaceNeighbors) {
        v.nb[numnb++] = other;
      } else if (std::find(extra.begin(), extra.end(), other) == extra.end()) {
        // Remembered so that a surplus neighbour that made several corners is counted once in the
        // message.
        extra.push_back(other);
        ++left;
      }
    }
  }
  if (left > 0) {
    logStream() << "Surface vertex " << i << " on surface " << s << " has "
                << kMaxSurfaceNeighbors + left << " neighbours; only the first "
                << kMaxSurfaceNeighbors << " are kept." << endl;
  }
  v.numnb = numnb;
  v.cellCorners.clear();
  for (int l = 0; l < numnb; ++l) {
    double pl[3];
    positionOf(*v.nb[l], pl);
    if (edgeCounter >= edgeEnd) {
      throw GridLimitError("surfinnerVoro: surface " + std::to_string(s) +
                           " needs more dual edges than its row holds.");
    }
    InterfaceWIN& edge = edges[edgeCounter];
    edge.index = edgeCounter;
    DualMesh* corners[quorvel::kMaxFaceCorners];
    int nc = 0;
    for (const PlaneTriplePoint& X : points) {
      const double xp[3] = {X.x, X.y, X.z};
      // A corner belongs to the edge shared with this neighbour when it is equally far from both
      // vertices, within rounding. The stored sites are not consulted, so a corner made by two
      // other sites is accepted too if it lies on this bisector.
      if (std::fabs(dist3(p, xp) - dist3(pl, xp)) >= 1e-10) continue;
      if (nc >= quorvel::kMaxFaceCorners) break;
      if (dualCounter >= dualEnd) {
        throw GridLimitError("surfinnerVoro: surface " + std::to_string(s) +
                             " needs more dual points than its row holds.");
      }
      DualMesh& d = dual[dualCounter];
      d = DualMesh();
      d.index = dualCounter;
      d.x = X.x;
      d.y = X.y;
      d.z = X.z;
      d.flag = 0;
      corners[nc++] = &d;
      // A corner lying on two edges gets a record for each of them, and so appears twice in
      // cellCorners.
      v.cellCorners.append(&d);
      ++dualCounter;
    }
    edge.corners.assign(corners, nc);
    edge.count = nc;
    // An edge needs two corners to have a length.
    edge.area = 0;
    if (nc >= 2) {
      const double a[3] = {corners[0]->x, corners[0]->y, corners[0]->z};
      const double b[3] = {corners[1]->x, corners[1]->y, corners[1]->z};
      // For a surface cell the area field holds the length of the edge, taken between its first
      // two corners.
      edge.area = dist3(a, b);
    }
    v.interfaces[l] = &edge;
    ++edgeCounter;
  }
}

// Passes no buckets, so every cell searches all vertices of the surface. It suits callers such as
// surface_thread, which give each part its own work space and slice of records.
void buildSurfaceCell(VoronoiGrid& g, int s, int i, SurfaceCellWork& w, int& dualCounter,
                      std::int64_t dualEnd, int& edgeCounter, std::int64_t edgeEnd) {
  surfaceCellCorners(g, s, i, w);
  storeSurfaceCell(g, s, i, w.points, dualCounter, dualEnd, edgeCounter, edgeEnd);
}

// Each pass builds all cells of the surface and, in the first 16 passes, moves every vertex to the
// centroid of its cell. Later passes only rebuild. With 16 passes the stored cells belong to the
// positions before the last move; with 17 the final pass builds them for the positions the
// vertices keep.
void surfinnerVoro(VoronoiGrid& g, int s, int passes) {
  requireSurface(g, s, "surfinnerVoro");
  std::ostream& out = logStream();
  const int n = g.suvosizepart[s];
  const double R = g.surfRadius[s];
  const double* c = g.surfCenter + 3 * s;
  out << " -------------> IN surfinnerVoro() ...\n" << std::flush;
  out << " ------- number of surface elements (SurfaceNumber=" << s << ") : " << n
      << " Radius=" << R << endl;
  Vertexx* row = g.suvoVertex[s];
  DualMesh* dual = g.surfdualmesh[s];
  InterfaceWIN* edges = g.surfinterfaceArray[s];
  const std::int64_t dualCapacity = recordCount(dual);
  const std::int64_t edgeCapacity = recordCount(edges);
  if (n < 0 || n > recordCount(row)) {
    throw GridLimitError("surfinnerVoro: surface " + std::to_string(s) +
                         " has more vertices than its row holds.");
  }

  // Per vertex its cell's corners: they depend only on the positions at the
  // start of the pass, so they are found on all cores and stored in order.
  std::vector<std::vector<PlaneTriplePoint>> corners(static_cast<std::size_t>(n));

  for (int q = 0; q < passes; ++q) {
    // storeSurfaceCell fills only the entries it needs, while surfaceCellCentroidOnSphere looks
    // through all of them. An edge left from the previous pass would add area to the wrong cell.
    for (int i = 0; i < n; ++i) {
      Vertexx& v = row[i];
      for (int k = 0; k < kMaxSurfaceNeighbors; ++k) {
        v.nb[k] = nullptr;
        v.interfaces[k] = nullptr;
      }
      v.numnb = 0;
      v.cellCorners.clear();
    }
    // Every pass fills the same rows from the start, so their size need not grow with the number
    // of passes.
    g.surfdualcounter = 0;
    g.surfinterfacecounter = 0;

    // A bucket search of the nearest vertices, when they all share one
    // subdomain (which the search keeps to).
    bool oneSubdomain = true;
    for (int i = 1; i < n; ++i) oneSubdomain = oneSubdomain && row[i].subdomain == row[0].subdomain;
    const SiteBuckets buckets(row, oneSubdomain ? n : 0);
    // Rounds up so that the last, shorter piece is included: 70 vertices give 3 pieces, namely 0
    // to 31, 32 to 63 and 64 to 69.
    parallelFor((n + kVerticesPerPiece - 1) / kVerticesPerPiece, [&](int piece) {
      SurfaceCellWork work;
      const int end = std::min(n, (piece + 1) * kVerticesPerPiece);
      for (int i = piece * kVerticesPerPiece; i < end; ++i) {
        surfaceCellCorners(g, s, i, work, oneSubdomain ? &buckets : nullptr);
        // Each vertex belongs to one piece, so no two cores write the same entry.
        corners[i] = work.points;
      }
    });
    // Runs in vertex order on one core because both counters advance from cell to cell. The
    // records get the same numbers however the pieces were spread over the cores.
    for (int i = 0; i < n; ++i) {
      storeSurfaceCell(g, s, i, corners[i], g.surfdualcounter, dualCapacity, g.surfinterfacecounter,
                       edgeCapacity);
    }

    if (q < 16) {
      double moved = 0;
      // Vertices can be moved one by one here: the centroid depends only on the vertex itself and
      // its stored corners, not on neighbours that may already have moved.
      for (int i = 0; i < n; ++i) {
        Vertexx& v = row[i];
        if (i == 0) out << "driftfac for surface = " << 0 << endl;
        double ctr[3];
        // The volume field of a surface vertex receives the area of its cell.
        v.volume = g.surfaceCellCentroidOnSphere(g.suvoVertex, ctr, i, s);
        const double before[3] = {v.x, v.y, v.z};
        v.x = ctr[0];
        v.y = ctr[1];
        v.z = ctr[2];
        moved += dist3(before, ctr);
        // The normal follows the vertex: the grid file stores it as the
        // vertex's outward normal, which the one set before the move is not.
        const double d[3] = {v.x - c[0], v.y - c[1], v.z - c[2]};
        const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (dl > 0) {
          for (int k = 0; k < 3; ++k) v.normal[k] = d[k] / dl;
        }
        removeCornerlessFaces(v, kMaxSurfaceNeighbors);
      }
      out << "centroids have moved on average: " << (n > 0 ? moved / n : 0.0) << endl;
    }
  }
  g.surfdualsizepart[s] = g.surfdualcounter;
  g.surfinterfacesizepart[s] = g.surfinterfacecounter;
  out << "end surfinnervoro.\n" << std::flush;
}

// Whether a volume site at q lies closer to the nearest surface's local
// plane than the surface's spacing there (which removes it).
bool nearSurface(const VoronoiGrid& g, int ns, const double* q) {
  const Vertexx* e = nullptr;
  int f = -1;
  // Also an upper limit: with no surface vertex closer than this, e stays null and the site is
  // kept.
  double best = 1000.0;
  for (int s = 0; s < ns; ++s) {
    for (int k = 0; k < g.suvosizepart[s]; ++k) {
      double pk[3];
      positionOf(g.suvoVertex[s][k], pk);
      const double d = dist3(q, pk);
      if (d < best) {
        best = d;
        e = &g.suvoVertex[s][k];
        f = s;
      }
    }
  }
  bool remove = false;
  if (e != nullptr) {
    double pe[3];
    positionOf(*e, pe);
    const Vertexx* nearestNb = nullptr;
    double nbBest = 0;
    // Of the cell neighbours of e, the one nearest to q is taken; its distance from e is the local
    // spacing used below.
    for (int k = 0; k < e->numnb && k < kMaxSurfaceNeighbors; ++k) {
      if (e->nb[k] == nullptr) continue;
      double pn[3];
      positionOf(*e->nb[k], pn);
      const double d = dist3(q, pn);
      if (nearestNb == nullptr || d < nbBest) {
        nbBest = d;
        nearestNb = e->nb[k];
      }
    }
    const Vertexx* f1 = nullptr;
    const Vertexx* f2 = nullptr;
    double b1 = 1000.0, b2 = 1000.0;
    for (int k = 0; k < g.suvosizepart[f]; ++k) {
      const Vertexx* w = &g.suvoVertex[f][k];
      if (w == e) continue;
      double pw[3];
      positionOf(*w, pw);
      const double d = dist3(q, pw);
      if (d < b1) {
        // The former nearest becomes the second before it is overwritten. Distances 5, 3, 4 give
        // b1 = 5, then 3 with b2 = 5, then b2 = 4.
        b2 = b1;
        f2 = f1;
        b1 = d;
        f1 = w;
      } else if (d < b2) {
        b2 = d;
        f2 = w;
      }
    }
    if (nearestNb != nullptr && f1 != nullptr && f2 != nullptr) {
      double pg[3], p1[3], p2[3];
      positionOf(*nearestNb, pg);
      positionOf(*f1, p1);
      positionOf(*f2, p2);
      const double spacing = dist3(pe, pg);
      const double a[3] = {pe[0] - p1[0], pe[1] - p1[1], pe[2] - p1[2]};
      const double b[3] = {pe[0] - p2[0], pe[1] - p2[1], pe[2] - p2[2]};
      double nrm[3];
      VoronoiGrid::crossProduct(a, b, nrm);
      const double len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
      // The normal of the plane through e and the two next nearest vertices. If the three lie on
      // one line there is no plane, and the site is kept.
      if (len > 0) {
        const double off =
            ((q[0] - pe[0]) * nrm[0] + (q[1] - pe[1]) * nrm[1] + (q[2] - pe[2]) * nrm[2]) / len;
        // A site 0.03 from the plane where the vertices stand 0.1 apart is removed; at 0.1 or more
        // it is kept. The side of the plane does not matter.
        remove = std::fabs(off) < spacing;
      }
    }
  }
  return remove;
}

void removeVerticesNearSurface(VoronoiGrid& g) {
  int deleted = 0;
  const int ns =
      g.suvoVertex == nullptr || g.suvosizepart == nullptr
          ? 0
          : static_cast<int>(std::min<std::int64_t>(g.NumberOfSurfaces, recordCount(g.suvoVertex)));
  // Whether a site goes depends on its position alone, which a removal
  // carries along with the site it moves; so every site is decided first, on
  // all cores, and the removals follow in order.
  std::vector<std::uint8_t> remove(static_cast<std::size_t>(std::max(g.vorosize, 0)), 0);
  parallelFor((g.vorosize + kVerticesPerPiece - 1) / kVerticesPerPiece, [&](int piece) {
    const int end = std::min(g.vorosize, (piece + 1) * kVerticesPerPiece);
    for (int v = piece * kVerticesPerPiece; v < end; ++v) {
      const Vertexx& site = g.voroVertex[v];
      // Surface-layer sites are never marked here, however close they are to a surface.
      if (site.surfaceVertex) continue;
      double q[3];
      positionOf(site, q);
      // One byte per site, so that cores deciding neighbouring sites write separate memory; the
      // packed bits of a vector of bool would be shared.
      remove[v] = nearSurface(g, ns, q) ? 1 : 0;
    }
  });
  for (int v = 0; v < g.vorosize;) {
    Vertexx& site = g.voroVertex[v];
    if (!remove[v]) {
      ++v;
      continue;
    }
    const Vertexx& last = g.voroVertex[g.vorosize - 1];
    // Position, flags, level and subdomain move into the gap. The index is left out on purpose,
    // since it must go on matching the slot.
    site.x = last.x;
    site.y = last.y;
    site.z = last.z;
    site.surfaceVertex = last.surfaceVertex;
    site.surf2Vertex = last.surf2Vertex;
    site.refinementLevel = last.refinementLevel;
    site.subdomain = last.subdomain;
    // The decision travels with the site and is read next, as v does not advance. With marks 0 1 0
    // 1, site 3 moves into slot 1 and is found marked, then site 2 moves there and stays: two
    // sites are left.
    remove[v] = remove[g.vorosize - 1];
    --g.vorosize;
    ++deleted;
  }
  logStream() << "finished removal, numberofdeletedvertices=" << deleted << endl;
}

// Gives each surface vertex two volume sites, one just inside and one just outside the sphere, and
// links the three. The links are addresses in the site array, so they hold only as long as the
// sites keep their slots.
void addSubSurfaceVolumeElements(VoronoiGrid& g) {
  std::ostream& out = logStream();
  out << std::string(57, '-') << endl;
  out << "-----> addSubSurfaceVolumeElements :\n" << std::flush;
  out << "NumberOfSurfaces=" << g.NumberOfSurfaces << endl;
  out << "vorosize before adding == vorosizeNOsubsurface=" << g.vorosize << endl;
  // About 0.0011, as a fraction of the distance from the centre: on a sphere of radius 1 the
  // partners lie about 0.0011 below and above the surface.
  const double delta = 0.05 * 0.1 / std::pow(100.0, 0.33);
  const std::int64_t capacity = std::min(recordCount(g.voroVertex), recordCount(g.oldvoroVertex));
  for (int s = 0; s < g.NumberOfSurfaces; ++s) {
    requireSurface(g, s, "addSubSurfaceVolumeElements");
    const int n = g.suvosizepart[s];
    // Both passes are checked at once before anything is written for this surface. Partners of
    // earlier surfaces are already in place when this throws.
    if (g.vorosize + 2LL * n > capacity) {
      throw GridLimitError("The site arrays cannot hold the partner sites of surface " +
                           std::to_string(s) + ".");
    }
    const double* c = g.surfCenter + 3 * s;
    for (int pass = 0; pass < 2; ++pass) {
      const bool outer = pass == 1;
      const double sign = outer ? 1.0 : -1.0;
      for (int k = 0; k < n; ++k) {
        Vertexx& e = g.suvoVertex[s][k];
        // vorosize stays fixed during a pass and grows by n after it. From 100 sites and 10
        // vertices, the inner partners get 100 to 109 and the outer ones 110 to 119.
        const int at = g.vorosize + k;
        Vertexx& site = g.voroVertex[at];
        site = Vertexx();
        site.index = at;
        site.surfaceVertex = true;
        // Set only on the outer partners of the last surface, which the partner step below treats
        // differently.
        site.surf2Vertex = outer && s == g.NumberOfSurfaces - 1;
        site.x = e.x + sign * delta * (e.x - c[0]);
        site.y = e.y + sign * delta * (e.y - c[1]);
        site.z = e.z + sign * delta * (e.z - c[2]);
        // The field has two uses: on a volume site it leads to the surface vertex, and on a
        // surface vertex it leads to the inner site, with outerLink for the outer one.
        site.surfaceLink = &e;
        if (outer) {
          e.outerLink = &site;
        } else {
          e.surfaceLink = &site;
        }
        // Surface s separates subdomain s inside from s + 1 outside. The outer partners of surface
        // 0 and the inner partners of surface 1 therefore share subdomain 1.
        site.subdomain = static_cast<std::int16_t>(outer ? s + 1 : s);
      }
      g.vorosize += n;
    }
  }
  // Needs both passes finished, because an inner site reaches its partner through the vertex's
  // outerLink, which is set in the second pass.
  for (int i = 0; i < g.vorosize; ++i) {
    Vertexx& site = g.voroVertex[i];
    if (!site.surfaceVertex || site.surfaceLink == nullptr) continue;
    // Sites outside the outermost surface pair with their inner partner, so
    // that no surface-layer site is left without a partner.
    site.partnerLink =
        site.surf2Vertex ? site.surfaceLink->surfaceLink : site.surfaceLink->outerLink;
  }
  out << "added subsurfacevolumeelements\n" << std::flush;
}

}  // namespace sphere
}  // namespace quorvel

// ------------------------------------------------------------ the methods

void VoronoiGrid::GenerateSurface(int s, double R, const double* c) {
  quorvel::runGridStep("GenerateSurface",
                       [&] { quorvel::sphere::generateSurface(*this, s, R, c); });
}

void VoronoiGrid::surfinnerVoro(int s, int passes) {
  quorvel::runGridStep("surfinnerVoro", [&] { quorvel::sphere::surfinnerVoro(*this, s, passes); });
}

// Splits the cell into triangles from the vertex to each edge, takes the area-weighted mean of
// their centroids and pushes it along the ray from the centre onto the sphere. Returns the summed
// triangle area. The vertex's own position is the result when there is no usable direction or
// radius.
double VoronoiGrid::surfaceCellCentroidOnSphere(Vertexx** rows, double* out, int i, int s) {
  const Vertexx& v = rows[s][i];
  const double p[3] = {v.x, v.y, v.z};
  double area = 0;
  double weighted[3] = {0, 0, 0};
  for (int k = 0; k < kMaxSurfaceNeighbors; ++k) {
    const InterfaceWIN* edge = v.interfaces[k];
    // An edge needs both corners to close a triangle.
    if (edge == nullptr || edge->count < 2 || edge->corners[0] == nullptr ||
        edge->corners[1] == nullptr)
      continue;
    const DualMesh* c0 = edge->corners[0];
    const DualMesh* c1 = edge->corners[1];
    const double a[3] = {c0->x - p[0], c0->y - p[1], c0->z - p[2]};
    const double b[3] = {c1->x - p[0], c1->y - p[1], c1->z - p[2]};
    double cross[3];
    crossProduct(a, b, cross);
    // Half the length of the cross product is the triangle's area: sides of 0.1 at a right angle
    // give 0.005.
    const double t =
        std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]) / 2.0;
    area += t;
    weighted[0] += t * (c0->x + p[0] + c1->x) / 3.0;
    weighted[1] += t * (c0->y + p[1] + c1->y) / 3.0;
    weighted[2] += t * (c0->z + p[2] + c1->z) / 3.0;
  }
  // The starting value serves a cell without area, where the division is skipped.
  double x[3] = {p[0], p[1], p[2]};
  if (area > 0) {
    for (int d = 0; d < 3; ++d) x[d] = weighted[d] / area;
  }
  const double R = surfRadius != nullptr ? surfRadius[s] : 0.0;
  const double* c = surfCenter != nullptr ? surfCenter + 3 * s : nullptr;
  const double zero[3] = {0, 0, 0};
  if (c == nullptr) c = zero;
  const double d[3] = {x[0] - c[0], x[1] - c[1], x[2] - c[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (len > 0 && R > 0) {
    // The cell lies in the tangent plane, outside the sphere except at the vertex, so its centroid
    // has to be drawn back. With centre 0 and R = 1, (0.1, 0, 1) has length 1.005 and becomes
    // about (0.0995, 0, 0.995).
    for (int k = 0; k < 3; ++k) out[k] = c[k] + R * d[k] / len;
  } else {
    for (int k = 0; k < 3; ++k) out[k] = p[k];
  }
  return area;
}

void VoronoiGrid::removeVerticesNearSurface() {
  quorvel::runGridStep("removeVerticesNearSurface",
                       [&] { quorvel::sphere::removeVerticesNearSurface(*this); });
}

void VoronoiGrid::addSubSurfaceVolumeElements() {
  quorvel::runGridStep("addSubSurfaceVolumeElements",
                       [&] { quorvel::sphere::addSubSurfaceVolumeElements(*this); });
}
