// The Voronoi cell computation split into ten parts by ID, each part a range
// of the sites with its own stretch of the dual-point and face arrays. Kept
// for experiments: nothing starts them and the program has no threads.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "grid/kernel/bisector_line.h"
#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/kernel/voronoi_cell_construction.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/point_distance.h"

using quorvel::endl;
using quorvel::logStream;

namespace {

// Sizes of the nearest-site searches for volume and surface sites. The known-neighbours variant
// prints the first but takes its candidates from the links it finds.
constexpr int kVolumeCandidates = 50;
constexpr int kSurfaceCandidates = 20;
constexpr int kCornerBuffer = 100000;

using quorvel::norm3;
using quorvel::pointDistance;

// Half-open: end is not part of the range, so start >= end means no sites.
struct Range {
  int start = 0;
  int end = 0;
};

// Prints the common head of a variant and returns the ID's tenth of count.
Range announce(const char* first, int nbmax, int ID, int count) {
  std::ostream& out = logStream();
  out << first << std::flush;
  out << "NBMAX2=" << nbmax << endl;
  out << "ID = " << ID << endl;
  out << "Starting voronoi_thread :" << ID << endl;
  Range r;
  // The product is formed in 64 bits, since count * ID can exceed an int. Rounding both ends down
  // the same way makes one part's end the next part's start: with count = 25, ID 3 gets 7..10 and
  // ID 4 starts at 10, leaving no gap or overlap.
  r.start = static_cast<int>(static_cast<long long>(count) * ID / 10);
  r.end = static_cast<int>(static_cast<long long>(count) * (ID + 1) / 10);
  out << "start=" << r.start << endl;
  out << "ende=" << r.end << endl;
  return r;
}

// IDs 0 to 9 match the division by ten in announce, where part 9 ends exactly at count. Refused
// arguments make the variants return before they log anything.
bool validArgs(const ThreadArgs* args) {
  return args != nullptr && args->grid != nullptr && args->ID >= 0 && args->ID <= 9;
}

// Cuts a part down to records that exist. A part wholly past hi comes back with start above end,
// such as 22..20 from 22..25 with hi = 20, and a loop over it does nothing.
Range clampRange(Range r, int lo, int hi) {
  if (r.start < lo) r.start = lo;
  if (r.end > hi) r.end = hi;
  return r;
}

quorvel::CellBuildSettings partitionSettings() {
  quorvel::CellBuildSettings s;
  s.filterTolerance = 1e-8;
  s.farLimit = 2.0;
  s.equidistance = 1e-8;
  s.maxPoints = kCornerBuffer;
  return s;
}

// Empties all kMaxNeighbors slots, not just the first numnb, so a cell with fewer faces than
// before leaves no old pointer behind its count.
void clearLinks(Vertexx& v) {
  for (int k = 0; k < quorvel::kMaxNeighbors; ++k) {
    v.nb[k] = nullptr;
    v.interfaces[k] = nullptr;
  }
  v.numnb = 0;
  v.cellCorners.clear();
}

// Selects the k nearest of list and sorts entries 0..k, then takes up to
// k - 1 of them other than the site itself as the cell's candidates.
void nearestCandidates(const Vertexx* sites, int vi, std::vector<NeighborCandidate>& list, int k,
                       std::vector<quorvel::CellCandidate>& used) {
  // The vector is reused between sites, so it is cleared even when the list is empty; otherwise
  // the previous site's candidates would remain.
  used.clear();
  const int n = static_cast<int>(list.size());
  if (n == 0) return;
  // The site is normally in the list at distance 0, so one entry more than k is sorted. With k =
  // 50 the loop looks at up to 51 entries and keeps at most 49; with 10 entries it ends at entry
  // 9.
  const int last = std::min(k, n - 1);
  VoronoiGrid::selectKthSmallest(list.data(), k, n);
  VoronoiGrid::quicksortByKey(list.data(), 0, last);
  for (int e = 0; e <= last && static_cast<int>(used.size()) < k - 1; ++e) {
    // The site is recognised by index, not by distance 0, so another site at the same position
    // stays a candidate.
    if (list[e].index != vi) used.push_back(quorvel::cellCandidateOf(sites, list[e].index));
  }
}

NeighborCandidate candidate(int index, double distance) {
  NeighborCandidate c;
  c.index = index;
  c.distance = distance;
  return c;
}

// Tests the site's own position against the unit sphere, not the corners of its cell. It reports
// and changes nothing, and the run goes on.
void reportContainment(const Vertexx& v, int vi) {
  const double r = norm3(v.x, v.y, v.z);
  if (r > 1.0) logStream() << "containment violation !! @ vi=" << vi << "  r=" << r << endl;
}

}  // namespace

