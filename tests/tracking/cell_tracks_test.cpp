// readCellTracks and analyzeCellTracks of SurfaceTesselation, end to end on a
// small cell-track file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <sstream>

#include "platform/log.h"
#include "platform/prompts.h"
#include "platform/settings.h"
#include "segmentation/surface_tesselation.h"
#include "support/qt_app.h"
#include "tracking/tracking_commands.h"

namespace {

// Each test writes a cell-track file into its own temporary directory, adjusts the prepared
// SurfaceTesselation where needed and calls run(). The returned log is the main thing checked,
// because the analysis reports as text; fields such as trackTable show what was stored. The track
// path lives in shared settings, so it is swapped in SetUp and put back in TearDown.
class CellTracks : public testing::Test {
 protected:
  void SetUp() override {
    ensureQtApp();
    ASSERT_TRUE(dir.isValid());
    previousPath = quorvel::settings().cellTrackPath;
    quorvel::settings().cellTrackPath = dir.filePath("tracks.txt");
    st = std::make_unique<SurfaceTesselation>("", 0, "", 0, 0, 0, 0, 0);
    st->setCellTracking(&quorvel::trackingCommands());
    // As a stack loader and a surface file would leave them.
    st->xmin = st->ymin = 1;
    st->xrange = st->yrange = 50;
    // With these values a file position (x, y, z) becomes voxel (x - 1, y - 1, 2 * z + 15), and
    // the printed position is that index divided by the scaling: 12 21 3 gives (11, 20, 21) and
    // 0.11|0.2|0.21.
    st->XSCALING = st->YSCALING = st->ZSCALING = 100;
    st->voxelSizeX = st->voxelSizeY = 1.0;
    st->binaryVolume.reset(50, 50, 60, 0);
  }
  void TearDown() override { quorvel::settings().cellTrackPath = previousPath; }
  void writeTracks(const char* text) {
    // WriteOnly truncates, so a second call in one test replaces the first file, and the
    // destructor of f closes it before run() reads it.
    QFile f(quorvel::settings().cellTrackPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  std::string run() {
    std::ostringstream out;
    quorvel::ScopedLogCapture capture(out);
    // One call covers both jobs: the expected logs show the analysis following the reading.
    st->readCellTracks();
    return out.str();
  }
  QTemporaryDir dir;
  QString previousPath;
  std::unique_ptr<SurfaceTesselation> st;
};

// Track 1 has one location, in an empty voxel, and is the single 000 case. Track 2 goes straight
// from label 0 to label 2 without a 1 between, so it falls under num022, one of the groups
// expected to stay at zero. The start and end totals of 1 therefore count track 1 alone.
TEST_F(CellTracks, EveryLineOfASmallRun) {
  writeTracks(
      "T 2 0 11 21 3\n"
      "T 2 1 12 21 3\n"
      "T 0 0 5 5 -1\n"
      "T 1 0 31 31 1\n\n");
  st->binaryVolume.at(11, 20, 21) = 1;  // track 2's second location
  // The record with id 0 is not stored: its row keeps label -1 and zero positions. The blank line
  // at the end of the file is not reported as a skipped record.
  const std::string expected =
      "file opened!\n"
      "MaxTrackNo = 2\n"
      "MaxTime    = 1\n"
      "NumOfTracks=3\n"
      "NumOfTimesteps=2\n"
      "file read, number of timesteps = 2\n"
      "0 : label=-1 ->0|0|0;;   0|0|0;;   \n"
      "1 : label=1 ->0.3|0.3|0.17;;   0|0|0;;   \n"
      "2 : label=2 ->0.1|0.2|0.21;;   0.11|0.2|0.21;;   \n"
      "XSCALING=100\n"
      "YSCALING=100\n"
      "ZSCALING=100\n"
      "Starting analyze cell tracks ...\n"
      "Center of GC is at 0 0 0\n"
      "Averagedist2nb=0\n"
      "Average Dwell Time = 1 seconds\n"
      "=======================RESULTS========================================\n"
      "track-id : 1 --> \n"
      "0.3 0.3 0.17-> @ 0  ||  0 0 0-> @ -1  ||  \n"
      "\n"
      "track-id : 2 --> \n"
      "0.1 0.2 0.21-> @ 0  ||  0.11 0.2 0.21-> @ 2  ||  \n"
      "\n"
      "Track-ID Timestep x y z RegionLabel DistanceToSurface\n"
      "1 0 31 31 1 0 1e+06\n"
      "\n"
      "2 0 11 21 3 0 1e+06\n"
      "2 1 12 21 3 2 -1e+06\n"
      "\n"
      "Cell behaviour classification:\n"
      "==============================\n"
      "num000=1\n"
      "num010=0\n"
      "num011=0\n"
      "num012=0\n"
      "--------\n"
      "num111=0\n"
      "num112=0\n"
      "num110=0\n"
      "num100=0\n"
      "num101=0\n"
      "num121=0\n"
      "num122=0\n"
      "--------\n"
      "num222=0\n"
      "num212=0\n"
      "num210=0\n"
      "num211=0\n"
      "============\n"
      "# cell tracks starting in domain 0 = 1\n"
      "# cells tracks starting in domain 2 = 0\n"
      "# cells tracks ending   in domain 0 = 1\n"
      "# cells tracks ending   in domain 2 = 0\n"
      "-------------\n"
      "# cells tracks starting in domain 1 = 0\n"
      "# cells tracks ending   in domain 1 = 0\n"
      "============\n"
      "----the following should be zero, otherwise the border region is two thin :----\n"
      "num020=0\n"
      "num021=0\n"
      "num022=1\n"
      "num102=0\n"
      "num120=0\n"
      "num202=0\n"
      "num200=0\n"
      "num201=0\n"
      "Change in distance from surface comparing first and last location in 000 class:\n"
      "Average FirstLocationDistSurface=1e+06\n"
      "Average LastLocationDistSurface=1e+06\n"
      "ZSTACK_MIN=0\n"
      "ZSTACK_MAX=0\n"
      "CellTrackZ_MIN=0.17\n"
      "CellTrackZ_MAX=0.21\n"
      "trackrealminz=-1\n"
      "trackrealmaxz=3\n"
      "surfacerealminz=0\n"
      "surfacerealmaxz=0\n";
  EXPECT_EQ(run(), expected);
  EXPECT_EQ(st->MaxTrackNo, 2);
  EXPECT_EQ(st->NumOfTimesteps, 2);
  ASSERT_EQ(st->trackTable.size(), 3u);
  EXPECT_EQ(st->trackTable[2][1].RegionLabel, 2);
  // The raw z range does include the id 0 record, while CellTrackZ_MIN does not: z = -1 would give
  // (2 * -1 + 15) / 100 = 0.13, below the printed 0.17.
  EXPECT_EQ(st->trackrealminz, -1.0);
}

TEST_F(CellTracks, SkippedRecordsAreCountedInOneLine) {
  // Id 10000 is one past the limit and step -2 is negative, so the maxima come from the last
  // record alone. The leading word of a record is not checked against T.
  writeTracks("a 10000 0 1 1 1\nb 3 -2 1 1 1\nc 3 1 20 20 2\n");
  const std::string out = run();
  // A backward search from position 0 can match only at the very start, so this compares a prefix
  // and leaves the rest of the log open.
  EXPECT_EQ(out.rfind("file opened!\n"
                      "cell-track file: skipped 2 records (track id outside 0..9999, negative "
                      "time step, unreadable number or incomplete record)\n"
                      "MaxTrackNo = 3\n"
                      "MaxTime    = 1\n",
                      0),
            0u)
      << out;
  EXPECT_EQ(st->trackTable.size(), 4u);
}

TEST_F(CellTracks, MissingFileGivesAnEmptyTableAndTheAnalysisRuns) {
  QFile::remove(quorvel::settings().cellTrackPath);
  const std::string out = run();
  // The table is sized by the maxima plus one, so without any record it still has one row of one
  // step for the analysis to walk.
  EXPECT_EQ(out.rfind("could not open file.\n"
                      "MaxTrackNo = 0\n"
                      "MaxTime    = 0\n"
                      "NumOfTracks=0\n"
                      "NumOfTimesteps=1\n"
                      "file read, number of timesteps = 1\n"
                      "0 : label=-1 ->0|0|0;;   \n",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("Starting analyze cell tracks ...\n"), std::string::npos);
  EXPECT_NE(out.find("num000=0\n"), std::string::npos);
  EXPECT_EQ(st->NumOfTimesteps, 1);
  ASSERT_EQ(st->trackTable.size(), 1u);
}

// Runs in the given working directory, restored afterwards.
struct InDirectory {
  explicit InDirectory(const QString& path) { QDir::setCurrent(path); }
  ~InDirectory() { QDir::setCurrent(previous); }
  // Initialised before the constructor body runs, so it holds the directory being left, not the
  // new one.
  QString previous = QDir::currentPath();
};

TEST_F(CellTracks, WithoutSegmentedVolumeTheAnalysisStops) {
  writeTracks("a 3 1 20 20 2\n");
  st->binaryVolume.clear();
  InDirectory cwd(dir.path());  // no red series here
  const std::string out = run();
  EXPECT_NE(out.find("ZSCALING=100\n"
                     "no segmented volume (binaryVolume) loaded: cell tracks not analysed\n"
                     "ZSTACK_MIN=0\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Starting analyze"), std::string::npos);
  // The -1 says that the analysis never labelled this location; an analysed one outside the object
  // would have 0.
  EXPECT_EQ(st->trackTable[3][1].RegionLabel, -1);  // the table is read all the same
}

// Without a volume the red series of the working directory is read: a
// location on its one red voxel lies inside the object.
TEST_F(CellTracks, WithoutSegmentedVolumeTheRedSeriesIsRead) {
  writeTracks("a 3 1 20 20 2\n");
  st->binaryVolume.clear();
  st->nslices = 4;
  st->zReplicationFactor = 6;
  InDirectory cwd(dir.path());
  // The location's voxel (19, 19, 2 * 2 + 15) lies in slice 19 / 6 = 3,
  // whose pixel (20, 20) holds it (the series drops a one-pixel frame).
  for (int j = 0; j < 4; ++j) {
    // The 52 pixels are the 50 of xrange plus one frame pixel on each side. PNG is lossless, so
    // the single red pixel reads back unchanged.
    QImage slice(52, 52, QImage::Format_RGB32);
    slice.fill(qRgb(0, 0, 0));
    if (j == 3) slice.setPixel(20, 20, qRgb(200, 0, 0));
    ASSERT_TRUE(slice.save(QString("A_red%1.png").arg(10 + j)));
  }
  quorvel::ScriptedPrompts script;
  // The answer names the first slice; the other three are found from it, giving 4 * 6 = 24 layers.
  script.answer("A_red10.png");
  quorvel::ScopedPrompts prompts(script);
  const std::string out = run();
  EXPECT_NE(out.find("ZSCALING=100\n"
                     "no segmented volume (binaryVolume) loaded: reading the A_red series of "
                     "the working directory\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Starting analyze cell tracks ...\n"), std::string::npos);
  EXPECT_EQ(st->binaryVolume.nz(), 24);
  EXPECT_EQ(st->trackTable[3][1].RegionLabel, 2);
  EXPECT_EQ(st->trackTable[3][1].iz, 19);
}

TEST_F(CellTracks, WithoutScalingsNothingIsRead) {
  writeTracks("a 3 1 20 20 2\n");
  // Positions are divided by the scalings, so a single zero is enough to refuse. The check comes
  // before the file is opened, as the log has no line about opening it.
  st->ZSCALING = 0;
  st->trackTable.assign(2, std::vector<TrackLocation>(1));
  const std::string out = run();
  EXPECT_EQ(out,
            "cell tracks not read: the position scalings are not set (XSCALING=100 "
            "YSCALING=100 ZSCALING=0); load a stack and a surface tesselation first\n");
  EXPECT_EQ(st->trackTable.size(), 2u);
}

TEST_F(CellTracks, ATableTooLargeIsRefusedAndTheOldOneKept) {
  // The size is (highest id + 1) times (highest step + 1): 10000 * 10001 is 100010000 locations.
  writeTracks("a 9999 10000 20 20 2\n");
  st->trackTable.assign(2, std::vector<TrackLocation>(1));
  st->MaxTrackNo = 1;
  const std::string out = run();
  EXPECT_NE(out.find("cell tracks not read: a table of 10000 tracks by 10001 time steps exceeds "
                     "8388608 locations\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("file read"), std::string::npos);
  // This step gives 2147483648 time steps, one more than a 32-bit int holds, so the count needs a
  // wider type.
  writeTracks("a 1 2147483647 20 20 2\n");
  EXPECT_NE(run().find("NumOfTimesteps=2147483648\n"
                       "cell tracks not read: a table of 2 tracks by 2147483648 time steps"),
            std::string::npos);
  EXPECT_EQ(st->trackTable.size(), 2u);
  // The maximum must stay with the table it describes: highest id 1, two rows.
  EXPECT_EQ(st->MaxTrackNo, 1);
}

// Records far apart in id and time step ask for a table far larger than they
// can fill: refused in one line before anything is allocated or listed.
TEST_F(CellTracks, ATableFarBeyondItsRecordsIsRefusedAndTheOldOneKept) {
  // A valid file of ten tracks over thirteen steps.
  std::string valid;
  for (int id = 1; id <= 10; ++id)
    for (int step = 0; step < 13; ++step)
      valid += "T " + std::to_string(id) + " " + std::to_string(step) + " " +
               std::to_string(10 + step) + ".25 " + std::to_string(20 + id) + ".5 3.75\n";
  std::string oneStepChanged = valid;
  const std::string record = "T 4 7 17.25 24.5 3.75\n";
  const size_t at = oneStepChanged.find(record);
  ASSERT_NE(at, std::string::npos);
  oneStepChanged.replace(at, record.size(), "T 4 600001 17.25 24.5 3.75\n");
  ASSERT_GT(valid.size(), 2500u);

  struct Case {
    const char* what;
    std::string text;
    const char* refusal;
  };
  // Both tables stay below the general limit of 8388608 locations, so it is the limit tied to the
  // record count that refuses them: 10 * 838860 is 8388600 and 11 * 600002 is 6600022. The first
  // text has no line end and still counts as one record.
  const Case cases[] = {
      {"17 bytes", "T 9 838859 5 5 5",
       "cell tracks not read: a table of 10 tracks by 838860 time steps is far more than the "
       "file's 1 records can fill (at most 65536 locations)\n"},
      {"one step of a valid file changed", oneStepChanged,
       "cell tracks not read: a table of 11 tracks by 600002 time steps is far more than the "
       "file's 130 records can fill (at most 65536 locations)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeTracks(c.text.c_str());
    st->trackTable.assign(2, std::vector<TrackLocation>(1));
    st->MaxTrackNo = 1;
    st->NumOfTimesteps = 1;
    const std::string out = run();
    // The failure message is cut, since the listing of such a table would be huge.
    EXPECT_NE(out.find(c.refusal), std::string::npos) << out.substr(0, 2000);
    EXPECT_LT(out.size(), 400u);
    EXPECT_EQ(out.find("file read"), std::string::npos);
    EXPECT_EQ(st->trackTable.size(), 2u);
    EXPECT_EQ(st->MaxTrackNo, 1);
    EXPECT_EQ(st->NumOfTimesteps, 1);
  }

  // The file as it was reads and is analysed.
  writeTracks(valid.c_str());
  const std::string out = run();
  EXPECT_NE(out.find("file read, number of timesteps = 13\n"), std::string::npos);
  // The ids run from 1 to 10, and the unused row 0 makes eleven.
  EXPECT_EQ(st->trackTable.size(), 11u);
}

}  // namespace
