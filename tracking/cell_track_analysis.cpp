/*
 * Measures how cell tracks lie relative to a tesselated surface and sorts them into classes.
 * labelTrackLocations has to run first: it stores a region label and a signed distance in the
 * table, which writeTrackResults prints and classifyTracks reduces to a start, first-visited and
 * end label per track. writeClassificationSummary then prints the resulting counts. The functions
 * that walk the table skip rows that are no track and stop at the shorter of NumOfTimesteps and
 * the row.
 */
#include "tracking/cell_track_analysis.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/point_distance.h"

using quorvel::endl;

namespace {

std::array<double, 3> realPosition(const TesselationVertex& v) {
  return {v.realX, v.realY, v.realZ};
}

// Rows 0 .. MaxTrackNo that the table holds.
size_t rowCount(const TrackTable& table, int MaxTrackNo) {
  // The clamp to 0 comes before the cast because a negative value would become a huge size_t.
  // MaxTrackNo -1 gives 0 rows, and 4 gives 5 rows if the table has them.
  return std::min(table.size(), static_cast<size_t>(std::max(0, MaxTrackNo + 1)));
}

// The index clamped to the last of `extent` columns; an extent without
// columns leaves it to the volume's containment test.
int clampToExtent(int index, int extent) {
  return extent > 0 ? std::min(index, extent - 1) : index;
}

int triangleCountOf(const TesselationVertex& v) {
  return std::clamp(v.triangleCount, 0, kVertexTriangleCapacity);
}

}  // namespace

SurfaceStatistics surfaceStatistics(const TesselationVertex* vertices, int count) {
  SurfaceStatistics s;
  if (!vertices || count <= 0) return s;
  for (int i = 0; i < count; ++i) {
    s.centerOfGC[0] += vertices[i].x;
    s.centerOfGC[1] += vertices[i].y;
    s.centerOfGC[2] += vertices[i].z;
  }
  for (double& c : s.centerOfGC) c /= count;
  double sum = 0.0;
  for (int i = 0; i < std::min(count, 50); ++i) {
    const TesselationVertex& v = vertices[i];
    if (v.neighbourCount < 1 || !v.neighbours[0]) continue;
    const TesselationVertex& w = *v.neighbours[0];
    sum += quorvel::pointDistance(v, w);
  }
  s.Averagedist2nb = sum / 50.0;
  return s;
}

double averageDwellTime(const TrackTable& table, int MaxTrackNo, int NumOfTimesteps,
                        int NumOfTracks) {
  long long locations = 0;
  for (size_t id = 0; id < rowCount(table, MaxTrackNo); ++id) {
    const auto& row = table[id];
    if (!isTrackRow(row)) continue;
    const int steps = std::min<int>(NumOfTimesteps, static_cast<int>(row.size()));
    for (int k = 0; k < steps; ++k)
      if (isLocation(row[k])) ++locations;
  }
  // The cast makes 7 locations over 2 tracks 3.5, not 3; the unit is time steps.
  return double(locations) / NumOfTracks;
}

const TesselationVertex* nearestInteriorVertex(const TesselationVertex* vertices, int count,
                                               const std::array<double, 3>& p) {
  const TesselationVertex* best = nullptr;
  double bestDistance = kFarDistance;
  for (int i = 0; i < count; ++i) {
    const TesselationVertex& v = vertices[i];
    bool interior = true;
    // Stops at the first triangle that is missing or not interior; either one rules the vertex
    // out.
    for (int k = 0; k < triangleCountOf(v) && interior; ++k)
      interior = v.triangles[k] && v.triangles[k]->interior;
    if (!interior) continue;
    const double d = quorvel::pointDistance(realPosition(v), p);
    if (d < bestDistance) {
      bestDistance = d;
      best = &v;
    }
  }
  return best;
}

