#include "view/segmentation/cell_track_view.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "segmentation/cell_track_location.h"
#include "view/core/gl_sink.h"

namespace {

using quorvel::RecordedColor;
using quorvel::RecordedSegment;
using quorvel::RecordingGlSink;

TrackLocation at(int id, double x, double rx, double ry, double rz, int region,
                 double distance = 0.0) {
  TrackLocation t;
  t.trackId = id;
  t.x = x;
  t.y = 0.2;
  t.z = 0.3;
  t.realX = rx;
  t.realY = ry;
  t.realZ = rz;
  t.RegionLabel = region;
  t.DistanceToSurface = distance;
  return t;
}

// Rows 0..3 over four steps: row 0 and row 3 carry no track; track 1 has a
// step without a location (x = 0) and a location with an unset region; track
// 2 walks through the other region colours.
class CellTrackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    table.assign(4, std::vector<TrackLocation>(4));
    table[1] = {at(1, 0.1, 500, 0, 250, 0, 12.5), at(1, 0.15, 1000, 500, 0, 1, -3),
                at(1, 0.0, 7, 7, 7, 2), at(1, 0.2, 0, 0, 0, -1)};
    table[2] = {at(2, 0.3, 0, 500, 0, 2), at(2, 0.3, 0, 1000, 0, 11), at(2, 0.3, 0, 1500, 0, 3),
                at(2, 0.3, 0, 2000, 0, 10)};
    view.trackTable = &table;
    view.MaxTrackNo = 3;
    view.NumOfTimesteps = 4;
    view.Averagedist2nb = 0.5;
  }
  std::vector<RecordedSegment> draw(int selected, std::string* text) {
    sink = RecordingGlSink();
    std::ostringstream log;
    quorvel::drawCellTracks(view, selected, sink, log);
    EXPECT_EQ(sink.misuseCount(), 0);
    *text = log.str();
    return sink.segments();
  }

  std::vector<std::vector<TrackLocation>> table;
  quorvel::CellTrackView view;
  RecordingGlSink sink;
};

const RecordedColor kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kViolet{0.5, 0, 1, 1},
    kYellow{1, 1, 0, 1}, kPink{1, 0.5, 0.5, 1}, kGrey{0.6, 0.6, 0.6, 1};

// The three arms of a cross of half-width 0.0025 centred at (x, y, z).
void expectCross(const std::vector<RecordedSegment>& s, size_t first, double x, double y, double z,
                 const RecordedColor& c) {
  ASSERT_LE(first + 3, s.size());
  const double h = 0.0025;
  EXPECT_NEAR(s[first].a.x, x - h, 1e-12);
  EXPECT_NEAR(s[first].b.x, x + h, 1e-12);
  EXPECT_NEAR(s[first].a.y, y, 1e-12);
  EXPECT_NEAR(s[first + 1].a.y, y - h, 1e-12);
  EXPECT_NEAR(s[first + 2].b.z, z + h, 1e-12);
  for (size_t i = first; i < first + 3; ++i) EXPECT_EQ(s[i].a.color, c) << "segment " << i;
}

TEST_F(CellTrackFixture, AllTracksColouredByRegionAndLinkedInGrey) {
  std::string text;
  const auto s = draw(1, &text);
  // Only the selected track writes its coordinates; no "track-id" text.
  EXPECT_EQ(text,
            "Averagedist2nb=0.5\ncoord : 0.1, 0.2, 0.3\ncoord : 0.15, 0.2, 0.3\n"
            "coord : 0.2, 0.2, 0.3\n");
  ASSERT_EQ(s.size(), 2u + 9 + 1 + 12 + 3);
  EXPECT_EQ(s[0].b.x, 2.0);  // the axes
  EXPECT_EQ(s[1].b.z, 1.0);
  expectCross(s, 2, 1.0, 0.0, 1.0, kRed);    // (500, 0, 250) -> (1, 0, 1)
  expectCross(s, 5, 2.0, 1.0, 0.0, kGreen);  // border
  expectCross(s, 8, 0.0, 0.0, 0.0, kGreen);  // region -1 keeps the colour before
  // One link: steps 1-2 and 2-3 have the absent step 2 at one end.
  EXPECT_EQ(s[11].a.color, kGrey);
  EXPECT_EQ(s[11].lineWidth, 1.0);
  EXPECT_NEAR(s[11].a.x, 1.0, 1e-12);
  EXPECT_NEAR(s[11].b.y, 1.0, 1e-12);
  expectCross(s, 12, 0.0, 1.0, 0.0, kViolet);
  expectCross(s, 15, 0.0, 2.0, 0.0, kPink);
  expectCross(s, 18, 0.0, 3.0, 0.0, kYellow);
  expectCross(s, 21, 0.0, 4.0, 0.0, kRed);
  for (size_t i = 24; i < 27; ++i) EXPECT_EQ(s[i].a.color, kGrey);
}

TEST_F(CellTrackFixture, SelectedTrackOnlyWritesItsLocations) {
  view.showAllTracks = false;
  std::string text;
  const auto s = draw(1, &text);
  EXPECT_EQ(text,
            "Averagedist2nb=0.5\ntrack-id : 1 --> \n(500,0,250)@0[12.5]  (1000,500,0)@1[-3]  "
            "(0,0,0)@-1[0]  coord : 0.1, 0.2, 0.3\ncoord : 0.15, 0.2, 0.3\n"
            "coord : 0.2, 0.2, 0.3\n");
  EXPECT_EQ(s.size(), 2u + 9 + 1);
}

TEST_F(CellTrackFixture, CentreShiftsTheTracksLikeTheSurface) {
  view.centre = {500, 0, 250};
  std::string text;
  const auto s = draw(-1, &text);
  expectCross(s, 2, 0.0, 0.0, 0.0, kRed);
}

TEST_F(CellTrackFixture, RowsWithoutTrackOrBeyondTheTableAreSkipped) {
  view.showAllTracks = false;
  std::string text;
  EXPECT_EQ(draw(3, &text).size(), 2u);  // row 3 has no track id
  EXPECT_EQ(draw(0, &text).size(), 2u);
  view.MaxTrackNo = 50;  // larger than the table: rows beyond it do not exist
  view.NumOfTimesteps = 9;
  view.showAllTracks = true;
  EXPECT_EQ(draw(-1, &text).size(), 27u);
  view.trackTable = nullptr;
  EXPECT_EQ(draw(1, &text).size(), 2u);
}

}  // namespace
