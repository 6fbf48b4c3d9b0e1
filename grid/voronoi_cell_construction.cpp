/*
 * Builds the Voronoi cell of one site from its candidates, finds candidates through a bucket grid,
 * and writes finished cells into the grid's flat arrays. For a cell, build turns candidates into
 * bisector planes, formAndFilterTriples intersects them three at a time through formRun and keeps
 * the points that no candidate is nearer to, and build then groups those points into one face per
 * neighbour. The builder's member buffers carry the data between these steps and are reused from
 * cell to cell, so a builder serves one cell at a time. storeBuiltCell comes last, and the removal
 * functions work on what it stored.
 */
#include "grid/voronoi_cell_construction.h"

#include <algorithm>
#include <cmath>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "grid/generation_support.h"

namespace quorvel {
namespace {

// Candidates tested together with the forming of each point; most points
// are dropped by one of the nearest few.
constexpr int kScreened = 4;

double distance(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double distanceTo(const PlaneTriplePoint& X, const double* b) {
  const double dx = X.x - b[0], dy = X.y - b[1], dz = X.z - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Copies the position and flags, so the builder needs no access to the site array. The index is
// not checked and must be valid.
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

// The candidates must stay in place until this returns, because candidateOf_ points at them. Their
// order matters: it sets the order of the points, and through that the order of neighbours and
// faces.
void VoronoiCellBuilder::build(const double* p, const CellCandidate* candidates, int n,
                               BuiltCell& cell) {
  cell.pointCount = 0;
  cell.droppedCorners = 0;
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
    const double len = distance(c.p, p);
    // This also removes the site itself when it is in its own list, and the negated test catches a
    // NaN distance.
    if (!(len > 0)) continue;  // a site at the same place has no bisector
    BisectorPlane plane;
    // For a site at the origin and a candidate at (2, 0, 0), the midpoint is (1, 0, 0), the normal
    // (1, 0, 0) and the offset 1.
    for (int d = 0; d < 3; ++d) {
      plane.midpoint[d] = (p[d] + c.p[d]) / 2.0;
      plane.normal[d] = (c.p[d] - p[d]) / len;
    }
    plane.nbSurfaceVertex = c.surfaceVertex;
    plane.nbSurf2Vertex = c.surf2Vertex;
    double offset = plane.normal[0] * plane.midpoint[0] + plane.normal[1] * plane.midpoint[1] +
                    plane.normal[2] * plane.midpoint[2];
    if (std::fabs(offset) < settings_.planeOffsetZero) offset = 0;
    // These four lists share one index. After a skipped candidate it no longer matches the
    // candidate's number, so later code goes through planeSite_ and candidateOf_.
    planes_.push_back(plane);
    planeSite_.push_back(c.index);
    offsets_.push_back(offset);
    candidateOf_.push_back(&c);
  }
  const std::size_t planeCount = candidateOf_.size();
  // Coordinates lie in three blocks, first the x values, then y, then z, so formRun can load two
  // neighbouring candidates at once. With 5 planes, the y of plane 2 is at 5 + 2 = 7.
  planePoint_.resize(3 * planeCount);
  for (std::size_t k = 0; k < planeCount; ++k) {
    for (std::size_t d = 0; d < 3; ++d) planePoint_[d * planeCount + k] = candidateOf_[k]->p[d];
  }

  formAndFilterTriples(p);
  cell.pointCount = static_cast<int>(points_.size());

  // Neighbours: the sites whose planes make the corners, in the order met.
  const int m = static_cast<int>(planes_.size());
  // A candidate becomes a neighbour only if its plane takes part in a surviving point; a plane cut
  // off by nearer ones yields no face.
  neighbours_.clear();
  for (const PlaneTriplePoint& X : points_) {
    for (int s : X.sites) {
      if (std::find(neighbours_.begin(), neighbours_.end(), s) == neighbours_.end()) {
        neighbours_.push_back(s);
      }
    }
  }

  // One face per neighbour: the corners as far from it as from the site.
  for (int s : neighbours_) {
    // The search succeeds for each neighbour, since the numbers in X.sites were copied from
    // planeSite_.
    const double* q = nullptr;
    for (int k = 0; k < m; ++k) {
      if (planeSite_[k] == s) {
        q = candidateOf_[k]->p;
        break;
      }
    }
    BuiltFace face;
    face.neighbour = s;
    // A face's corners are appended in one go, so first and count describe an unbroken stretch of
    // cell.corners. A point on three faces is stored three times.
    face.first = static_cast<int>(cell.corners.size());
    for (const PlaneTriplePoint& X : points_) {
      // The test goes by distance and not by the three sites named in the point: where four planes
      // meet in one place, a point formed by three of them also belongs to the fourth one's face.
      if (std::fabs(distanceTo(X, p) - distanceTo(X, q)) < settings_.equidistance) {
        // storeBuiltCell collects a face's corners in an array of this fixed size, so the limit
        // must hold before a face gets there.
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

// Every triple of planes meets in one point unless two are parallel. The
// points go into a list in triple order, and the filter runs candidate by
// candidate over that list: a point no candidate is nearer to stays, a
// dropped point takes the last point's place, which is examined next. The
// list's final order depends on when each point is dropped, not on where it
// lies, so each point is tested against the candidates in order until one
// drops it, and the candidate-by-candidate pass is then replayed on that pass
// number alone, with no geometry. The arithmetic of every point and every
// test is the construction's own, operation for operation.
void VoronoiCellBuilder::formAndFilterTriples(const double* p) {
  const int m = static_cast<int>(planes_.size());
  // keptOrdinal_ and kept_ grow in step. Ordinals are added in rising order, which the binary
  // search at the end depends on.
  dropPass_.clear();
  keptOrdinal_.clear();
  kept_.clear();
  planeNormal_.resize(3 * static_cast<std::size_t>(m));
  for (int k = 0; k < m; ++k) {
    for (int d = 0; d < 3; ++d) planeNormal_[d * m + k] = planes_[k].normal[d];
  }
  for (auto* run : {&runDet_, &runX_, &runY_, &runZ_, &runReach_}) {
    run->resize(static_cast<std::size_t>(m) + 1);
  }
  runFar_.resize(static_cast<std::size_t>(m) + 1);
  runNearer_.resize(static_cast<std::size_t>(m) + 1);
  // A limit of zero or below becomes 0, and then no point is formed.
  const std::size_t maxPoints =
      settings_.maxPoints > 0 ? static_cast<std::size_t>(settings_.maxPoints) : 0;
  const int screened = std::min(kScreened, m);
  // Room for every triple up to the limit, so the points are written in place.
  const long long triples = static_cast<long long>(m) * (m - 1) * (m - 2) / 6;
  dropPass_.resize(static_cast<std::size_t>(std::min<long long>(triples, maxPoints)));
  int* passOut = dropPass_.data();
  std::size_t formed = 0;
  bool full = false;
  for (int a = 0; a < m && !full; ++a) {
    for (int b = a + 1; b < m && !full; ++b) {
      formRun(a, b, p);
      for (int c = b + 1; c < m; ++c) {
        // The limit counts points formed, not points kept. Once it is reached, the flag ends the
        // outer loops too and the remaining triples are ignored.
        if (formed >= maxPoints) {
          full = true;
          break;
        }
        // A zero determinant means the three normals lie in one plane and there is no single
        // meeting point. The values formRun got by dividing by it are discarded here, and the
        // triple takes no ordinal.
        if (runDet_[c] == 0) continue;
        const unsigned nearer = runNearer_[c];
        int pass = 0;
        // A point beyond the far limit leaves in the first pass, whatever the screening found.
        if (runFar_[c]) {
          pass = 0;
        } else if (nearer != 0) {
          // The lowest set bit is the first candidate that drops the point: bits 1010 give pass 1.
          // The builtin is undefined for 0, which the branch condition excludes.
          pass = __builtin_ctz(nearer);
        } else {
          // The first few candidates were tested in formRun without a hit, so the search goes on
          // behind them.
          pass = dropPassFrom(runX_[c], runY_[c], runZ_[c], runReach_[c], screened);
        }
        // Pass m stands for no drop at all, and only such points need their coordinates kept.
        if (pass == m) {
          PlaneTriplePoint X;
          X.x = runX_[c];
          X.y = runY_[c];
          X.z = runZ_[c];
          X.sites[0] = planeSite_[a];
          X.sites[1] = planeSite_[b];
          X.sites[2] = planeSite_[c];
          X.surfacePlane =
              (planes_[a].nbSurf2Vertex || planes_[b].nbSurf2Vertex || planes_[c].nbSurf2Vertex)
                  ? 1
                  : 0;
          keptOrdinal_.push_back(static_cast<int>(formed));
          kept_.push_back(X);
        }
        passOut[formed++] = pass;
      }
    }
  }
  dropPass_.resize(formed);

  // The candidate-by-candidate pass on the list, by drop pass alone. A pass
  // that drops d of the count points leaves count - d; the points it keeps
  // below that stay where they are, and its holes there, in ascending order,
  // take the kept points above it, last first: the same moves as replacing
  // each dropped point by the last one.
  const int total = static_cast<int>(dropPass_.size());
  // Entry m counts the survivors, so the rest of the total is what the passes have to remove.
  dropCount_.assign(static_cast<std::size_t>(m) + 1, 0);
  for (int o = 0; o < total; ++o) ++dropCount_[dropPass_[o]];
  listed_.resize(static_cast<std::size_t>(total));
  for (int o = 0; o < total; ++o) listed_[o] = o;
  int count = total;
  int toDrop = total - dropCount_[m];
  if (m <= 255) {
    passAt_.resize(static_cast<std::size_t>(total));
    // Pass numbers run from 0 to m, so with m up to 255 they fit a byte and the scans below read
    // less memory.
    for (int o = 0; o < total; ++o) passAt_[o] = static_cast<std::uint8_t>(dropPass_[o]);
    holes_.resize(static_cast<std::size_t>(total) + 1);
    std::uint8_t* at = passAt_.data();
    int* holes = holes_.data();
    // Take six points with passes 1 0 2 0 2 0. Pass 0 drops three, so left is 3; the only hole
    // below is slot 1, and the only kept point above is in slot 4. Slot 1 takes it, and the list
    // becomes 0, 4, 2, just as single replacements would leave it.
    for (int k = 0; k < m && toDrop > 0; ++k) {
      if (dropCount_[k] == 0) continue;  // a pass that drops nothing moves nothing
      toDrop -= dropCount_[k];
      const std::uint8_t pass = static_cast<std::uint8_t>(k);
      const int left = count - dropCount_[k];
      int h = 0;
      for (int x = 0; x < left; ++x) {
        // The slot is written on each turn but h advances only on a hit, which avoids a branch.
        // The unused last write is why holes_ has one element more than there are points.
        holes[h] = x;
        h += at[x] == pass;
      }
      // The kept points above, last first, behind the holes.
      int* kept = holes + h;
      int t = 0;
      for (int y = count - 1; y >= left; --y) {
        kept[t] = y;
        t += at[y] != pass;
      }
      // The pass numbers move along with the ordinals, because later passes read them by slot.
      // There are as many holes below left as kept points above it, so h serves both lists.
      for (int j = 0; j < h; ++j) {
        at[holes[j]] = at[kept[j]];
        listed_[holes[j]] = listed_[kept[j]];
      }
      count = left;
    }
  } else {
    // With more than 255 planes a pass number no longer fits a byte, so the replacement is done
    // point by point. x stays put after a replacement, since the point moved in has to be examined
    // too.
    for (int k = 0; k < m && toDrop > 0; ++k) {
      if (dropCount_[k] == 0) continue;
      toDrop -= dropCount_[k];
      for (int x = 0; x < count;) {
        if (dropPass_[listed_[x]] == k) {
          listed_[x] = listed_[count - 1];
          --count;
        } else {
          ++x;
        }
      }
    }
  }
  points_.resize(static_cast<std::size_t>(count));
  for (int x = 0; x < count; ++x) {
    const int ordinal = listed_[x];
    // Ordinals still listed belong to points with pass m, so each is present in keptOrdinal_ and
    // the search finds it exactly.
    const auto at = std::lower_bound(keptOrdinal_.begin(), keptOrdinal_.end(), ordinal);
    points_[x] = kept_[static_cast<std::size_t>(at - keptOrdinal_.begin())];
  }
}

// Cramer's rule, written with the cross products of the normals:
// X = (da (nb x nc) + db (nc x na) + dc (na x nb)) / (na . (nb x nc)), and the
// filter's test, |q - X| < |p - X| - tolerance on squared distances. Two
// values of c at a time where the processor has two-double vectors; every
// lane does the same operations in the same order as the scalar code.
void VoronoiCellBuilder::formRun(int a, int b, const double* p) {
  // Fills the run arrays for c from b + 1 to m - 1 only. Lower entries keep values of earlier runs
  // and must not be read.
  const int m = static_cast<int>(planes_.size());
  const double* nx = planeNormal_.data();
  const double* ny = nx + m;
  const double* nz = ny + m;
  const double* qx = planePoint_.data();
  const double* qy = qx + m;
  const double* qz = qy + m;
  const double na[3] = {nx[a], ny[a], nz[a]};
  const double nb[3] = {nx[b], ny[b], nz[b]};
  const double ab[3] = {na[1] * nb[2] - na[2] * nb[1], na[2] * nb[0] - na[0] * nb[2],
                        na[0] * nb[1] - na[1] * nb[0]};
  const double da = offsets_[a], db = offsets_[b];
  const double tol = settings_.filterTolerance;
  const double far2 = settings_.farLimit * settings_.farLimit;
  // Must be the same number formAndFilterTriples passes to dropPassFrom, or some candidates would
  // go untested.
  const int screened = std::min(kScreened, m);
  int c = b + 1;
#if defined(__SSE2__)
  const __m128d vna0 = _mm_set1_pd(na[0]), vna1 = _mm_set1_pd(na[1]), vna2 = _mm_set1_pd(na[2]);
  const __m128d vnb0 = _mm_set1_pd(nb[0]), vnb1 = _mm_set1_pd(nb[1]), vnb2 = _mm_set1_pd(nb[2]);
  const __m128d vab0 = _mm_set1_pd(ab[0]), vab1 = _mm_set1_pd(ab[1]), vab2 = _mm_set1_pd(ab[2]);
  const __m128d vda = _mm_set1_pd(da), vdb = _mm_set1_pd(db);
  const __m128d vp0 = _mm_set1_pd(p[0]), vp1 = _mm_set1_pd(p[1]), vp2 = _mm_set1_pd(p[2]);
  const __m128d vtol = _mm_set1_pd(tol), vfar2 = _mm_set1_pd(far2), one = _mm_set1_pd(1.0);
  const __m128d zero = _mm_setzero_pd();
  // With m = 8 and b = 2 this handles 3 and 4, then 5 and 6, and leaves 7 to the scalar loop. A
  // run can start at an odd index, hence the unaligned loads.
  for (; c + 1 < m; c += 2) {
    const __m128d nc0 = _mm_loadu_pd(nx + c), nc1 = _mm_loadu_pd(ny + c),
                  nc2 = _mm_loadu_pd(nz + c), dc = _mm_loadu_pd(offsets_.data() + c);
    const __m128d det =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(nc0, vab0), _mm_mul_pd(nc1, vab1)), _mm_mul_pd(nc2, vab2));
    const __m128d bc0 = _mm_sub_pd(_mm_mul_pd(vnb1, nc2), _mm_mul_pd(vnb2, nc1));
    const __m128d bc1 = _mm_sub_pd(_mm_mul_pd(vnb2, nc0), _mm_mul_pd(vnb0, nc2));
    const __m128d bc2 = _mm_sub_pd(_mm_mul_pd(vnb0, nc1), _mm_mul_pd(vnb1, nc0));
    const __m128d ca0 = _mm_sub_pd(_mm_mul_pd(nc1, vna2), _mm_mul_pd(nc2, vna1));
    const __m128d ca1 = _mm_sub_pd(_mm_mul_pd(nc2, vna0), _mm_mul_pd(nc0, vna2));
    const __m128d ca2 = _mm_sub_pd(_mm_mul_pd(nc0, vna1), _mm_mul_pd(nc1, vna0));
    const __m128d inv = _mm_div_pd(one, det);
    const __m128d x = _mm_mul_pd(
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(vda, bc0), _mm_mul_pd(vdb, ca0)), _mm_mul_pd(dc, vab0)),
        inv);
    const __m128d y = _mm_mul_pd(
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(vda, bc1), _mm_mul_pd(vdb, ca1)), _mm_mul_pd(dc, vab1)),
        inv);
    const __m128d z = _mm_mul_pd(
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(vda, bc2), _mm_mul_pd(vdb, ca2)), _mm_mul_pd(dc, vab2)),
        inv);
    const __m128d dx = _mm_sub_pd(x, vp0), dy = _mm_sub_pd(y, vp1), dz = _mm_sub_pd(z, vp2);
    const __m128d own = _mm_sqrt_pd(
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz)));
    const __m128d reach = _mm_sub_pd(own, vtol);
    const __m128d reach2 = _mm_mul_pd(reach, reach);
    // Squaring loses the sign: a reach of -0.1 would become 0.01 and could drop a point lying
    // almost on the site. Only a positive reach may drop anything.
    const __m128d positive = _mm_cmpgt_pd(reach, zero);
    // Measured from the coordinate origin, not from the site.
    const int far = _mm_movemask_pd(_mm_cmpgt_pd(
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z)), vfar2));
    unsigned nearer0 = 0, nearer1 = 0;
    for (int k = 0; k < screened; ++k) {
      const __m128d ex = _mm_sub_pd(x, _mm_set1_pd(qx[k]));
      const __m128d ey = _mm_sub_pd(y, _mm_set1_pd(qy[k]));
      const __m128d ez = _mm_sub_pd(z, _mm_set1_pd(qz[k]));
      const __m128d d2 =
          _mm_add_pd(_mm_add_pd(_mm_mul_pd(ex, ex), _mm_mul_pd(ey, ey)), _mm_mul_pd(ez, ez));
      const int bits = _mm_movemask_pd(_mm_and_pd(positive, _mm_cmplt_pd(d2, reach2)));
      // Bit k of a lane's mask stands for candidate k. The masks are stored in bytes, so kScreened
      // may not exceed 8.
      nearer0 |= static_cast<unsigned>(bits & 1) << k;
      nearer1 |= static_cast<unsigned>(bits >> 1 & 1) << k;
    }
    _mm_storeu_pd(runDet_.data() + c, det);
    _mm_storeu_pd(runX_.data() + c, x);
    _mm_storeu_pd(runY_.data() + c, y);
    _mm_storeu_pd(runZ_.data() + c, z);
    _mm_storeu_pd(runReach_.data() + c, reach);
    runFar_[c] = static_cast<std::uint8_t>(far & 1);
    runFar_[c + 1] = static_cast<std::uint8_t>(far >> 1 & 1);
    runNearer_[c] = static_cast<std::uint8_t>(nearer0);
    runNearer_[c + 1] = static_cast<std::uint8_t>(nearer1);
  }
