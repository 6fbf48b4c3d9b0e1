/*
 * Draws cell tracks as crosses and grey links around v.centre and lists the selected track on the
 * log. The axes come first, so they appear even without a track table. Each drawn row is then
 * walked for its crosses and again for its links, with absent entries skipped by one shared test.
 */
#include "view/segmentation/cell_track_view.h"

#include <algorithm>

#include "platform/log.h"
#include "segmentation/cell_track_location.h"
#include "view/core/gl_shapes.h"

namespace quorvel {

namespace {

// A zero x marks an entry without a location; the real coordinates play no part in the test.
bool present(const TrackLocation& t) { return t.x != 0; }

// Region colours; false for a label that keeps the colour before it.
bool regionColour(int label, Colour3& c) {
  switch (label) {
    case 0:
    case 10:
      c = {1.0, 0.0, 0.0};
      return true;
    case 1:
      c = {0.0, 1.0, 0.0};
      return true;
    case 2:
      c = {0.5, 0.0, 1.0};
      return true;
    case 3:
      c = {1.0, 1.0, 0.0};
      return true;
    case 11:
      c = {1.0, 0.5, 0.5};
      return true;
    // c stays untouched here and the caller then sends no colour, so the cross takes the last one
    // the sink received.
    default:
      return false;
  }
}

}  // namespace

void drawCellTracks(const CellTrackView& v, int selected, GlSink& sink, std::ostream& log) {
  log << "Averagedist2nb=" << v.Averagedist2nb << endl;
  sink.begin(GlPrimitive::Lines);
  segmentEnds(sink, 0, 0, 0, 2, 0, 0);
  segmentEnds(sink, 0, 0, 0, 0, 0, 1);
  sink.end();
  if (v.trackTable == nullptr) return;
  const auto& table = *v.trackTable;
  const Point3d& c = v.centre;
  // The scale equals that of the micrometre tesselation picture, so tracks overlay the surface:
  // 250 from the centre becomes 0.5 in x and y but 1.0 in z.
  auto map = [&c](const TrackLocation& t) {
    return Point3d{(t.realX - c.x) / 500.0, (t.realY - c.y) / 500.0, (t.realZ - c.z) / 250.0};
  };

  // MaxTrackNo is the highest row index, hence the + 1; with MaxTrackNo 4 and a table of 3 rows, 3
  // are visited.
  const int rows = std::min<int>(v.MaxTrackNo + 1, static_cast<int>(table.size()));
  for (int i = 0; i < rows; ++i) {
    const std::vector<TrackLocation>& row = table[i];
    if (!(i == selected || v.showAllTracks) || row.empty() || row[0].trackId == -1) continue;
    const int steps = std::min<int>(v.NumOfTimesteps, static_cast<int>(row.size()));

    if (!v.showAllTracks) {
      log << "track-id : " << row[0].trackId << " --> " << endl;
      for (int k = 0; k < steps; ++k) {
        const TrackLocation& t = row[k];
        if (!present(t)) continue;
        log << "(" << t.realX << "," << t.realY << "," << t.realZ << ")@" << t.RegionLabel << "["
            << t.DistanceToSurface << "]  ";
      }
    }

    for (int k = 0; k < steps; ++k) {
      const TrackLocation& t = row[k];
      if (!present(t)) continue;
      Colour3 col;
      if (regionColour(t.RegionLabel, col)) sink.color(col.r, col.g, col.b);
      if (i == selected) log << "coord : " << t.x << ", " << t.y << ", " << t.z << endl;
      cross(sink, map(t), 0.0025);
    }

    // A gap breaks the line: with steps 0, 1 and 3 present, only 0-1 is linked.
    for (int k = 0; k + 1 < steps; ++k) {
      if (!present(row[k]) || !present(row[k + 1])) continue;
      const Point3d a = map(row[k]);
      const Point3d b = map(row[k + 1]);
      sink.color(0.6, 0.6, 0.6);
      sink.lineWidth(1.0);
      segment(sink, a, b);
    }
  }
}

}  // namespace quorvel
