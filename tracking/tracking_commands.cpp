/*
 * Adapts the CellTracking interface to the library's free functions, with each override passing
 * its arguments on unchanged.
 */
#include "tracking/tracking_commands.h"

namespace quorvel {
namespace {

class TrackingCommands : public CellTracking {
 public:
  void trackCells(SurfaceTesselation& st) override { runTimeCourseTracker(st); }
  void readCellTracks(SurfaceTesselation& st) override { readCellTrackFile(st); }
  void analyzeCellTracks(SurfaceTesselation& st, int maxTrackNo, int numOfTimesteps,
                         int numOfTracks) override {
    analyzeCellTrackTable(st, maxTrackNo, numOfTimesteps, numOfTracks);
  }
};

}  // namespace

CellTracking& trackingCommands() {
  // Built on the first call and kept until exit, so callers may hold the reference.
  static TrackingCommands commands;
  return commands;
}

}  // namespace quorvel
