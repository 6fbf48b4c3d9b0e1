// The tracking commands of SurfaceTesselation hand the object itself to the
// installed CellTracking, and say so when none is installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured_tesselation.h"
#include "segmentation/cell_tracking.h"

namespace {

// Keeps a record of what reaches the interface: the commands append their names in order of
// arrival, so one vector comparison checks both which ran and in what sequence, while seen holds
// only the object of the latest call.
struct RecordingTracking : quorvel::CellTracking {
  std::vector<std::string> calls;
  const SurfaceTesselation* seen = nullptr;
  void trackCells(SurfaceTesselation& st) override {
    seen = &st;
    calls.push_back("trackCells");
  }
  void readCellTracks(SurfaceTesselation& st) override {
    seen = &st;
    calls.push_back("readCellTracks");
  }
  void analyzeCellTracks(SurfaceTesselation& st, int maxTrackNo, int numOfTimesteps,
                         int numOfTracks) override {
    seen = &st;
    calls.push_back("analyzeCellTracks " + std::to_string(maxTrackNo) + " " +
                    std::to_string(numOfTimesteps) + " " + std::to_string(numOfTracks));
  }
};

TEST(CellTrackingCommands, EachCommandReachesTheInstalledTrackingWithItsObject) {
  CapturedTesselation t;
  t.make("", 0, 0, 0, 0, 0, 0);
  RecordingTracking tracking;
  t.st->setCellTracking(&tracking);
  // The interface's trackCells takes only the object, so 2 and 15 leave no trace in the recorded
  // entry, whereas the three numbers given to analyzeCellTracks show up as 4 5 6.
  t.st->trackCells(2, 15);
  t.st->readCellTracks();
  t.st->analyzeCellTracks(4, 5, 6);
  EXPECT_EQ(tracking.calls,
            (std::vector<std::string>{"trackCells", "readCellTracks", "analyzeCellTracks 4 5 6"}));
  EXPECT_EQ(tracking.seen, t.st.get());
  // make has already dropped the constructor's line, so text found here would come from the
  // commands themselves.
  EXPECT_EQ(t.out.str(), "");
}

TEST(CellTrackingCommands, WithoutTrackingEachCommandSaysSoAndChangesNothing) {
  CapturedTesselation t;
  t.make("", 0, 0, 0, 0, 0, 0);
  t.st->trackCells(0, 0);
  t.st->readCellTracks();
  t.st->analyzeCellTracks(1, 1, 1);
  EXPECT_EQ(t.out.str(),
            "cell tracking is not available\ncell tracking is not available\n"
            "cell tracking is not available\n");
  // The refused commands must leave the results as empty as they were after make.
  EXPECT_TRUE(t.st->trackTable.empty());
  EXPECT_TRUE(t.st->timeCourseObjects.isEmpty());
}

}  // namespace
