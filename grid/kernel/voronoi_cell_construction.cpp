#include "grid/kernel/voronoi_cell_construction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "grid/kernel/generation_support.h"
#include "grid/voronoi_grid.h"
#include "platform/point_distance.h"

namespace quorvel {
namespace {

// Candidates tested together with the forming of each point; most points
// are dropped by one of the nearest few.
constexpr int kScreened = 4;
// Codes of a formed run beside a drop pass below kScreened.
constexpr std::uint8_t kPassLater = 0xFE;  // none of the first kScreened drops it
constexpr std::uint8_t kNoPoint = 0xFF;    // two of the planes are parallel

// One run of triples (a, b, c) as the lanes see it: planes and candidates
// (x of every plane, then y, then z, `stride` apart), the pair's normals,
// their cross product and offsets, and the run arrays it fills.
struct TripleRun {
  const double *nx, *ny, *nz, *qx, *qy, *qz, *offsets;
  const double* p;
  double na[3], nb[3], ab[3];
  double da, db, tol, far2;
  int screened;
  double *x, *y, *z, *reach;
  std::uint8_t* code;
};

constexpr int kLanes = 4;
typedef double Lanes __attribute__((vector_size(8 * kLanes)));
typedef long long LaneMask __attribute__((vector_size(8 * kLanes)));

inline __attribute__((always_inline)) void load(Lanes& out, const double* v) {
  std::memcpy(&out, v, sizeof out);
}

// The run's points for c = first .. m - 1, kLanes values of c at a time (the
// plane arrays are padded for the last group). Every lane does the scalar
// construction's operations in its order. Per c the code: the drop pass
// when one of the first `screened` candidates (or the far limit) decides it,
// kPassLater when a later candidate must, kNoPoint for parallel planes.
inline __attribute__((always_inline)) void formLanes(const TripleRun& r, int c, int m) {
  const Lanes zero = {0, 0, 0, 0};
  for (; c < m; c += kLanes) {
    Lanes nc0, nc1, nc2, dc;
    load(nc0, r.nx + c);
    load(nc1, r.ny + c);
    load(nc2, r.nz + c);
    load(dc, r.offsets + c);
    const Lanes det = nc0 * r.ab[0] + nc1 * r.ab[1] + nc2 * r.ab[2];
    const Lanes bc0 = r.nb[1] * nc2 - r.nb[2] * nc1;
    const Lanes bc1 = r.nb[2] * nc0 - r.nb[0] * nc2;
    const Lanes bc2 = r.nb[0] * nc1 - r.nb[1] * nc0;
    const Lanes ca0 = nc1 * r.na[2] - nc2 * r.na[1];
    const Lanes ca1 = nc2 * r.na[0] - nc0 * r.na[2];
    const Lanes ca2 = nc0 * r.na[1] - nc1 * r.na[0];
    const Lanes inv = 1.0 / det;
    const Lanes x = (r.da * bc0 + r.db * ca0 + dc * r.ab[0]) * inv;
    const Lanes y = (r.da * bc1 + r.db * ca1 + dc * r.ab[1]) * inv;
    const Lanes z = (r.da * bc2 + r.db * ca2 + dc * r.ab[2]) * inv;
    const Lanes dx = x - r.p[0], dy = y - r.p[1], dz = z - r.p[2];
    const Lanes own2 = dx * dx + dy * dy + dz * dz;
    Lanes own;
    for (int l = 0; l < kLanes; ++l) own[l] = __builtin_sqrt(own2[l]);
    const Lanes reach = own - r.tol;
    const Lanes reach2 = reach * reach;
    const LaneMask positive = reach > zero;
    const LaneMask far = x * x + y * y + z * z > r.far2;
    LaneMask nearer = {0, 0, 0, 0};
    for (int k = 0; k < r.screened; ++k) {
      const Lanes ex = x - r.qx[k], ey = y - r.qy[k], ez = z - r.qz[k];
      const LaneMask hit = positive & (ex * ex + ey * ey + ez * ez < reach2);
      nearer |= (hit & 1) << k;
    }
    std::memcpy(r.x + c, &x, sizeof x);
    std::memcpy(r.y + c, &y, sizeof y);
    std::memcpy(r.z + c, &z, sizeof z);
    std::memcpy(r.reach + c, &reach, sizeof reach);
    for (int l = 0; l < kLanes; ++l) {
      std::uint8_t code = kPassLater;
      if (det[l] == 0) {
        code = kNoPoint;
      } else if (far[l]) {
        code = 0;
      } else if (nearer[l] != 0) {
        code =
            static_cast<std::uint8_t>(__builtin_ctzll(static_cast<unsigned long long>(nearer[l])));
      }
      r.code[c + l] = code;
    }
  }
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same lanes in one register each where the processor has them.
__attribute__((target("avx2"))) void formLanesAvx2(const TripleRun& r, int c, int m) {
  formLanes(r, c, m);
}
#endif

void formLanesPlain(const TripleRun& r, int c, int m) { formLanes(r, c, m); }

void formWideLanes(const TripleRun& r, int c, int m) {
#if defined(__GNUC__) && defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    formLanesAvx2(r, c, m);
    return;
  }
#endif
  formLanesPlain(r, c, m);
}

// A point whose first site index lies below this was given from outside and
// names no neighbour.
constexpr int kLowestNeighbourIndex = -1;

bool namesNeighbours(const PlaneTriplePoint& X) { return X.sites[0] >= kLowestNeighbourIndex; }

const double* extraNeighbourPosition(const CellExtras& extras, int site) {
  for (const CellCandidate& c : extras.neighbours) {
    if (c.index == site) return c.p;
  }
  return nullptr;
}

// Whether the face already holds a corner at exactly X's place.
bool takenAlready(const BuiltCell& cell, const BuiltFace& face, const PlaneTriplePoint& X) {
  for (int j = face.first; j < face.first + face.count; ++j) {
    const double* c = cell.corners[j].p;
    if (c[0] == X.x && c[1] == X.y && c[2] == X.z) return true;
  }
  return false;
}

const CellExtras kNoExtras;

}  // namespace

CellCandidate cellCandidateOf(const Vertexx* sites, int index) {
  const Vertexx& w = sites[index];
  CellCandidate c;
  c.index = index;
  c.p[0] = w.x;
  c.p[1] = w.y;
  c.p[2] = w.z;
  c.surfaceVertex = w.surfaceVertex ? 1 : 0;
  c.surf2Vertex = w.surf2Vertex ? 1 : 0;
  return c;
}

VoronoiCellBuilder::VoronoiCellBuilder(const CellBuildSettings& settings) : settings_(settings) {}

void VoronoiCellBuilder::build(const double* p, const CellCandidate* candidates, int n,
                               BuiltCell& cell) {
  build(p, candidates, n, kNoExtras, cell);
}

void VoronoiCellBuilder::build(const double* p, const CellCandidate* candidates, int n,
                               const CellExtras& extras, BuiltCell& cell) {
  cell.pointCount = 0;
  cell.droppedCorners = 0;
  cell.surfacePlanePoints = 0;
  cell.neighboursLeftOut = 0;
  cell.faces.clear();
  cell.corners.clear();
  planes_.clear();
  planeSite_.clear();
  offsets_.clear();
  candidateOf_.clear();
  planePoint_.clear();
  points_.clear();

  // Bisector plane of the site and each candidate: normal . x = offset.
  for (int k = 0; k < n; ++k) {
    const CellCandidate& c = candidates[k];
    const double len = pointDistance(c.p, p);
    if (!(len > 0)) continue;  // a site at the same place has no bisector
    BisectorPlane plane;
    for (int d = 0; d < 3; ++d) {
      plane.midpoint[d] = (p[d] + c.p[d]) / 2.0;
      plane.normal[d] = (c.p[d] - p[d]) / len;
    }
    plane.nbSurfaceVertex = c.surfaceVertex;
    plane.nbSurf2Vertex = c.surf2Vertex;
    double offset = plane.normal[0] * plane.midpoint[0] + plane.normal[1] * plane.midpoint[1] +
                    plane.normal[2] * plane.midpoint[2];
    if (std::fabs(offset) < settings_.planeOffsetZero) offset = 0;
    planes_.push_back(plane);
    planeSite_.push_back(c.index);
    offsets_.push_back(offset);
    candidateOf_.push_back(&c);
  }

  cell.surfacePlanePoints = formAndFilterTriples(p);
  appendExtraPoints(extras);
  cell.pointCount = static_cast<int>(points_.size());

  // Neighbours: the sites whose planes make the corners, in the order met.
  const int m = static_cast<int>(planes_.size());
  neighbours_.clear();
  for (const PlaneTriplePoint& X : points_) {
    if (!namesNeighbours(X)) continue;
    for (int s : X.sites) {
      if (std::find(neighbours_.begin(), neighbours_.end(), s) == neighbours_.end()) {
        neighbours_.push_back(s);
      }
    }
  }
  appendExtraNeighbours(extras, cell);

  // One face per neighbour: the corners as far from it as from the site.
  for (int s : neighbours_) {
    const double* q = nullptr;
    for (int k = 0; k < m; ++k) {
      if (planeSite_[k] == s) {
        q = candidateOf_[k]->p;
        break;
      }
    }
    if (q == nullptr) q = extraNeighbourPosition(extras, s);
    BuiltFace face;
    face.neighbour = s;
    face.first = static_cast<int>(cell.corners.size());
    for (const PlaneTriplePoint& X : points_) {
      if (std::fabs(pointDistance(X, p) - pointDistance(X, q)) < settings_.equidistance) {
        if (settings_.distinctFaceCorners && takenAlready(cell, face, X)) continue;
        if (face.count >= kMaxFaceCorners) {
          ++cell.droppedCorners;
          continue;
        }
        BuiltCorner corner;
        corner.p[0] = X.x;
        corner.p[1] = X.y;
        corner.p[2] = X.z;
        corner.surfacePlane = X.surfacePlane;
        cell.corners.push_back(corner);
        ++face.count;
      }
    }
    cell.faces.push_back(face);
  }
}

void VoronoiCellBuilder::appendExtraPoints(const CellExtras& extras) {
  points_.insert(points_.end(), extras.points.begin(), extras.points.end());
}

void VoronoiCellBuilder::appendExtraNeighbours(const CellExtras& extras, BuiltCell& cell) {
  for (const CellCandidate& c : extras.neighbours) {
    if (std::find(neighbours_.begin(), neighbours_.end(), c.index) != neighbours_.end()) continue;
    if (static_cast<int>(neighbours_.size()) >= kMaxNeighbors) {
      ++cell.neighboursLeftOut;
      continue;
    }
    neighbours_.push_back(c.index);
  }
}

// Every triple of planes meets in one point unless two are parallel. The
// points go into a list in triple order, and the filter runs candidate by
// candidate over that list: a point no candidate is nearer to stays, a
// dropped point takes the last point's place, which is examined next. The
// list's final order depends on when each point is dropped, not on where it
// lies, so each point is tested against the candidates in order until one
// drops it, and the candidate-by-candidate pass is then replayed on that pass
// number alone, with no geometry. The arithmetic of every point and every
// test is the construction's own, operation for operation.
int VoronoiCellBuilder::formAndFilterTriples(const double* p) {
  const int m = static_cast<int>(planes_.size());
  keptOrdinal_.clear();
  kept_.clear();
  // Plane arrays with room for the last group of lanes.
  stride_ = m + kLanes;
  planeNormal_.assign(3 * static_cast<std::size_t>(stride_), 0.0);
  planePoint_.assign(3 * static_cast<std::size_t>(stride_), 0.0);
  planeOffset_.assign(static_cast<std::size_t>(stride_), 0.0);
  for (int k = 0; k < m; ++k) {
    for (int d = 0; d < 3; ++d) {
      planeNormal_[d * stride_ + k] = planes_[k].normal[d];
      planePoint_[d * stride_ + k] = candidateOf_[k]->p[d];
    }
    planeOffset_[k] = offsets_[k];
  }
  for (auto* run : {&runX_, &runY_, &runZ_, &runReach_}) run->resize(stride_);
  runCode_.resize(stride_);
  const std::size_t maxPoints =
      settings_.maxPoints > 0 ? static_cast<std::size_t>(settings_.maxPoints) : 0;
  const int screened = std::min(kScreened, m);
  const long long triples = static_cast<long long>(m) * (m - 1) * (m - 2) / 6;
  dropPass_.resize(static_cast<std::size_t>(std::min<long long>(triples, maxPoints)));
  int* passOut = dropPass_.data();
  std::size_t formed = 0;
  int surfacePlanePoints = 0;
  bool full = false;
  for (int a = 0; a < m && !full; ++a) {
    for (int b = a + 1; b < m && !full; ++b) {
      formRun(a, b, p);
      for (int c = b + 1; c < m; ++c) {
        if (formed >= maxPoints) {
          full = true;
          break;
        }
        const std::uint8_t code = runCode_[c];
        if (code == kNoPoint) continue;
        // Three surface-layer planes bound no cell next to the surface: such a
        // triple counts as a parallel one.
        if (settings_.skipSurfaceVertexTriples && planes_[a].nbSurfaceVertex &&
            planes_[b].nbSurfaceVertex && planes_[c].nbSurfaceVertex) {
          continue;
        }
        const std::uint8_t surfacePlane =
            (planes_[a].nbSurf2Vertex || planes_[b].nbSurf2Vertex || planes_[c].nbSurf2Vertex) ? 1
                                                                                               : 0;
        surfacePlanePoints += surfacePlane;
        int pass = code;
        if (code == kPassLater) {
          pass = dropPassFrom(runX_[c], runY_[c], runZ_[c], runReach_[c], screened);
        }
        if (pass == m) {
          PlaneTriplePoint X;
          X.x = runX_[c];
          X.y = runY_[c];
          X.z = runZ_[c];
          X.sites[0] = planeSite_[a];
          X.sites[1] = planeSite_[b];
          X.sites[2] = planeSite_[c];
          X.surfacePlane = surfacePlane;
          keptOrdinal_.push_back(static_cast<int>(formed));
          kept_.push_back(X);
        }
        passOut[formed++] = pass;
      }
    }
  }
  dropPass_.resize(formed);
  replayFilter();
  return surfacePlanePoints;
}

// The candidate-by-candidate pass on the list, by drop pass alone. A pass
// that drops d of the count points leaves count - d; the points it keeps
// below that stay where they are, and its holes there, in ascending order,
// take the kept points above it, last first: the same moves as replacing each
// dropped point by the last one. The list holds each point's drop pass as a
// byte beside it, so a pass finds its holes eight places at a time.
void VoronoiCellBuilder::replayFilter() {
  const int m = static_cast<int>(planes_.size());
  const int total = static_cast<int>(dropPass_.size());
  const int* pass = dropPass_.data();
  // Points per drop pass, counted in four interleaved tables.
  dropCount_.assign(4 * (static_cast<std::size_t>(m) + 1), 0);
  for (int o = 0; o < total; ++o) ++dropCount_[4 * pass[o] + (o & 3)];
  listed_.resize(static_cast<std::size_t>(total));
  for (int o = 0; o < total; ++o) listed_[o] = o;
  int count = total;
  auto dropsOf = [&](int k) {
    const int* c = &dropCount_[4 * static_cast<std::size_t>(k)];
    return c[0] + c[1] + c[2] + c[3];
  };
  const int survivors = dropsOf(m);
  if (m > 254) {
    // Drop passes past a byte: the pass itself, point by point.
    for (int k = 0; k < m && count > survivors; ++k) {
      for (int x = 0; x < count;) {
        if (pass[listed_[x]] == k) {
          listed_[x] = listed_[--count];
        } else {
          ++x;
        }
      }
    }
  } else {
    passAt_.resize(static_cast<std::size_t>(total) + 8);
    for (int o = 0; o < total; ++o) passAt_[o] = static_cast<std::uint8_t>(pass[o]);
    std::uint8_t* at = passAt_.data();
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
    for (int k = 0; k < m && count > survivors; ++k) {
      const int dropped = dropsOf(k);
      if (dropped == 0) continue;  // a pass that drops nothing moves nothing
      const int left = count - dropped;
      const std::uint64_t mine = 0x0101010101010101ULL * static_cast<std::uint64_t>(k);
      int from = count - 1;
      for (int w = 0; w < left; w += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, at + w, 8);
        const std::uint64_t x = word ^ mine;
        // The high bit of every byte of x that is zero, and of no other.
        std::uint64_t holes = ~(((x & kLow7) + kLow7) | x | kLow7);
        for (; holes != 0; holes &= holes - 1) {
          const int hole = w + (__builtin_ctzll(holes) >> 3);
          if (hole >= left) break;
          while (at[from] == k) --from;
          at[hole] = at[from];
          listed_[hole] = listed_[from];
          --from;
        }
      }
      count = left;
    }
  }
  points_.resize(static_cast<std::size_t>(count));
  for (int x = 0; x < count; ++x) {
    const auto it = std::lower_bound(keptOrdinal_.begin(), keptOrdinal_.end(), listed_[x]);
    points_[x] = kept_[static_cast<std::size_t>(it - keptOrdinal_.begin())];
  }
}