#endif
  // Takes the last c of an odd run, or the whole run without SSE2. Which loop handles a triple
  // depends only on its place in the run, so a change to the arithmetic must be made in both.
  for (; c < m; ++c) {
    const double nc[3] = {nx[c], ny[c], nz[c]};
    const double det = nc[0] * ab[0] + nc[1] * ab[1] + nc[2] * ab[2];
    const double bc[3] = {nb[1] * nc[2] - nb[2] * nc[1], nb[2] * nc[0] - nb[0] * nc[2],
                          nb[0] * nc[1] - nb[1] * nc[0]};
    const double ca[3] = {nc[1] * na[2] - nc[2] * na[1], nc[2] * na[0] - nc[0] * na[2],
                          nc[0] * na[1] - nc[1] * na[0]};
    const double dc = offsets_[c];
    const double inv = 1.0 / det;
    const double x = (da * bc[0] + db * ca[0] + dc * ab[0]) * inv;
    const double y = (da * bc[1] + db * ca[1] + dc * ab[1]) * inv;
    const double z = (da * bc[2] + db * ca[2] + dc * ab[2]) * inv;
    const double dx = x - p[0], dy = y - p[1], dz = z - p[2];
    const double reach = std::sqrt(dx * dx + dy * dy + dz * dz) - tol;
    unsigned nearer = 0;
    for (int k = 0; k < screened; ++k) {
      const double ex = x - qx[k], ey = y - qy[k], ez = z - qz[k];
      if (reach > 0 && ex * ex + ey * ey + ez * ez < reach * reach) nearer |= 1u << k;
    }
    runDet_[c] = det;
    runX_[c] = x;
    runY_[c] = y;
    runZ_[c] = z;
    runReach_[c] = reach;
    runFar_[c] = x * x + y * y + z * z > far2 ? 1 : 0;
    runNearer_[c] = static_cast<std::uint8_t>(nearer);
  }
}