// Rebuilds the cells of one part from scratch: each site of the part is measured against the site
// array, and its nearest candidates go to the builder. Unlike the known-neighbours variant, it
// leaves dualsize and interfacesize as they were.
void VoronoiGrid::voronoi_threadnolist(ThreadArgs* args) {
  if (!validArgs(args)) return;
  VoronoiGrid& g = *args->grid;
  const int ID = args->ID;
  std::ostream& out = logStream();
  const int sites = quorvel::existingRecords(g.voroVertex, g.vorosize);
  const Range r = clampRange(
      announce("in voronoi_threadnolist ...\n", kVolumeCandidates, ID, g.innervorosize), 0, sites);
  // Parts start 11 * vorosize records apart: with vorosize = 1000, part 3 starts at 33000. The
  // value stays in 64 bits until it has been compared with INT32_MAX, because the positions are
  // ints.
  const long long position = 11LL * ID * g.vorosize;
  out << "110*vorosize = " << 110LL * g.vorosize << endl;
  out << "dualsizex = " << position << endl;
  if (position > INT32_MAX) {
    out << "The dual points of part " << ID << " start past the dual-point array." << endl;
    return;
  }
  int dualPos = static_cast<int>(position);
  int facePos = dualPos;
  const int dualCapacity =
      static_cast<int>(std::min<std::int64_t>(quorvel::recordCount(g.dualmesh), INT32_MAX));
  const int faceCapacity =
      static_cast<int>(std::min<std::int64_t>(quorvel::recordCount(g.interfaceArray), INT32_MAX));
  quorvel::runGridStep("voronoi_threadnolist", [&] {
    quorvel::VoronoiCellBuilder builder(partitionSettings());
    quorvel::BuiltCell cell;
    std::vector<NeighborCandidate> list;
    std::vector<quorvel::CellCandidate> used;
    for (int vi = r.start; vi < r.end; ++vi) {
      Vertexx& v = g.voroVertex[vi];
      const double p[3] = {v.x, v.y, v.z};
      list.clear();
      for (int k = 0; k < sites; ++k) {
        const Vertexx& w = g.voroVertex[k];
        const double d = pointDistance(w, p);
        // A surf2Vertex site is a candidate just for a surfaceVertex site nearer than 0.022: at
        // 0.021 it is listed, at 0.03 it is not. Sites without that flag are listed at any
        // distance, the site itself included, which nearestCandidates drops later.
        if (w.surf2Vertex && !(v.surfaceVertex && d < 0.022)) continue;
        list.push_back(candidate(k, d));
      }
      nearestCandidates(g.voroVertex, vi, list, kVolumeCandidates, used);
      builder.build(p, used.data(), static_cast<int>(used.size()), cell);
      // A cell that does not fit leaves the site as it was.
      if (dualPos + static_cast<std::int64_t>(cell.corners.size()) > dualCapacity ||
          facePos + static_cast<std::int64_t>(cell.faces.size()) > faceCapacity) {
        // The throw ends the whole part at this site; the sites before it keep their new cells.
        throw quorvel::GridLimitError("The cells need more faces or corners than the grid holds.");
      }
      // The old links go once the new cell is known to fit. Clearing them earlier would leave a
      // refused site without neighbours.
      clearLinks(v);
      quorvel::storeBuiltCell(g.voroVertex, vi, cell, g.dualmesh, dualPos, dualCapacity,
                              g.interfaceArray, facePos, faceCapacity);
      g.orderFaceCornersByAngle(g.voroVertex, vi);
      reportContainment(v, vi);
    }
  });
}

