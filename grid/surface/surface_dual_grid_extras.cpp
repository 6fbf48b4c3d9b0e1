// Two routines around the surface dual grid that no command runs: the lines
// of a vertex from its 20 nearest vertices, and the centroid of a cell polygon.
#include <algorithm>
#include <cmath>
#include <vector>

#include "grid/surface/surface_dual_grid.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/point_distance.h"

using quorvel::endl;
using quorvel::logStream;

namespace {

constexpr int kNearestSelected = 20;    // entries 0..20 are brought to the front
// Entry 0 is v itself, sorted to the front by its distance of 0, so the planes start at 1.
constexpr int kNearestCandidates = 19;  // candidates 1..19 form planes
// 19 candidates make at most 19 * 18 / 2 = 171 pairs, so the buffer does not have to grow.
constexpr int kNearestLineBuffer = 1000;
// A line built from a candidate's own plane is equally far from v and from that candidate; the
// margin keeps rounding from removing it.
constexpr double kCloserTolerance = 1e-8;

// The point of the line nearest to v.
void footOfPerpendicular(const IntersectionLine& L, const Vertexx& v, double* foot) {
  const double* P = L.point;
  const double* D = L.direction;  // z-component 1: never zero
  // Projects v - P on D. With P = (0, 0, 0), D = (0, 0, 1) and v = (1, 0, 2), t is 2 and the foot
  // is (0, 0, 2).
  const double t = ((v.x - P[0]) * D[0] + (v.y - P[1]) * D[1] + (v.z - P[2]) * D[2]) /
                   (D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
  for (int c = 0; c < 3; ++c) foot[c] = P[c] + t * D[c];
}

}  // namespace

// Works without the neighbour lists: it forms lines from pairs of near vertices, then drops those
// that pass outside the cell of v.
int VoronoiGrid::surfaceIntersectionLinesNearest(int i, IntersectionLine* lines, int s) {
  const Vertexx* row = suvoVertex[s];
  const int n = suvosizepart[s];
  const Vertexx& v = row[i];
  std::vector<NeighborCandidate> list(n);
  for (int j = 0; j < n; ++j) {
    const double p[3] = {row[j].x, row[j].y, row[j].z};
    list[j].index = j;
    list[j].distance = quorvel::pointDistance(p, v);
  }
  // A small surface has fewer candidates than the 19 asked for.
  const int sorted = std::min(n, kNearestSelected + 1);
  if (n > 0) {
    selectKthSmallest(list.data(), kNearestSelected, n);
    quicksortByKey(list.data(), 0, sorted - 1);
  }
  // With n = 5, sorted is 5 and last is 4, since slot 0 is v. With n = 1 there is no candidate and
  // the result is 0 lines.
  const int last = std::min(kNearestCandidates, sorted - 1);
  std::vector<quorvel::SurfaceBisector> planes(last + 1);
  for (int c = 1; c <= last; ++c) planes[c] = quorvel::surfaceBisector(v, row[list[c].index]);
  std::vector<IntersectionLine> buffer;
  buffer.reserve(kNearestLineBuffer);
  for (int a = 1; a <= last; ++a) {
    for (int b = a + 1; b <= last; ++b) {
      IntersectionLine line;
      if (quorvel::bisectorLine(planes[a], planes[b], row[list[a].index].index,
                                row[list[b].index].index, line)) {
        buffer.push_back(line);
      }
    }
  }
  logStream() << "elements in SURFACE intersectionLINEarray before removal= " << buffer.size()
              << endl;
  for (int c = 1; c <= last; ++c) {
    const Vertexx& candidate = row[list[c].index];
    for (size_t k = 0; k < buffer.size();) {
      double foot[3];
      footOfPerpendicular(buffer[k], v, foot);
      // A foot nearer to the candidate than to v lies outside the cell of v, so the line goes.
      if (quorvel::pointDistance(foot, candidate) <
          quorvel::pointDistance(foot, v) - kCloserTolerance) {
        // The last line fills the gap and k stays put, so the moved line is tested too. This
        // changes the buffer's order.
        buffer[k] = buffer.back();
        buffer.pop_back();
      } else {
        ++k;
      }
    }
  }
  logStream() << "elements in SURFACE intersectionLINEarray after removal= " << buffer.size()
              << endl;
  const int copied = std::min(static_cast<int>(buffer.size()), quorvel::kMaxIntersectionLines);
  std::copy(buffer.begin(), buffer.begin() + copied, lines);
  if (copied < static_cast<int>(buffer.size())) quorvel::reportDroppedSurfaceLines(logStream(), i);
  return copied;
}

// Sorts the site's corners in place and overwrites the angle of each corner record, so the input
// changes as well as result[i]. If n is out of range or a corner slot is empty, it returns before
// changing either.
void VoronoiGrid::surfaceCellPolygonCentroid(Vertexx* sites, Vertexx* result, int i, int n) {
  std::ostream& out = logStream();
  out << "========== vi : " << i << endl;
  Vertexx& site = sites[i];
  if (n < 1 || n > site.cellCorners.size()) {
    out << "Site " << i << " has " << site.cellCorners.size() << " cell corners, not " << n
        << "; no centroid." << endl;
    return;
  }
  DualMesh** corners = site.cellCorners.mutableData();
  for (int k = 0; k < n; ++k) {
    if (corners[k] == nullptr) {
      out << "Site " << i << " has an empty cell corner slot; no centroid." << endl;
      return;
    }
  }
  std::vector<double> axis[3];
  for (std::vector<double>& a : axis) a.resize(n);
  for (int k = 0; k < n; ++k) {
    axis[0][k] = corners[k]->x;
    axis[1][k] = corners[k]->y;
    axis[2][k] = corners[k]->z;
  }
  double extent[3];
  for (int c = 0; c < 3; ++c) {
    // The coordinate copies are sorted just to get their smallest and largest value; the corners
    // keep their order.
    bubbleSortDoubles(axis[c].data(), n);
    extent[c] = axis[c][n - 1] - axis[c][0];
  }
  // The flattest axis is dropped; on equal extents z before y before x.
  int u = 0, w = 1;
  // Extents of 4, 3 and 0.1 in x, y and z drop z; extents of 0.1, 4 and 3 drop x.
  if (extent[2] <= extent[1] && extent[2] <= extent[0]) {
    u = 0, w = 1;
  } else if (extent[1] <= extent[0]) {
    u = 0, w = 2;
  } else {
    u = 1, w = 2;
  }
  const auto coord = [](const DualMesh* d, int c) { return c == 0 ? d->x : c == 1 ? d->y : d->z; };
  double mu = 0, mw = 0;
  for (int k = 0; k < n; ++k) {
    mu += coord(corners[k], u);
    mw += coord(corners[k], w);
  }
  mu /= n;
  mw /= n;
  for (int k = 0; k < n; ++k) {
    const double du = coord(corners[k], u) - mu, dw = coord(corners[k], w) - mw;
    // atan2 keeps a corner on the axis (or at the mean) finite.
    const double a = std::atan2(std::fabs(dw), std::fabs(du));
    // The angle a lies between 0 and pi / 2 and is carried into its quadrant: du = -1 and dw = 1
    // give a = 0.7854 and the angle 3.1417 - 0.7854 = 2.3563. The constants lie just above pi and
    // 2 pi, which keeps the four ranges in order.
    if (du >= 0 && dw >= 0) {
      corners[k]->angle = a;
    } else if (du < 0 && dw >= 0) {
      corners[k]->angle = 3.1417 - a;
    } else if (du < 0) {
      corners[k]->angle = 3.1417 + a;
    } else {
      corners[k]->angle = 6.2834 - a;
    }
  }
  // The sum below takes consecutive corners as polygon edges, so they must be in angular order
  // first.
  sortCornersByAngle(corners, n);
  double c[3] = {0, 0, 0};
  for (int k = 0; k < n; ++k) {
    c[0] += corners[k]->x / n;
    c[1] += corners[k]->y / n;
    c[2] += corners[k]->z / n;
  }
  // The polygon closes on corner 0 again.
  double total = 0, sum[3] = {0, 0, 0};
  // Splits the polygon into triangles around the corner mean and weights the centroid of each by
  // its area. A unit square gives four triangles of 0.25.
  for (int k = 0; k < n; ++k) {
    const DualMesh* p = corners[k];
    const DualMesh* q = corners[(k + 1) % n];
    const double a[3] = {p->x - c[0], p->y - c[1], p->z - c[2]};
    const double b[3] = {q->x - c[0], q->y - c[1], q->z - c[2]};
    double x[3];
    crossProduct(a, b, x);
    const double area = 0.5 * std::sqrt(dotProduct(x, x));
    total += area;
    sum[0] += area * (p->x + q->x + c[0]) / 3.0;
    sum[1] += area * (p->y + q->y + c[1]) / 3.0;
    sum[2] += area * (p->z + q->z + c[2]) / 3.0;
  }
  Vertexx& copy = result[i];
  copy = site;
  // A polygon without area has its corner mean as centroid.
  copy.x = total > 0 ? sum[0] / total : c[0];
  copy.y = total > 0 ? sum[1] / total : c[1];
  copy.z = total > 0 ? sum[2] / total : c[2];
  out << "totalsp=" << copy.x << " " << copy.y << " " << copy.z << endl;
}