// Looks only at the triangles around this one vertex, so the result is an approximation that can
// exceed the true distance to the whole surface.
double sampledSurfaceDistance(const TesselationVertex& vertex, const std::array<double, 3>& p) {
  double best = kFarDistance;
  for (int k = 0; k < triangleCountOf(vertex); ++k) {
    const TesselationTriangle* t = vertex.triangles[k];
    if (!t || !t->corners[0] || !t->corners[1] || !t->corners[2]) continue;
    const auto a = realPosition(*t->corners[0]);
    const auto b = realPosition(*t->corners[1]);
    const auto c = realPosition(*t->corners[2]);
    // The corners b and c and the edge between them are not sampled.
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; i + j <= 4; ++j) {
        std::array<double, 3> q;
        // The double difference is multiplied before the division by 5, so no integer division
        // cuts i / 5 to 0. With a = (0,0,0), b = (10,0,0) and c = (0,5,0), i = 1 and j = 2 give q
        // = (2,2,0).
        for (int d = 0; d < 3; ++d) q[d] = a[d] + (b[d] - a[d]) * i / 5 + (c[d] - a[d]) * j / 5;
        best = std::min(best, quorvel::pointDistance(q, p));
      }
  }
  return best;
}

void labelTrackLocations(TrackTable& table, int MaxTrackNo, int NumOfTimesteps,
                         const TrackRegionInput& in, std::ostream& os) {
  for (size_t id = 0; id < rowCount(table, MaxTrackNo); ++id) {
    auto& row = table[id];
    if (!isTrackRow(row)) continue;
    if (id == 30) os << "30" << endl;
    const int steps = std::min<int>(NumOfTimesteps, static_cast<int>(row.size()));
    for (int k = 0; k < steps; ++k) {
      TrackLocation& t = row[k];
      if (!isLocation(t)) continue;
      // The clamped indices are written back to the table. Clamping must precede the containment
      // test, or a location past the upper x or y edge would count as outside; iz and negative
      // indices stay as they are.
      t.ix = clampToExtent(t.ix, in.xrange);
      t.iy = clampToExtent(t.iy, in.yrange);
      // A location beyond the volume is not inside.
      const bool inside = in.binaryVolume && in.binaryVolume->contains(t.ix, t.iy, t.iz) &&
                          in.binaryVolume->at(t.ix, t.iy, t.iz) != 0;
      t.RegionLabel = inside ? 2 : 0;
      const std::array<double, 3> p = {t.realX, t.realY, t.realZ};
      const TesselationVertex* nearest = nearestInteriorVertex(in.vertices, in.vertexCount, p);
      const double d = nearest ? sampledSurfaceDistance(*nearest, p) : kFarDistance;
      // The sign comes from the volume, not the label, so a border location keeps its side: d = 4
      // inside gives -4 and label 1, while d = 10 inside gives -10 and label 2. Without a nearest
      // vertex d is 1000000, so the label stays 2 or 0.
      t.DistanceToSurface = inside ? -d : d;
      if (std::fabs(t.DistanceToSurface) < kBorderDistance) t.RegionLabel = 1;
    }
  }
}

void writeTrackResults(const TrackTable& table, int MaxTrackNo, int NumOfTimesteps,
                       std::ostream& os) {
  os << "=======================RESULTS========================================" << endl;
  for (size_t id = 0; id < rowCount(table, MaxTrackNo); ++id) {
    const auto& row = table[id];
    if (!isTrackRow(row)) continue;
    os << "track-id : " << row[0].trackId << " --> " << endl;
    const int steps = std::min<int>(NumOfTimesteps, static_cast<int>(row.size()));
    // Steps without a location are printed too, so the position in the line tells the step.
    for (int k = 0; k < steps; ++k) {
      const TrackLocation& t = row[k];
      os << t.x << " " << t.y << " " << t.z << "-> @ " << t.RegionLabel << "  ||  ";
    }
    os << endl << endl;
  }
}