// Recomputes the cells of one part from the neighbour links the sites already hold, without a
// distance search, so those links must be set before the call.
void VoronoiGrid::voronoi_threadnolistknownneighbors(ThreadArgs* args) {
  if (!validArgs(args)) return;
  VoronoiGrid& g = *args->grid;
  const int ID = args->ID;
  std::ostream& out = logStream();
  const int sites = quorvel::existingRecords(g.voroVertex, g.vorosize);
  const Range r = clampRange(announce("in voronoi_threadnolistknownneighbors ...\n",
                                      kVolumeCandidates, ID, g.innervorosize),
                             0, sites);
  // Parts start 10 * vorosize records apart here, so part 3 with vorosize = 1000 starts at 30000,
  // not at the 33000 of the searching variant.
  const long long position = 10LL * ID * g.vorosize;
  const int dualCapacity =
      static_cast<int>(std::min<std::int64_t>(quorvel::recordCount(g.dualmesh), INT32_MAX));
  const int faceCapacity =
      static_cast<int>(std::min<std::int64_t>(quorvel::recordCount(g.interfaceArray), INT32_MAX));
  // This variant leaves the next free positions in the counts, so a start
  // past the arrays would make them claim records that do not exist.
  if (position > dualCapacity || position > faceCapacity) {
    out << "The dual points of part " << ID << " start past the dual-point array." << endl;
    return;
  }
  int dualPos = static_cast<int>(position);
  int facePos = dualPos;
  const bool done = quorvel::runGridStep("voronoi_threadnolistknownneighbors", [&] {
    quorvel::VoronoiCellBuilder builder(partitionSettings());
    quorvel::BuiltCell cell;
    std::vector<quorvel::CellCandidate> used;
    std::vector<int> known;
    std::vector<quorvel::BuiltFace> faces;
    for (int vi = r.start; vi < r.end; ++vi) {
      Vertexx& v = g.voroVertex[vi];
      const double p[3] = {v.x, v.y, v.z};
      used.clear();
      known.clear();
      const int slots = std::min(v.numnb, quorvel::kMaxNeighbors);
      for (int k = 0; k < slots; ++k) {
        const Vertexx* w = v.nb[k];
        // Only neighbours inside the site array can be linked back.
        if (w == nullptr || w < g.voroVertex || w >= g.voroVertex + sites) continue;
        // The range test above makes this subtraction valid and puts the index in 0..sites - 1.
        const int at = static_cast<int>(w - g.voroVertex);
        known.push_back(at);
        used.push_back(quorvel::cellCandidateOf(g.voroVertex, at));
      }
      builder.build(p, used.data(), static_cast<int>(used.size()), cell);
      // One face per known neighbour, in list order, empty where no corner
      // lies between the two sites.
      faces.clear();
      for (int at : known) {
        // A known neighbour without a face in the new cell keeps this default entry. With known =
        // 4, 9, 2 and built faces for 9 and 4, the list becomes 4, 9 and an empty 2.
        quorvel::BuiltFace f;
        f.neighbour = at;
        for (const quorvel::BuiltFace& b : cell.faces) {
          if (b.neighbour == at) f = b;
        }
        faces.push_back(f);
      }
      v.cellCorners.clear();
      quorvel::storeBuiltCell(g.voroVertex, vi, faces.data(), static_cast<int>(faces.size()),
                              cell.corners.data(), static_cast<int>(cell.corners.size()),
                              g.dualmesh, dualPos, dualCapacity, g.interfaceArray, facePos,
                              faceCapacity);
      g.orderFaceCornersByAngle(g.voroVertex, vi);
    }
  });
  // A refused part has said why; the counts keep naming the records that
  // were there before it.
  if (!done) return;
  // Both counts become the end of this part's records, not a total over the ten parts. A part
  // without sites leaves them at its start position.
  g.dualsize = dualPos;
  g.interfacesize = facePos;
}

