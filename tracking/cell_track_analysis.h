// The cell-track analysis over plain data: surface statistics, the region
// label and signed surface distance of every track location, dwell times and
// the classification of tracks by the regions they start in, visit and end in.
#pragma once

#include <array>
#include <ostream>
#include <vector>

#include "platform/volume.h"
#include "segmentation/cell_track_location.h"
#include "segmentation/tesselation/tesselation_records.h"
#include "tracking/cell_track_classes.h"

using TrackTable = std::vector<std::vector<TrackLocation>>;

// Distance from the surface below which a location counts as border (strict).
constexpr double kBorderDistance = 10.0;
// Start of the nearest-vertex and nearest-sample searches: "farther than any".
constexpr double kFarDistance = 1000000.0;

// A row of the table is a track when record 0 carries an id.
inline bool isTrackRow(const std::vector<TrackLocation>& row) {
  return !row.empty() && row[0].trackId != -1;
}
// A record is a location when its normalised x is not 0.
inline bool isLocation(const TrackLocation& t) { return t.x != 0; }

struct SurfaceStatistics {
  std::array<double, 3> centerOfGC{};  // (0, 0, 0) without vertices
  double Averagedist2nb = 0.0;
};

// Mean model position of the vertices, and the sum over the first 50 of the
// distance to the first neighbour divided by 50.0 (also when there are fewer;
// a vertex without neighbours adds nothing).
SurfaceStatistics surfaceStatistics(const TesselationVertex* vertices, int count);

// Number of locations of the track rows 0..MaxTrackNo over NumOfTimesteps, divided by
// NumOfTracks (a floating division).
double averageDwellTime(const TrackTable& table, int MaxTrackNo, int NumOfTimesteps,
                        int NumOfTracks);

// Among the vertices whose triangles are all interior (a vertex without
// triangles qualifies), the one nearest the micrometre point p; the first of
// equally near ones; nullptr when none is nearer than kFarDistance.
const TesselationVertex* nearestInteriorVertex(const TesselationVertex* vertices, int count,
                                               const std::array<double, 3>& p);

// Smallest distance from p to the 15 samples a + (b-a)i/5 + (c-a)j/5
// (i, j >= 0, i + j <= 4) of each triangle of `vertex`, in micrometres;
// kFarDistance when there is no sample.
double sampledSurfaceDistance(const TesselationVertex& vertex, const std::array<double, 3>& p);

// What the labelling reads from SurfaceTesselation.
struct TrackRegionInput {
  const quorvel::Volume<unsigned char>* binaryVolume = nullptr;  // non-zero inside
  int xrange = 0;
  int yrange = 0;
  const TesselationVertex* vertices = nullptr;
  int vertexCount = 0;
};

// Clamps ix, iy from above, sets RegionLabel (2 inside, 0 outside or beyond
// the volume, 1 within kBorderDistance of the surface) and DistanceToSurface
// (negative inside) of every location of the track rows 0..MaxTrackNo. Writes "30" before
// the row of id 30.
void labelTrackLocations(TrackTable& table, int MaxTrackNo, int NumOfTimesteps,
                         const TrackRegionInput& in, std::ostream& os);

// The per-step listing of the labels.
void writeTrackResults(const TrackTable& table, int MaxTrackNo, int NumOfTimesteps,
                       std::ostream& os);

struct TrackClassification {
  TrackClassCounts counts;
  // First and last distance of the tracks of class 000, and their number.
  double firstDistanceSum = 0.0;
  double lastDistanceSum = 0.0;
  int count000 = 0;
};

// Writes each track's locations up to its first absence and classes it. A
// track present to the last step ends with its last location.
TrackClassification classifyTracks(const TrackTable& table, int MaxTrackNo, int NumOfTimesteps,
                                   std::ostream& os);

// The summary of the classification.
void writeClassificationSummary(const TrackClassification& c, std::ostream& os);
