// The cell construction written out literally, for the tests to hold the
// builder against: every plane triple a < b < c formed and stored, then the
// filter run candidate by candidate over all stored points, a dropped point
// replaced by the last one. Slow, and kept that way on purpose.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "grid/kernel/voronoi_cell_construction.h"

namespace quorvel {
namespace testing {

// Builds the Voronoi cell of p from bisector planes. Each usable candidate gives one plane, kept
// with its site index, offset and candidate pointer at the same position of four parallel vectors.
// Plane triples are intersected into points, the points are filtered against the candidates, and
// the survivors name the neighbours and supply the corners of their faces. The cell is emptied
// first, so a used one can be passed in. If kept is given, it receives the surviving points in the
// order that also fixed the order of the faces.
inline void literalCellBuild(const CellBuildSettings& settings, const double* p,
                             const CellCandidate* candidates, int n, BuiltCell& cell,
                             std::vector<PlaneTriplePoint>* kept = nullptr) {
  auto dist = [](const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
  };
  auto distTo = [](const PlaneTriplePoint& X, const double* b) {
    const double dx = X.x - b[0], dy = X.y - b[1], dz = X.z - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  auto cross = [](const double* u, const double* v, double* w) {
    w[0] = u[1] * v[2] - u[2] * v[1];
    w[1] = u[2] * v[0] - u[0] * v[2];
    w[2] = u[0] * v[1] - u[1] * v[0];
  };
  cell.pointCount = 0;
  cell.droppedCorners = 0;
  cell.faces.clear();
  cell.corners.clear();

  std::vector<BisectorPlane> planes;
  std::vector<int> planeSite;
  std::vector<double> offsets;
  std::vector<const CellCandidate*> planeCandidate;
  for (int k = 0; k < n; ++k) {
    const CellCandidate& c = candidates[k];
    const double len = dist(c.p, p);
    // A candidate at p itself has no bisector, and its normal would divide by zero. The negated
    // test also skips a NaN length.
    if (!(len > 0)) continue;
    BisectorPlane plane;
    for (int d = 0; d < 3; ++d) {
      plane.midpoint[d] = (p[d] + c.p[d]) / 2.0;
      plane.normal[d] = (c.p[d] - p[d]) / len;
    }
    plane.nbSurfaceVertex = c.surfaceVertex;
    plane.nbSurf2Vertex = c.surf2Vertex;
    // The plane is normal · x = offset. With p at the origin and a candidate at (2, 0, 0), the
    // midpoint is (1, 0, 0), the normal (1, 0, 0) and the offset 1.
    double offset = plane.normal[0] * plane.midpoint[0] + plane.normal[1] * plane.midpoint[1] +
                    plane.normal[2] * plane.midpoint[2];
    if (std::fabs(offset) < settings.planeOffsetZero) offset = 0;
    planes.push_back(plane);
    planeSite.push_back(c.index);
    offsets.push_back(offset);
    planeCandidate.push_back(&c);
  }

  const int m = static_cast<int>(planes.size());
  std::vector<PlaneTriplePoint> points;
  std::vector<double> own;
  bool full = false;
  for (int a = 0; a < m && !full; ++a) {
    const double* na = planes[a].normal;
    for (int b = a + 1; b < m && !full; ++b) {
      const double* nb = planes[b].normal;
      double ab[3];
      cross(na, nb, ab);
      for (int c = b + 1; c < m; ++c) {
        // The cap counts points before filtering. Once it is reached all three loops end, so the
        // triple order decides which points exist at all.
        if (static_cast<int>(points.size()) >= settings.maxPoints) {
          full = true;
          break;
        }
        const double* nc = planes[c].normal;
        const double det = nc[0] * ab[0] + nc[1] * ab[1] + nc[2] * ab[2];
        // Only an exact zero is skipped; nearly parallel planes still give a point, which may lie
        // far out and fall to the far limit below.
        if (det == 0) continue;
        double bc[3], ca[3];
        cross(nb, nc, bc);
        cross(nc, na, ca);
        const double da = offsets[a], db = offsets[b], dc = offsets[c];
        const double inv = 1.0 / det;
        PlaneTriplePoint X;
        // Cramer's rule with cross products. For the planes x = 1, y = 2 and z = 3, det is 1 and
        // the sum gives (1, 2, 3).
        X.x = (da * bc[0] + db * ca[0] + dc * ab[0]) * inv;
        X.y = (da * bc[1] + db * ca[1] + dc * ab[1]) * inv;
        X.z = (da * bc[2] + db * ca[2] + dc * ab[2]) * inv;
        X.sites[0] = planeSite[a];
        X.sites[1] = planeSite[b];
        X.sites[2] = planeSite[c];
        X.surfacePlane =
            (planes[a].nbSurf2Vertex || planes[b].nbSurf2Vertex || planes[c].nbSurf2Vertex) ? 1 : 0;
        points.push_back(X);
        own.push_back(distTo(X, p));
      }
    }
  }

  int count = static_cast<int>(points.size());
  // The far limit is measured from the origin, not from p.
  const double far2 = settings.farLimit * settings.farLimit;
  for (int k = 0; k < m; ++k) {
    const double* q = planeCandidate[k]->p;
    for (int x = 0; x < count;) {
      const PlaneTriplePoint& X = points[x];
      const double reach = own[x] - settings.filterTolerance;
      const double dx = X.x - q[0], dy = X.y - q[1], dz = X.z - q[2];
      // A negative reach would turn positive when squared and could drop a point close to p, hence
      // the sign test first.
      const bool nearer = reach > 0 && dx * dx + dy * dy + dz * dz < reach * reach;
      if (nearer || X.x * X.x + X.y * X.y + X.z * X.z > far2) {
        // x stays put, since the point moved in from the end has not been tested against this
        // candidate yet. own must move along with points.
        points[x] = points[count - 1];
        own[x] = own[count - 1];
        --count;
      } else {
        ++x;
      }
    }
  }
  points.resize(count);
  cell.pointCount = count;

  std::vector<int> neighbours;
  for (const PlaneTriplePoint& X : points) {
    for (int s : X.sites) {
      if (std::find(neighbours.begin(), neighbours.end(), s) == neighbours.end()) {
        neighbours.push_back(s);
      }
    }
  }
  for (int s : neighbours) {
    // The search succeeds for every s, as point sites are copied from planeSite. With a repeated
    // index the first plane wins.
    const double* q = nullptr;
    for (int k = 0; k < m; ++k) {
      if (planeSite[k] == s) {
        q = planeCandidate[k]->p;
        break;
      }
    }
    BuiltFace face;
    face.neighbour = s;
    face.first = static_cast<int>(cell.corners.size());
    for (const PlaneTriplePoint& X : points) {
      // Distance decides membership, not X.sites, so where more than three planes meet, a point
      // also joins faces whose planes did not form it.
      if (std::fabs(distTo(X, p) - distTo(X, q)) < settings.equidistance) {
        if (face.count >= kMaxFaceCorners) {
          // The loop goes on after the face is full, so every corner beyond the limit is counted.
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
  if (kept != nullptr) *kept = points;
}

}  // namespace testing
}  // namespace quorvel