// For the sites from innervorosize up, links each to its nearest surfaceVertex sites, sets a
// bisector plane towards each of them, and logs how many points from pairs of planes survive the
// distance test.
void VoronoiGrid::surfacevoronoi_threadnolist(ThreadArgs* args) {
  if (!validArgs(args)) return;
  VoronoiGrid& g = *args->grid;
  const int ID = args->ID;
  std::ostream& out = logStream();
  const int sites = quorvel::existingRecords(g.voroVertex, g.vorosize);
  announce("in surfacevoronoi_threadnolist ...\n", kSurfaceCandidates, ID, g.vorosize);
  const int first = std::max(g.innervorosize, 0);
  std::vector<NeighborCandidate> list;
  std::vector<BisectorPlane> planes;
  std::vector<int> planeSite;
  std::vector<PlaneTriplePoint> points;
  for (int vi = first; vi < sites; ++vi) {
    out << "vi = " << vi << endl;
    Vertexx& v = g.voroVertex[vi];
    const double p[3] = {v.x, v.y, v.z};
    list.clear();
    for (int k = first; k < sites; ++k) {
      if (g.voroVertex[k].surfaceVertex)
        list.push_back(candidate(k, pointDistance(g.voroVertex[k], p)));
    }
    const int n = static_cast<int>(list.size());
    // No entries give last = -1 and kept = 0; 8 entries give last = 7 and kept = 8; 100 entries
    // give last = 20 and kept = 20.
    const int last = n > 0 ? std::min(kSurfaceCandidates, n - 1) : -1;
    if (n > 0) {
      selectKthSmallest(list.data(), kSurfaceCandidates, n);
      quicksortByKey(list.data(), 0, last);
    }
    const int kept = std::min(kSurfaceCandidates, last + 1);
    for (int k = 0; k < kSurfaceCandidates; ++k) {
      v.nb[k] = k < kept ? &g.voroVertex[list[k].index] : nullptr;
    }
    planes.clear();
    planeSite.clear();
    // Entry 0 is passed over because a surface site finds itself there at distance 0. If a site at
    // the same position was sorted ahead of it, the zero-length test below drops the pair.
    for (int k = 1; k < kept; ++k) {
      const Vertexx& w = g.voroVertex[list[k].index];
      BisectorPlane b;
      // The plane halves the segment to the neighbour, and its unit normal points away from the
      // site. For a site at the origin and a neighbour at (0, 0, 2), the midpoint is (0, 0, 1),
      // the normal (0, 0, 1) and the offset d computed later 1.
      b.midpoint[0] = 0.5 * (p[0] + w.x);
      b.midpoint[1] = 0.5 * (p[1] + w.y);
      b.midpoint[2] = 0.5 * (p[2] + w.z);
      double nrm[3] = {w.x - p[0], w.y - p[1], w.z - p[2]};
      const double len = norm3(nrm[0], nrm[1], nrm[2]);
      if (len == 0) continue;  // a coincident site bounds nothing
      for (int c = 0; c < 3; ++c) b.normal[c] = nrm[c] / len;
      b.nbSurfaceVertex = w.surfaceVertex;
      b.nbSurf2Vertex = w.surf2Vertex;
      planes.push_back(b);
      planeSite.push_back(list[k].index);
    }
    // The point of each pair's common line nearest to the site: the line
    // through its z = 0 point along its normalised direction.
    points.clear();
    const int np = static_cast<int>(planes.size());
    // At most 19 planes give 19 * 18 / 2 = 171 pairs, so with these constants the buffer limit
    // does not cut the search short.
    for (int a = 0; a < np && static_cast<int>(points.size()) < kCornerBuffer; ++a) {
      for (int b = a + 1; b < np && static_cast<int>(points.size()) < kCornerBuffer; ++b) {
        // The test below takes the z component of the normals' cross product, which is the line's
        // direction. It is also 0 for parallel planes, which share no single line.
        const double* na = planes[a].normal;
        const double* nb = planes[b].normal;
        // Planes whose line runs parallel to z = 0 give no point.
        if (na[0] * nb[1] - nb[0] * na[1] == 0) continue;
        quorvel::SurfaceBisector pa, pb;
        for (int c = 0; c < 3; ++c) {
          pa.n[c] = na[c];
          pb.n[c] = nb[c];
        }
        pa.d = VoronoiGrid::dotProduct(na, planes[a].midpoint);
        pb.d = VoronoiGrid::dotProduct(nb, planes[b].midpoint);
        IntersectionLine line;
        quorvel::bisectorLine(pa, pb, planeSite[a], planeSite[b], line);
        const double* P0 = line.point;
        double* u = line.direction;
        // The projection needs a unit direction. With P0 at the origin, u = (0, 0, 2) and p = (1,
        // 0, 2), the normalised u gives t = 2 and the point (0, 0, 2); without this step it would
        // be (0, 0, 8).
        VoronoiGrid::normalize(u);
        const double t = (p[0] - P0[0]) * u[0] + (p[1] - P0[1]) * u[1] + (p[2] - P0[2]) * u[2];
        PlaneTriplePoint q;
        q.x = P0[0] + t * u[0];
        q.y = P0[1] + t * u[1];
        q.z = P0[2] + t * u[2];
        q.sites[0] = planeSite[a];
        q.sites[1] = planeSite[b];
        q.sites[2] = vi;
        points.push_back(q);
      }
    }
    g.orderFaceCornersByAngle(g.voroVertex, vi);
    out << " elements in UNshrunk SURFACE intersectionarray=" << points.size() << endl;
    std::vector<PlaneTriplePoint> inside;
    // Keeps the points to which no listed neighbour is nearer than the site. A point lies on two
    // bisectors, so its distances to the site and those two neighbours agree up to rounding; the
    // margin of 1e-12 allows for that.
    for (const PlaneTriplePoint& q : points) {
      const double at[3] = {q.x, q.y, q.z};
      const double own = pointDistance(v, at);
      bool nearer = false;
      for (int s : planeSite) nearer = nearer || own - pointDistance(g.voroVertex[s], at) > 1e-12;
      if (!nearer) inside.push_back(q);
    }
    points.swap(inside);
    out << "elements in SURFACE intersectionarray = " << points.size() << endl;
  }
}