// Returns the first candidate from first on that is nearer to the point than reach, or m if there
// is none. A reach that is zero, negative or NaN drops nothing, and a candidate exactly at reach
// does not count as nearer.
int VoronoiCellBuilder::dropPassFrom(double x, double y, double z, double reach, int first) const {
  const int m = static_cast<int>(planes_.size());
  if (!(reach > 0)) return m;
  const double reach2 = reach * reach;
  const double* qx = planePoint_.data();
  const double* qy = qx + m;
  const double* qz = qy + m;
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
  // A thin set has next to no volume: four sites on a line of length 1 would get buckets of size
  // 1e-6, a million of them in a row.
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
    // Counts are kept one place up, so the running sum below turns them into starting places.
    // Counts of 2, 0 and 3 become 0, 2, 2, 5, and bucket b owns order_ from start_[b] up to
    // start_[b + 1].
    ++start_[bucket[i] + 1];
  }
  for (std::size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
  order_.assign(static_cast<std::size_t>(n_), 0);
  // A copy serves as the write position, since start_ itself is still needed by gather. Within a
  // bucket the sites stay in rising index order.
  std::vector<int> fill(start_.begin(), start_.end() - 1);
  for (int i = 0; i < n_; ++i) order_[fill[bucket[i]]++] = i;
}

