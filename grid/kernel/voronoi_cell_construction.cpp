#include "grid/kernel/voronoi_cell_construction.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "grid/kernel/generation_support.h"
#include "grid/voronoi_grid.h"

namespace quorvel {
namespace {

double distance(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double distanceTo(const PlaneTriplePoint& X, const double* b) {
  const double dx = X.x - b[0], dy = X.y - b[1], dz = X.z - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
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
  points_.clear();

  // Bisector plane of the site and each candidate: normal . x = offset.
  std::vector<double> offsets;
  std::vector<const CellCandidate*> planeCandidate;
  for (int k = 0; k < n; ++k) {
    const CellCandidate& c = candidates[k];
    const double len = distance(c.p, p);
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
    offsets.push_back(offset);
    planeCandidate.push_back(&c);
  }

  // Every triple of planes meets in one point unless two are parallel.
  // Cramer's rule, written with the cross products of the normals:
  // X = (da (nb x nc) + db (nc x na) + dc (na x nb)) / (na . (nb x nc)).
  const int m = static_cast<int>(planes_.size());
  ownDistance_.clear();
  auto cross = [](const double* u, const double* v, double* w) {
    w[0] = u[1] * v[2] - u[2] * v[1];
    w[1] = u[2] * v[0] - u[0] * v[2];
    w[2] = u[0] * v[1] - u[1] * v[0];
  };
  bool full = false;
  for (int a = 0; a < m && !full; ++a) {
    const double* na = planes_[a].normal;
    for (int b = a + 1; b < m && !full; ++b) {
      const double* nb = planes_[b].normal;
      double ab[3];
      cross(na, nb, ab);
      for (int c = b + 1; c < m; ++c) {
        if (static_cast<int>(points_.size()) >= settings_.maxPoints) {
          full = true;
          break;
        }
        if (settings_.skipSurfaceVertexTriples && planes_[a].nbSurfaceVertex &&
            planes_[b].nbSurfaceVertex && planes_[c].nbSurfaceVertex) {
          continue;
        }
        const double* nc = planes_[c].normal;
        const double det = nc[0] * ab[0] + nc[1] * ab[1] + nc[2] * ab[2];
        if (det == 0) continue;
        double bc[3], ca[3];
        cross(nb, nc, bc);
        cross(nc, na, ca);
        const double da = offsets[a], db = offsets[b], dc = offsets[c];
        const double inv = 1.0 / det;
        PlaneTriplePoint X;
        X.x = (da * bc[0] + db * ca[0] + dc * ab[0]) * inv;
        X.y = (da * bc[1] + db * ca[1] + dc * ab[1]) * inv;
        X.z = (da * bc[2] + db * ca[2] + dc * ab[2]) * inv;
        X.sites[0] = planeSite_[a];
        X.sites[1] = planeSite_[b];
        X.sites[2] = planeSite_[c];
        X.surfacePlane =
            (planes_[a].nbSurf2Vertex || planes_[b].nbSurf2Vertex || planes_[c].nbSurf2Vertex) ? 1
                                                                                               : 0;
        cell.surfacePlanePoints += X.surfacePlane;
        points_.push_back(X);
        ownDistance_.push_back(distanceTo(X, p));
      }
    }
  }

  // Keep the points that no candidate is nearer to than the site. A dropped
  // point takes the last point's place, which is examined next. Squared
  // distances decide: a point is dropped when |q - X| < |p - X| - tolerance.
  int count = static_cast<int>(points_.size());
  const double far2 = settings_.farLimit * settings_.farLimit;
  for (int k = 0; k < m; ++k) {
    const double* q = planeCandidate[k]->p;
    for (int x = 0; x < count;) {
      const PlaneTriplePoint& X = points_[x];
      const double reach = ownDistance_[x] - settings_.filterTolerance;
      const double dx = X.x - q[0], dy = X.y - q[1], dz = X.z - q[2];
      const bool nearer = reach > 0 && dx * dx + dy * dy + dz * dz < reach * reach;
      if (nearer || X.x * X.x + X.y * X.y + X.z * X.z > far2) {
        points_[x] = points_[count - 1];
        ownDistance_[x] = ownDistance_[count - 1];
        --count;
      } else {
        ++x;
      }
    }
  }
  points_.resize(count);
  appendExtraPoints(extras);
  cell.pointCount = static_cast<int>(points_.size());

  // Neighbours: the sites whose planes make the corners, in the order met.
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
        q = planeCandidate[k]->p;
        break;
      }
    }
    if (q == nullptr) q = extraNeighbourPosition(extras, s);
    BuiltFace face;
    face.neighbour = s;
    face.first = static_cast<int>(cell.corners.size());
    for (const PlaneTriplePoint& X : points_) {
      if (std::fabs(distanceTo(X, p) - distanceTo(X, q)) < settings_.equidistance) {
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
