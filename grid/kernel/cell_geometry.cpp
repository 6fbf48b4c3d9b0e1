// Cell routines of the grid: a cell's corner collection, its volume,
// centroid and face areas, and the two face-corner orderings.
#include <cmath>
#include <vector>

#include "grid/voronoi_grid.h"
#include "platform/log.h"

using quorvel::endl;
using quorvel::kMaxFaceCorners;
using quorvel::kMaxNeighbors;
using quorvel::logStream;

namespace {

void sub(const double* a, const double* b, double* out) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

double length(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void positionOf(const DualMesh* p, double* out) {
  out[0] = p->x;
  out[1] = p->y;
  out[2] = p->z;
}

// The first `count` corners of a face when all of them are set; an empty
// result for a face whose corner entries do not hold its count.
int faceCorners(const InterfaceWIN* face, DualMesh** out) {
  const int n = face->count;
  if (n < 0 || n > kMaxFaceCorners || n > face->corners.size()) return 0;
  for (int j = 0; j < n; ++j) {
    out[j] = face->corners[j];
    if (out[j] == nullptr) return 0;
  }
  return n;
}

// The mean of the first n corners (n > 0).
void cornerMean(DualMesh* const* corners, int n, double* mean) {
  mean[0] = mean[1] = mean[2] = 0;
  for (int j = 0; j < n; ++j) {
    mean[0] += corners[j]->x;
    mean[1] += corners[j]->y;
    mean[2] += corners[j]->z;
  }
  mean[0] /= n;
  mean[1] /= n;
  mean[2] /= n;
}

}  // namespace

int VoronoiGrid::collectCellCorners(Vertexx* sites, int i) {
  Vertexx& site = sites[i];
  int added = 0;
  for (int f = 0; f < kMaxNeighbors; ++f) {
    const InterfaceWIN* face = site.interfaces[f];
    if (face == nullptr) break;
    const int n = face->count < kMaxFaceCorners ? face->count : kMaxFaceCorners;
    for (int j = 0; j < n; ++j) {
      DualMesh* corner = face->corners[j];
      if (corner == nullptr) continue;
      const int before = site.cellCorners.size();
      if (!site.cellCorners.insertUnique(corner)) {
        logStream() << "Cell of site " << i << " has more than " << quorvel::kMaxCellCorners
                    << " corners; the others are left out." << endl;
        return added;
      }
      if (site.cellCorners.size() > before) ++added;
    }
  }
  return added;
}

// Fan decomposition: each face is split into triangles around its mean F,
// each triangle joined to the cell's corner mean C into a tetrahedron. Exact
// for a convex cell whose faces have their corners in boundary order.
double VoronoiGrid::computeVoroCellCtr(Vertexx* sites, int i, double* out) {
  Vertexx& site = sites[i];
  collectCellCorners(sites, i);
  const int n = site.cellCorners.size();
  double C[3] = {0, 0, 0};
  for (int k = 0; k < n; ++k) {
    C[0] += site.cellCorners[k]->x;
    C[1] += site.cellCorners[k]->y;
    C[2] += site.cellCorners[k]->z;
  }
  if (n < 4) {
    out[0] = site.x;
    out[1] = site.y;
    out[2] = site.z;
    return 0;
  }
  C[0] /= n;
  C[1] /= n;
  C[2] /= n;

  double volume = 0;
  double weighted[3] = {0, 0, 0};
  DualMesh* corners[kMaxFaceCorners];
  const int faces = site.numnb < kMaxNeighbors ? site.numnb : kMaxNeighbors;
  for (int k = 0; k < faces; ++k) {
    InterfaceWIN* face = site.interfaces[k];
    if (face == nullptr) continue;
    const int m = faceCorners(face, corners);
    if (m < 3) {  // a segment or a point bounds no area and no volume
      face->area = 0;
      continue;
    }
    double F[3];
    cornerMean(corners, m, F);
    double area = 0;
    for (int j = 0; j < m; ++j) {
      double a[3], b[3], ca[3], cb[3], cf[3], cross[3];
      positionOf(corners[j], a);
      positionOf(corners[(j + 1) % m], b);
      sub(a, C, ca);
      sub(b, C, cb);
      sub(F, C, cf);
      crossProduct(ca, cb, cross);
      const double v = std::fabs(dotProduct(cross, cf)) / 6.0;
      volume += v;
      for (int d = 0; d < 3; ++d) weighted[d] += v * (C[d] + F[d] + a[d] + b[d]) / 4.0;
      double fa[3], fb[3];
      sub(a, F, fa);
      sub(b, F, fb);
      crossProduct(fa, fb, cross);
      area += length(cross) / 2.0;
    }
    face->area = area;
  }
  if (volume == 0) {
    out[0] = site.x;
    out[1] = site.y;
    out[2] = site.z;
  } else {
    out[0] = weighted[0] / volume;
    out[1] = weighted[1] / volume;
    out[2] = weighted[2] / volume;
  }
  return volume;
}

// Orders each face's corners by their angle about the corner mean, projected
// onto the two axes along which the face extends most. A face with fewer
// than three corners has no order to find and is passed over; the faces
// after it are still ordered.
void VoronoiGrid::orderFaceCornersByAngle(Vertexx* sites, int i) {
  Vertexx& site = sites[i];
  DualMesh* corners[kMaxFaceCorners];
  double xs[kMaxFaceCorners], ys[kMaxFaceCorners], zs[kMaxFaceCorners];
  for (int f = 0; f < kMaxNeighbors; ++f) {
    InterfaceWIN* face = site.interfaces[f];
    if (face == nullptr) continue;
    const int n = faceCorners(face, corners);
    if (n < 3) continue;
    for (int j = 0; j < n; ++j) {
      xs[j] = corners[j]->x;
      ys[j] = corners[j]->y;
      zs[j] = corners[j]->z;
    }
    bubbleSortDoubles(xs, n);
    bubbleSortDoubles(ys, n);
    bubbleSortDoubles(zs, n);
    const double ex = xs[n - 1] - xs[0];
    const double ey = ys[n - 1] - ys[0];
    const double ez = zs[n - 1] - zs[0];
    int a1 = 0, a2 = 1;
    if (ex <= ey && ex <= ez) a1 = 1, a2 = 2;
    if (ey <= ex && ey <= ez) a1 = 0, a2 = 2;
    if (!(ex < ez) && ez <= ey) a1 = 0, a2 = 1;
    double mu = 0, mv = 0;
    double p[3];
    for (int j = 0; j < n; ++j) {
      positionOf(corners[j], p);
      mu += p[a1];
      mv += p[a2];
    }
    mu /= n;
    mv /= n;
    for (int j = 0; j < n; ++j) {
      positionOf(corners[j], p);
      const double du = p[a1] - mu;
      const double dv = p[a2] - mv;
      // atan2 equals atan(|dv| / |du|) and stays 0 for a corner at the mean.
      const double phi = std::atan2(std::fabs(dv), std::fabs(du));
      double angle;
      if (du >= 0 && dv >= 0) {
        angle = phi;
      } else if (du < 0 && dv >= 0) {
        angle = 3.1417 - phi;
      } else if (du < 0) {
        angle = phi + 3.1417;
      } else {
        angle = 6.2834 - phi;
      }
      corners[j]->angle = angle;
    }
    sortCornersByAngle(face->corners.mutableData(), n);
  }
}

// Orders each face's corners by walking from corner 0 to the neighbouring
// corner on one side, as seen along the direction to the neighbour. The walk
// visits every corner at most once and ends when it would return to corner 0
// or finds no next corner; corners it did not reach follow in their old
// order, so the face keeps all its corners.
void VoronoiGrid::orderFaceCornersByWalk(Vertexx* sites, int i) {
  Vertexx& site = sites[i];
  DualMesh* corners[kMaxFaceCorners];
  DualMesh* ordered[kMaxFaceCorners];
  double u[kMaxFaceCorners][3];
  bool visited[kMaxFaceCorners];
  for (int f = 0; f < kMaxNeighbors; ++f) {
    InterfaceWIN* face = site.interfaces[f];
    if (face == nullptr || face->count <= 2) continue;
    const Vertexx* neighbour = site.nb[f];
    if (neighbour == nullptr) continue;
    const int n = faceCorners(face, corners);
    if (n < 3) continue;
    double M[3];
    cornerMean(corners, n, M);
    for (int j = 0; j < n; ++j) {
      double p[3];
      positionOf(corners[j], p);
      sub(p, M, u[j]);
      const double l = length(u[j]);
      if (l > 0) {
        u[j][0] /= l;
        u[j][1] /= l;
        u[j][2] /= l;
      }
      visited[j] = false;
    }
    const double d[3] = {neighbour->x - site.x, neighbour->y - site.y, neighbour->z - site.z};
    int m = 0;
    int current = 0;
    visited[0] = true;
    ordered[m++] = corners[0];
    while (m < n) {
      double best = -1000.0;
      int next = -1;
      for (int j = 0; j < n; ++j) {
        if (j == current || (visited[j] && j != 0)) continue;
        double cross[3];
        crossProduct(u[current], u[j], cross);
        if (dotProduct(d, cross) < 0) {
          const double cosine = dotProduct(u[current], u[j]);
          if (cosine > best) {
            best = cosine;
            next = j;
          }
        }
      }
      if (next <= 0) break;  // closed at corner 0, or stuck
      visited[next] = true;
      ordered[m++] = corners[next];
      current = next;
    }
    for (int j = 0; j < n; ++j) {
      if (!visited[j]) ordered[m++] = corners[j];
    }
    DualMesh** entries = face->corners.mutableData();
    for (int j = 0; j < n; ++j) entries[j] = ordered[j];
  }
}

// Position of the inner site nearest to the origin (the first of equal
// ones); -1 when there are no inner sites.
int VoronoiGrid::indexClosestToCenter() {
  int n = innervorosize;
  const std::int64_t allocated = quorvel::recordCount(voroVertex);
  if (allocated > 0 && n > allocated) n = static_cast<int>(allocated);
  if (voroVertex == nullptr || n <= 0) return -1;
  std::vector<NeighborCandidate> list(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const Vertexx& v = voroVertex[k];
    list[k].index = k;
    list[k].distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  }
  double best = 100000.0;
  int at = -1;
  for (int k = 0; k < n; ++k) {
    if (list[k].distance < best) {
      best = list[k].distance;
      at = k;
    }
  }
  return at;
}