int SiteBuckets::bucketOf(int c, double v) const {
  const double t = (v - origin_[c]) / size_;
  // Positions outside the grid go to the border bucket, and NaN to the first. Comparing before the
  // cast matters, because converting a double that does not fit an int is undefined.
  if (!(t > 0)) return 0;
  if (t >= dims_[c] - 1) return dims_[c] - 1;
  return static_cast<int>(t);
}

// Appends to the list, unsorted, at least the k + 1 nearest sites of the subdomain, or the whole
// subdomain if it has fewer. If p is a site of that subdomain, it is among them at distance 0,
// which is why one more than k is asked for.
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
            // Jumps over the inner part already visited. With the centre at 5 and L = 2, x goes
            // from 3 to 4, is set to 6 here and continues at 7.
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
            c.distance = distance(p, q);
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
      // Works on a copy of the distances, so the list keeps its order. With buckets of size 0.1
      // and L = 2, the search ends once the distance at position k is at most 0.2.
      std::nth_element(scratch.begin(), scratch.begin() + k, scratch.end());
      if (scratch[static_cast<std::size_t>(k)] <= L * size_) return;
    }
  }
}

// ------------------------------------------------------------ storing cells

void storeBuiltCell(Vertexx* sites, int i, const BuiltCell& cell, DualMesh* dualmesh, int& dualsize,
                    int dualCapacity, InterfaceWIN* faces, int& interfacesize, int faceCapacity) {
  storeBuiltCell(sites, i, cell.faces.data(), static_cast<int>(cell.faces.size()),
                 cell.corners.data(), static_cast<int>(cell.corners.size()), dualmesh, dualsize,
                 dualCapacity, faces, interfacesize, faceCapacity);
}