TrackClassification classifyTracks(const TrackTable& table, int MaxTrackNo, int NumOfTimesteps,
                                   std::ostream& os) {
  TrackClassification c;
  os << "Track-ID Timestep x y z RegionLabel DistanceToSurface" << endl;
  for (size_t id = 0; id < rowCount(table, MaxTrackNo); ++id) {
    const auto& row = table[id];
    if (!isTrackRow(row)) continue;
    const int steps = std::min<int>(NumOfTimesteps, static_cast<int>(row.size()));
    int k = 0;
    while (k < steps && !isLocation(row[k])) ++k;
    // A track with no location in these steps writes just the blank line and is not counted.
    if (k < steps) {
      const int S = row[k].RegionLabel;
      int V = -1;
      const double firstDistance = row[k].DistanceToSurface;
      int last = k;
      // Ends at the first gap: locations after it are neither written nor classed.
      for (; k < steps && isLocation(row[k]); ++k) {
        const TrackLocation& t = row[k];
        os << id << " " << k << " " << t.realX << " " << t.realY << " " << t.realZ << " "
           << t.RegionLabel << " " << t.DistanceToSurface << endl;
        // Only the first different label is kept. Labels 0, 0, 1, 2, 0 give S = 0, V = 1, E = 0,
        // class 010; the visit to 2 leaves no trace.
        if (V == -1 && t.RegionLabel != S) V = t.RegionLabel;
        last = k;
      }
      // The step before the first absence, or the last step of a track
      // present to the end.
      const int E = row[last].RegionLabel;
      if (S == 0 && V == -1 && E == 0) {
        c.firstDistanceSum += firstDistance;
        c.lastDistanceSum += row[last].DistanceToSurface;
        ++c.count000;
      }
      // With labels 0 to 2, every combination this loop yields is in the class table, so the
      // result is not needed.
      c.counts.add(S, V, E);
    }
    os << endl;
  }
  return c;
}

void writeClassificationSummary(const TrackClassification& c, std::ostream& os) {
  const TrackClassCounts& n = c.counts;
  // A code missing from the class table prints 0 rather than failing, so a mistyped one goes
  // unnoticed.
  auto line = [&](const char* code) { os << "num" << code << "=" << n[code] << endl; };
  os << "Cell behaviour classification:" << endl;
  os << "==============================" << endl;
  for (const char* code : {"000", "010", "011", "012"}) line(code);
  os << "--------" << endl;
  for (const char* code : {"111", "112", "110", "100", "101", "121", "122"}) line(code);
  os << "--------" << endl;
  for (const char* code : {"222", "212", "210", "211"}) line(code);
  os << "============" << endl;
  // The start and end totals leave out the eight classes of the last group, which are expected to
  // be empty. When they are not, the three start totals add up to fewer tracks than were classed.
  os << "# cell tracks starting in domain 0 = " << n["000"] + n["010"] + n["011"] + n["012"]
     << endl;
  os << "# cells tracks starting in domain 2 = " << n["222"] + n["212"] + n["210"] + n["211"]
     << endl;
  os << "# cells tracks ending   in domain 0 = "
     << n["000"] + n["010"] + n["210"] + n["110"] + n["100"] << endl;
  os << "# cells tracks ending   in domain 2 = "
     << n["222"] + n["212"] + n["012"] + n["112"] + n["122"] << endl;
  os << "-------------" << endl;
  os << "# cells tracks starting in domain 1 = "
     << n["111"] + n["112"] + n["110"] + n["100"] + n["101"] + n["121"] + n["122"] << endl;
  os << "# cells tracks ending   in domain 1 = "
     << n["111"] + n["011"] + n["101"] + n["121"] + n["211"] << endl;
  os << "============" << endl;
  os << "----the following should be zero, otherwise the border region is two thin :----" << endl;
  for (const char* code : {"020", "021", "022", "102", "120", "202", "200", "201"}) line(code);
  os << "Change in distance from surface comparing first and last location in 000 class:" << endl;
  os << "Average FirstLocationDistSurface=" << c.firstDistanceSum / c.count000 << endl;
  os << "Average LastLocationDistSurface=" << c.lastDistanceSum / c.count000 << endl;
}
