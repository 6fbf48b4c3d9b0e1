// The cell-tracking commands of SurfaceTesselation as an interface: the
// tracking library implements it and the main window installs it, so the
// segmentation library never needs the tracking code.
#pragma once

class SurfaceTesselation;

namespace quorvel {

class CellTracking {
 public:
  virtual ~CellTracking() = default;
  // The time-course tracker: its dialogs, then the tracked objects into
  // st.timeCourseObjects.
  virtual void trackCells(SurfaceTesselation& st) = 0;
  // Reads the cell-track file into st.trackTable and analyses it.
  virtual void readCellTracks(SurfaceTesselation& st) = 0;
  // Labels, measures and classifies st.trackTable against the segmented object.
  virtual void analyzeCellTracks(SurfaceTesselation& st, int maxTrackNo, int numOfTimesteps,
                                 int numOfTracks) = 0;
};

}  // namespace quorvel
