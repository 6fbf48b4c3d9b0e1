/*
 * Checks the reading of track text and its conversion to table entries. parseCellTracks yields the
 * records with the largest id and step, and buildTrackTable makes a table of that size, filled
 * using the settings from scaling. The last two tests pass single records to convertTrackRecord to
 * check the units, the rounding and the limits.
 */
#include "tracking/cell_track_file.h"

#include <gtest/gtest.h>

namespace {

// The three SCALING values differ, so dividing by that of the wrong axis shows up in the results.
TrackScaling scaling() {
  TrackScaling s;
  s.voxelSizeX = 1.09;
  s.voxelSizeY = 1.09;
  s.xmin = 1;
  s.ymin = 1;
  s.XSCALING = 100;
  s.YSCALING = 80;
  s.ZSCALING = 72;
  s.zReplicationFactor = 6;
  return s;
}

TEST(CellTrackFile, ParsesIdsStepsAndRowsThatAreNotTracks) {
  // The columns are a name, the id, the step and x, y, z. Blank lines, tabs, runs of spaces and a
  // carriage return must not count as skipped records.
  const QString text =
      "a 3 0 10.0 20.0 3.0\n"
      "b 7 4 30.0 40.0 6.0\n"
      "\n"
      "c 0 2 5.0 5.0 1.0\r\n"
      "d\t3 2 12.0 22.0   3.5   \n"
      "   \n\n";
  const CellTrackParse p = parseCellTracks(text);
  EXPECT_EQ(p.skipped, 0);
  EXPECT_EQ(p.MaxTrackNo, 7);
  EXPECT_EQ(p.maxStep, 4);
  EXPECT_EQ(p.NumOfTracks, 3);  // 0, 3 and 7
  ASSERT_EQ(p.records.size(), 4u);

  const TrackTableBuild b = buildTrackTable(p, scaling());
  // Rows run from 0 to the largest id and steps from 0 to the largest step, hence 8 and 5.
  ASSERT_EQ(b.table.size(), 8u);
  for (const auto& row : b.table) ASSERT_EQ(row.size(), 5u);
  // Row 0 is among the empty ones although the text has a record with id 0: that record fills no
  // row.
  for (int id : {0, 1, 2, 4, 5, 6}) {
    SCOPED_TRACE(id);
    for (const TrackLocation& t : b.table[id]) {
      EXPECT_EQ(t.trackId, -1);
      EXPECT_EQ(t.RegionLabel, -1);
      EXPECT_EQ(t.x, 0.0);
    }
  }
  EXPECT_EQ(b.table[3][0].trackId, 3);
  EXPECT_NE(b.table[3][0].x, 0.0);
  EXPECT_EQ(b.table[3][1].trackId, -1);
  EXPECT_EQ(b.table[3][1].x, 0.0);
  EXPECT_EQ(b.table[3][2].trackId, 3);
  EXPECT_EQ(b.table[3][2].realZ, 3.5);
  // Row 7 is marked by record 0, which holds no location.
  EXPECT_EQ(b.table[7][0].trackId, 7);
  EXPECT_EQ(b.table[7][0].x, 0.0);
  EXPECT_EQ(b.table[7][4].trackId, 7);
  EXPECT_EQ(b.table[7][4].realX, 30.0);
  // The z range of all records, id 0 included.
  EXPECT_EQ(b.trackrealminz, 1.0);
  EXPECT_EQ(b.trackrealmaxz, 6.0);
  // These limits leave out id 0: z = 3.0 gives 2 * 3 + 15 = 21 and z = 6.0 gives 27, while its z =
  // 1.0 would give 17.
  EXPECT_DOUBLE_EQ(b.cellTrackZMin, 21.0 / 72);
  EXPECT_DOUBLE_EQ(b.cellTrackZMax, 27.0 / 72);
}

TEST(CellTrackFile, EmptyTextGivesOneEmptyRow) {
  const CellTrackParse p = parseCellTracks(" \n\n ");
  EXPECT_EQ(p.records.size(), 0u);
  EXPECT_EQ(p.skipped, 0);
  EXPECT_EQ(p.MaxTrackNo, 0);
  EXPECT_EQ(p.maxStep, 0);
  EXPECT_EQ(p.NumOfTracks, 0);
  const TrackTableBuild b = buildTrackTable(p, scaling());
  ASSERT_EQ(b.table.size(), 1u);
  ASSERT_EQ(b.table[0].size(), 1u);
  // Without records the ranges keep their starting values, with the minimum above the maximum.
  EXPECT_EQ(b.trackrealminz, 100000.0);
  EXPECT_EQ(b.trackrealmaxz, -1000000.0);
  EXPECT_EQ(b.cellTrackZMin, 10000.0);
  EXPECT_EQ(b.cellTrackZMax, -10000.0);
}

TEST(CellTrackFile, RecordsOutsideTheModelAreSkippedAndCounted) {
  // In order: id too large, negative step, id not a number, a coordinate that is nan, negative id,
  // one good record, and a line that ends early.
  const QString text =
      "x 10000 1 1 1 1\n"
      "y 5 -1 1 1 1\n"
      "w abc 1 1 1 1\n"
      "v 4 1 1 nan 1\n"
      "u -1 0 1 1 1\n"
      "z 2 1 2 2 2\n"
      "q 4 1";
  const CellTrackParse p = parseCellTracks(text);
  EXPECT_EQ(p.skipped, 6);  // five bad records and the incomplete last one
  ASSERT_EQ(p.records.size(), 1u);
  // Skipped records do not raise the maximum; id 4 and id 5 leave it at 2.
  EXPECT_EQ(p.MaxTrackNo, 2);
  EXPECT_EQ(p.maxStep, 1);
  EXPECT_EQ(p.NumOfTracks, 1);
  // The largest id that is accepted.
  EXPECT_EQ(parseCellTracks("a 9999 0 1 1 1").MaxTrackNo, 9999);
}

TEST(CellTrackFile, MicrometreConversion) {
  struct Case {
    double x, y, z;
    int zRep;
    double realX, realY;
    int ix, iy, iz;
    double nz;  // normalised z times ZSCALING
  };
  // ix = trunc(x / 1.09 - 1 + 0.5); iz = trunc(2 z + 2.5 zRep + 0.5).
  const Case cases[] = {
      {10.0, 20.0, 3.0, 6, 10.0, 20.0, 8, 17, 21, 21.0},
      {0.5, 0.25, 3.0, 6, 1.0, 1.0, 0, 0, 21, 21.0},  // x and y raised to 1.0
      {10.0, 20.0, 1.25, 4, 10.0, 20.0, 8, 17, 13, 12.5},
      {10.0, 20.0, -9.0, 6, 10.0, 20.0, 8, 17, -2, -3.0},  // truncated toward zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    TrackScaling s = scaling();
    s.zReplicationFactor = c.zRep;
    CellTrackRecord r;
    r.id = 5;
    r.x = c.x;
    r.y = c.y;
    r.z = c.z;
    const TrackLocation t = convertTrackRecord(r, s);
    EXPECT_EQ(t.trackId, 5);
    EXPECT_EQ(t.realX, c.realX);
    EXPECT_EQ(t.realY, c.realY);
    // Unlike x and y, z is not raised to a minimum.
    EXPECT_EQ(t.realZ, c.z);
    EXPECT_EQ(t.ix, c.ix);
    EXPECT_EQ(t.iy, c.iy);
    EXPECT_EQ(t.iz, c.iz);
    // The normalised position leaves out the 0.5, which only serves the voxel index.
    EXPECT_DOUBLE_EQ(t.x, (c.realX / 1.09 - 1) / 100);
    EXPECT_DOUBLE_EQ(t.y, (c.realY / 1.09 - 1) / 80);
    EXPECT_DOUBLE_EQ(t.z, c.nz / 72);
    EXPECT_EQ(t.RegionLabel, -1);
  }
}

TEST(CellTrackFile, HugePositionsSaturateTheVoxelIndices) {
  CellTrackRecord r;
  r.id = 1;
  r.x = 1e300;
  r.z = -1e300;
  const TrackLocation t = convertTrackRecord(r, scaling());
  // Converting a double beyond the int range is undefined in C++, so the value has to be limited
  // before the cast.
  EXPECT_EQ(t.ix, std::numeric_limits<int>::max());
  EXPECT_EQ(t.iz, std::numeric_limits<int>::min());
}

}  // namespace