// Cramer's rule, written with the cross products of the normals:
// X = (da (nb x nc) + db (nc x na) + dc (na x nb)) / (na . (nb x nc)), and the
// filter's test, |q - X| < |p - X| - tolerance on squared distances. Two
// values of c at a time where the processor has two-double vectors; every
// lane does the same operations in the same order as the scalar code.
void VoronoiCellBuilder::formRun(int a, int b, const double* p) {
  const int m = static_cast<int>(planes_.size());
  TripleRun run;
  run.nx = planeNormal_.data();
  run.ny = run.nx + stride_;
  run.nz = run.ny + stride_;
  run.qx = planePoint_.data();
  run.qy = run.qx + stride_;
  run.qz = run.qy + stride_;
  run.offsets = planeOffset_.data();
  run.p = p;
  for (int d = 0; d < 3; ++d) {
    run.na[d] = planes_[a].normal[d];
    run.nb[d] = planes_[b].normal[d];
  }
  run.ab[0] = run.na[1] * run.nb[2] - run.na[2] * run.nb[1];
  run.ab[1] = run.na[2] * run.nb[0] - run.na[0] * run.nb[2];
  run.ab[2] = run.na[0] * run.nb[1] - run.na[1] * run.nb[0];
  run.da = offsets_[a];
  run.db = offsets_[b];
  run.tol = settings_.filterTolerance;
  run.far2 = settings_.farLimit * settings_.farLimit;
  run.screened = std::min(kScreened, m);
  run.x = runX_.data();
  run.y = runY_.data();
  run.z = runZ_.data();
  run.reach = runReach_.data();
  run.code = runCode_.data();
  formWideLanes(run, b + 1, m);
}