// Appends the cell at the ends of both arrays and advances their counters. Corners are not shared:
// each face gets its own records. Neighbour slots from nfaces on keep their old content, so the
// site should be cleared beforehand.
void storeBuiltCell(Vertexx* sites, int i, const BuiltFace* builtFaces, int nfaces,
                    const BuiltCorner* corners, int ncorners, DualMesh* dualmesh, int& dualsize,
                    int dualCapacity, InterfaceWIN* faces, int& interfacesize, int faceCapacity) {
  Vertexx& site = sites[i];
  if (nfaces > kMaxNeighbors) {
    throw GridLimitError("The cell of site " + std::to_string(i) + " has more than " +
                         std::to_string(kMaxNeighbors) + " neighbours.");
  }
  // Both limits are tested before the first write, so an error leaves the site, the arrays and the
  // counters unchanged.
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
    // Slot f of nb and slot f of interfaces describe the same face; the removal functions below
    // keep that pairing.
    site.nb[f] = &sites[built.neighbour];
    site.interfaces[f] = &face;
  }
  site.numnb = nfaces;
}

// Closes the gap by shifting, so the order of the rest is kept. Only this site's lists change: the
// face record remains in its array, and the neighbour still lists this site. An index out of range
// does nothing.
void removeNeighbourAt(Vertexx& site, int k) {
  if (k < 0 || k >= site.numnb || k >= kMaxNeighbors) return;
  for (int j = k; j + 1 < site.numnb && j + 1 < kMaxNeighbors; ++j) {
    site.nb[j] = site.nb[j + 1];
    site.interfaces[j] = site.interfaces[j + 1];
  }
  // After the shift the last slot still holds a second copy of its predecessor, or the removed
  // entry itself if that was the last.
  site.nb[site.numnb - 1] = nullptr;
  site.interfaces[site.numnb - 1] = nullptr;
  --site.numnb;
}

// Cuts the list to limit first, so faces beyond it are not examined.
void removeCornerlessFaces(Vertexx& site, int limit) {
  if (site.numnb > limit) site.numnb = limit;
  for (int k = 0; k < site.numnb;) {
    const InterfaceWIN* face = site.interfaces[k];
    if (face == nullptr || face->count < 1 || face->corners[0] == nullptr) {
      // k stays where it is, because the next face has just moved into this slot; advancing would
      // skip it when two faces in a row have no corners.
      removeNeighbourAt(site, k);
    } else {
      ++k;
    }
  }
}

}  // namespace quorvel
