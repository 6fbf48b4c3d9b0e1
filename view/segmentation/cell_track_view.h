// The picture of the cell tracks: a cross per track location coloured by its
// region and grey links between consecutive locations, drawn through a GlSink
// with the selected track's locations on the log. It reads the track table and
// never writes it.
#pragma once

#include <ostream>
#include <vector>

#include "view/core/gl_sink.h"
#include "view/core/view_state.h"

struct TrackLocation;

namespace quorvel {

// What the track overlay reads.
struct CellTrackView {
  const std::vector<std::vector<TrackLocation>>* trackTable = nullptr;
  int MaxTrackNo = 0;
  int NumOfTimesteps = 0;
  double Averagedist2nb = 0.0;
  Point3d centre;  // the surface view's centre, so tracks and surface align
  bool showAllTracks = true;
};

// Axes, then per drawn track row a cross per location coloured by its region
// and grey links between consecutive locations; the selected track's locations
// are also written.
void drawCellTracks(const CellTrackView& v, int selected, GlSink& sink, std::ostream& log);

}  // namespace quorvel