int VoronoiCellBuilder::dropPassFrom(double x, double y, double z, double reach, int first) const {
  const int m = static_cast<int>(planes_.size());
  if (!(reach > 0)) return m;
  const double reach2 = reach * reach;
  const double* qx = planePoint_.data();
  const double* qy = qx + stride_;
  const double* qz = qy + stride_;
  for (int k = first; k < m; ++k) {
    const double ex = x - qx[k], ey = y - qy[k], ez = z - qz[k];
    if (ex * ex + ey * ey + ez * ez < reach2) return k;
  }
  return m;
}

// ------------------------------------------------------------ SiteBuckets

SiteBuckets::SiteBuckets(const Vertexx* sites, int n) : sites_(sites), n_(n > 0 ? n : 0) {
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (int i = 0; i < n_; ++i) {
    const double v[3] = {sites[i].x, sites[i].y, sites[i].z};
    for (int c = 0; c < 3; ++c) {
      if (i == 0 || v[c] < lo[c]) lo[c] = v[c];
      if (i == 0 || v[c] > hi[c]) hi[c] = v[c];
    }
  }
  double volume = 1;
  double longest = 0;
  for (int c = 0; c < 3; ++c) {
    const double e = hi[c] - lo[c];
    longest = std::max(longest, e);
    volume *= e > 0 ? e : 1e-9;
    origin_[c] = lo[c];
  }
  // About four sites per bucket, and not more than 128 buckets along an axis.
  size_ = n_ > 0 ? std::cbrt(volume * 4.0 / n_) : 1.0;
  if (!(size_ > 0) || !std::isfinite(size_)) size_ = longest > 0 ? longest : 1.0;
  if (longest / size_ > 128) size_ = longest / 128;
  std::int64_t total = 1;
  for (int c = 0; c < 3; ++c) {
    dims_[c] = static_cast<int>((hi[c] - lo[c]) / size_) + 1;
    total *= dims_[c];
  }
  start_.assign(static_cast<std::size_t>(total) + 1, 0);
  std::vector<int> bucket(static_cast<std::size_t>(n_));
  for (int i = 0; i < n_; ++i) {
    const int bx = bucketOf(0, sites[i].x), by = bucketOf(1, sites[i].y),
              bz = bucketOf(2, sites[i].z);
    bucket[i] = (bz * dims_[1] + by) * dims_[0] + bx;
    ++start_[bucket[i] + 1];
  }
  for (std::size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
  order_.assign(static_cast<std::size_t>(n_), 0);
  std::vector<int> fill(start_.begin(), start_.end() - 1);
  for (int i = 0; i < n_; ++i) order_[fill[bucket[i]]++] = i;
}

int SiteBuckets::bucketOf(int c, double v) const {
  const double t = (v - origin_[c]) / size_;
  if (!(t > 0)) return 0;
  if (t >= dims_[c] - 1) return dims_[c] - 1;
  return static_cast<int>(t);
}

void SiteBuckets::gather(const double* p, int subdomain, int k,
                         std::vector<NeighborCandidate>& list) const {
  const int b[3] = {bucketOf(0, p[0]), bucketOf(1, p[1]), bucketOf(2, p[2])};
  const int maxL = std::max(dims_[0], std::max(dims_[1], dims_[2]));
  const std::size_t begin = list.size();
  std::vector<double> scratch;
  for (int L = 0; L <= maxL; ++L) {
    const int z0 = std::max(0, b[2] - L), z1 = std::min(dims_[2] - 1, b[2] + L);
    const int y0 = std::max(0, b[1] - L), y1 = std::min(dims_[1] - 1, b[1] + L);
    const int x0 = std::max(0, b[0] - L), x1 = std::min(dims_[0] - 1, b[0] + L);
    for (int z = z0; z <= z1; ++z) {
      for (int y = y0; y <= y1; ++y) {
        const bool inner = std::abs(z - b[2]) < L && std::abs(y - b[1]) < L;
        for (int x = x0; x <= x1; ++x) {
          // Only the shell at Chebyshev distance L is new.
          if (inner && std::abs(x - b[0]) < L) {
            x = std::min(x1, b[0] + L - 1);
            continue;
          }
          const int bucket = (z * dims_[1] + y) * dims_[0] + x;
          for (int e = start_[bucket]; e < start_[bucket + 1]; ++e) {
            const int s = order_[e];
            if (sites_[s].subdomain != subdomain) continue;
            const double q[3] = {sites_[s].x, sites_[s].y, sites_[s].z};
            NeighborCandidate c;
            c.index = s;
            c.distance = pointDistance(p, q);
            list.push_back(c);
          }
        }
      }
    }
    const std::size_t found = list.size() - begin;
    if (found >= static_cast<std::size_t>(k) + 1) {
      // Sites not yet seen lie farther than L buckets away.
      scratch.resize(found);
      for (std::size_t j = 0; j < found; ++j) scratch[j] = list[begin + j].distance;
      std::nth_element(scratch.begin(), scratch.begin() + k, scratch.end());
      if (scratch[static_cast<std::size_t>(k)] <= L * size_) return;
    }
  }
}

// ------------------------------------------------------------ candidates

void selectCellCandidates(const Vertexx* sites, int i, std::vector<NeighborCandidate>& list,
                          const std::vector<int>& extra, std::vector<CellCandidate>& used) {
  // The selection stops at entry 50: the site itself and 50 more.
  constexpr int kSelectedEntry = kCellCandidates + 1;
  const int n = static_cast<int>(list.size());
  const int last = std::min(kSelectedEntry, n - 1);
  if (n > 0) {
    VoronoiGrid::selectKthSmallest(list.data(), kSelectedEntry, n);
    VoronoiGrid::quicksortByKey(list.data(), 0, last);
  }
  used.clear();
  for (int k = 0; k <= last && static_cast<int>(used.size()) < kCellCandidates; ++k) {
    if (list[k].index != i) used.push_back(cellCandidateOf(sites, list[k].index));
  }
  for (int k : extra) {
    bool present = false;
    for (const CellCandidate& c : used) present = present || c.index == k;
    if (!present) used.push_back(cellCandidateOf(sites, k));
  }
}

// ------------------------------------------------------------ storing cells

void storeBuiltCell(Vertexx* sites, int i, const BuiltCell& cell, DualMesh* dualmesh, int& dualsize,
                    int dualCapacity, InterfaceWIN* faces, int& interfacesize, int faceCapacity) {
  storeBuiltCell(sites, i, cell.faces.data(), static_cast<int>(cell.faces.size()),
                 cell.corners.data(), static_cast<int>(cell.corners.size()), dualmesh, dualsize,
                 dualCapacity, faces, interfacesize, faceCapacity);
}

void storeBuiltCell(Vertexx* sites, int i, const BuiltFace* builtFaces, int nfaces,
                    const BuiltCorner* corners, int ncorners, DualMesh* dualmesh, int& dualsize,
                    int dualCapacity, InterfaceWIN* faces, int& interfacesize, int faceCapacity) {
  Vertexx& site = sites[i];
  if (nfaces > kMaxNeighbors) {
    throw GridLimitError("The cell of site " + std::to_string(i) + " has more than " +
                         std::to_string(kMaxNeighbors) + " neighbours.");
  }
  if (interfacesize + nfaces > faceCapacity || dualsize + ncorners > dualCapacity) {
    throw GridLimitError("The cells need more faces or corners than the grid holds.");
  }
  DualMesh* faceCorners[kMaxFaceCorners];
  for (int f = 0; f < nfaces; ++f) {
    const BuiltFace& built = builtFaces[f];
    for (int j = 0; j < built.count; ++j) {
      const BuiltCorner& c = corners[built.first + j];
      DualMesh& d = dualmesh[dualsize];
      d = DualMesh();
      d.index = dualsize;
      d.x = c.p[0];
      d.y = c.p[1];
      d.z = c.p[2];
      d.flag = 0;
      d.surfacePlane = c.surfacePlane;
      faceCorners[j] = &d;
      ++dualsize;
    }
    InterfaceWIN& face = faces[interfacesize];
    face.index = interfacesize;
    face.corners.assign(faceCorners, built.count);
    face.count = built.count;
    face.area = 0;
    ++interfacesize;
    site.nb[f] = &sites[built.neighbour];
    site.interfaces[f] = &face;
  }
  site.numnb = nfaces;
}

void removeNeighbourAt(Vertexx& site, int k) {
  if (k < 0 || k >= site.numnb || k >= kMaxNeighbors) return;
  for (int j = k; j + 1 < site.numnb && j + 1 < kMaxNeighbors; ++j) {
    site.nb[j] = site.nb[j + 1];
    site.interfaces[j] = site.interfaces[j + 1];
  }
  site.nb[site.numnb - 1] = nullptr;
  site.interfaces[site.numnb - 1] = nullptr;
  --site.numnb;
}

void removeCornerlessFaces(Vertexx& site, int limit) {
  if (site.numnb > limit) site.numnb = limit;
  for (int k = 0; k < site.numnb;) {
    const InterfaceWIN* face = site.interfaces[k];
    if (face == nullptr || face->count < 1 || face->corners[0] == nullptr) {
      removeNeighbourAt(site, k);
    } else {
      ++k;
    }
  }
}

}  // namespace quorvel
