// The trackCells slot: its four dialogs, cancelling each of them, the fields
// it sets and those it must leave alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <sstream>

#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/surface_tesselation.h"
#include "segmentation/time_course_object.h"
#include "support/qt_app.h"
#include "time_course_fixtures.h"
#include "tracking/tracking_commands.h"

using tctest::background;
using tctest::infoBytes;
using tctest::writeFile;

namespace {

// Runs the trackCells slot of a SurfaceTesselation on small time course directories in a temporary
// base, with scripted answers in place of its dialogs. SetUp writes two time steps; the tests then
// go through runWith, which plays the answers, captures the log and returns it. The checks read
// that text, the recorded dialog calls and the object's public fields. The stack extents get
// values that differ from those of the time course, so a write to the wrong field shows after a
// run.
class TrackCellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureQtApp();
    ASSERT_TRUE(dir.isValid());
    {
      // The constructor's log lines go to a stream dropped at the end of this block, so they stay
      // out of the test output.
      std::ostringstream constructorLines;
      quorvel::ScopedLogCapture capture(constructorLines);
      st = std::make_unique<SurfaceTesselation>("", 0, "", 0, 0, 0.0, 0.0, 0);
    }
    st->setCellTracking(&quorvel::trackingCommands());
    // A loaded stack's extents, which the tracker must not touch.
    st->xrange = 50;
    st->yrange = 40;
    st->nslices = 7;
    // The cell of t001 at x 11 lies one voxel from the first cell of t000 at x 10 and far from the
    // second at x 80, which gives one link at distance 1.
    ASSERT_TRUE(writeFile(dir.filePath("t000/labelinfo_green.dat"),
                          infoBytes({background(), {1, 4, 10, 10, 10, 8}, {0, 0, 80, 80, 8, 27}})));
    ASSERT_TRUE(writeFile(dir.filePath("t001/labelinfo_green.dat"),
                          infoBytes({background(), {0, 0, 11, 10, 10, 8}})));
  }

  // Answers all four dialogs and runs the slot; returns the lines written.
  std::string runAnswered(const QString& base, const QString& initial, int steps, int slices) {
    quorvel::ScriptedPrompts p;
    // The answers are used up in the order in which the slot asks, so this chain must follow the
    // order of its dialogs.
    p.answer(base).answer(initial).answer(steps).answer(slices);
    return runWith(p);
  }

  std::string runWith(quorvel::ScriptedPrompts& p) {
    // Declared before the capture, the stream outlives it; the returned string is copied before
    // either scope ends.
    std::ostringstream lines;
    quorvel::ScopedPrompts prompts(p);
    quorvel::ScopedLogCapture capture(lines);
    st->trackCells(0, 0);
    return lines.str();
  }

  // The runs set timeCourseSlices to 12 or 5, so a tracker that wrote its slice count into nslices
  // would fail here.
  void expectStackUntouched() {
    EXPECT_EQ(st->xrange, 50);
    EXPECT_EQ(st->yrange, 40);
    EXPECT_EQ(st->nslices, 7);
    EXPECT_EQ(st->getNumberOfSlices(), 7);
  }

  QTemporaryDir dir;
  std::unique_ptr<SurfaceTesselation> st;
};

TEST_F(TrackCellsTest, AsksFourDialogsAndKeepsItsOwnExtents) {
  quorvel::ScriptedPrompts p;
  p.answer(dir.path()).answer(dir.filePath("t000")).answer(3).answer(12);
  const std::string lines = runWith(p);

  ASSERT_EQ(p.calls.size(), 4u);
  const QString cwd = QDir::currentPath();
  EXPECT_EQ(p.calls[0].kind, "directory");
  EXPECT_EQ(p.calls[0].title, "Select time course data base directory");
  EXPECT_EQ(p.calls[0].text, cwd);
  EXPECT_EQ(p.calls[1].kind, "directory");
  EXPECT_EQ(p.calls[1].title, "Select initial timestep directory");
  EXPECT_EQ(p.calls[1].text, cwd);
  const struct {
    const char* label;
    double max;
  } integers[] = {{"Enter number of time steps:", 1000},
                  {"Enter number of slices per timestep:", 100}};
  // The integer dialogs are calls 2 and 3. Each opens with 0 although its minimum is 1.
  for (int i = 0; i < 2; ++i) {
    const auto& c = p.calls[2 + i];
    EXPECT_EQ(c.kind, "integer");
    EXPECT_EQ(c.title, "Parameter definition");
    EXPECT_EQ(c.text, integers[i].label);
    EXPECT_EQ(c.value, 0);
    EXPECT_EQ(c.min, 1);
    EXPECT_EQ(c.max, integers[i].max);
  }

  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // length 5 is that of "/t000", the initial path without the base but with its separator.
  EXPECT_EQ(lines.rfind("trackCells ...\nSubDirNameLength = 5\n", 0), 0u) << lines;
  EXPECT_NE(lines.find("NumberOfTimesteps=3\nNumberOfSlices=12\n"), std::string::npos);
  EXPECT_NE(lines.find("4D connected component found: label(t0)=1 connected with label(t1)=1 at "
                       "dist = 1\n"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("\nAverage cell speed (voxels/timesteps) = 1\n"), std::string::npos);

  EXPECT_EQ(st->timeCourseXRange, 218);
  EXPECT_EQ(st->timeCourseYRange, 218);
  EXPECT_EQ(st->timeCourseSlices, 12);
  EXPECT_EQ(st->NumberOfTimesteps, 3);
  expectStackUntouched();
  // Three steps are asked for but only t000 and t001 exist. The first gives objects 0 and 1, the
  // second gives object 2, and the missing step adds none.
  ASSERT_EQ(st->timeCourseObjects.size(), 3);
  EXPECT_EQ(st->timeCourseObjects[0]->successor, st->timeCourseObjects[2]);
  EXPECT_TRUE(st->timeCourseObjects[0]->interfacing);
}

TEST_F(TrackCellsTest, EachCancelledDialogEndsTheRun) {
  // A first run leaves objects that no cancelled run may disturb.
  runAnswered(dir.path(), dir.filePath("t000"), 3, 12);
  ASSERT_EQ(st->timeCourseObjects.size(), 3);
  const QList<TimeCourseObject*> before = st->timeCourseObjects;

  // Cancels each dialog in turn and also answers each directory dialog with an empty string, which
  // must count as a cancel: six runs in all.
  for (int cancelAt = 0; cancelAt < 4; ++cancelAt) {
    for (bool emptyString : {false, true}) {
      if (emptyString && cancelAt >= 2) continue;  // only directories answer strings
      SCOPED_TRACE(cancelAt);
      SCOPED_TRACE(emptyString);
      // 218 must come back even when the first dialog is cancelled, so the range is set before
      // anything is asked.
      st->timeCourseXRange = 0;
      st->timeCourseSlices = 12;
      quorvel::ScriptedPrompts p;
      const QString dirs[] = {dir.path(), dir.filePath("t001")};
      // For cancelAt 3 the answers are the base, t001 and 2 steps, which differ from the first
      // run, so the cancel comes as late as it can.
      for (int i = 0; i < cancelAt; ++i) {
        if (i < 2)
          p.answer(dirs[i]);
        else
          p.answer(i == 2 ? 2 : 5);
      }
      if (emptyString)
        p.answer(QString());
      else
        p.cancel();
      EXPECT_EQ(runWith(p), "trackCells ...\n");
      EXPECT_EQ(p.calls.size(), size_t(cancelAt + 1));
      EXPECT_EQ(st->timeCourseXRange, 218);
      EXPECT_EQ(st->timeCourseSlices, 12);
      // The lists hold pointers, so this compares the identity of the objects and not their
      // contents.
      EXPECT_EQ(st->timeCourseObjects, before);
      expectStackUntouched();
    }
  }
}

// The second base holds one step with one cell. One object must remain rather than four, with
// index and trackId starting again at 0 and 1.
TEST_F(TrackCellsTest, SecondRunReleasesTheFirstRunsObjects) {
  runAnswered(dir.path(), dir.filePath("t000"), 3, 12);
  ASSERT_EQ(st->timeCourseObjects.size(), 3);

  QTemporaryDir second;
  ASSERT_TRUE(writeFile(second.filePath("run_t000/labelinfo_green.dat"),
                        infoBytes({background(), {0, 0, 3, 3, 3, 1}})));
  const std::string lines = runAnswered(second.path(), second.filePath("run_t000"), 2, 5);
  // The prefix is "/run_t000" without its three digits.
  EXPECT_NE(lines.find("SubDirPrefix = /run_t\n"), std::string::npos) << lines;
  ASSERT_EQ(st->timeCourseObjects.size(), 1);
  const TimeCourseObject* o = st->timeCourseObjects[0];
  EXPECT_EQ(o->index, 0);
  EXPECT_EQ(o->centerX, 3);
  EXPECT_EQ(o->trackId, 1);
  EXPECT_EQ(o->successor, nullptr);
  EXPECT_EQ(o->predecessor, nullptr);
  EXPECT_EQ(st->timeCourseSlices, 5);
  EXPECT_EQ(st->NumberOfTimesteps, 2);
  expectStackUntouched();
}

// The directories are checked after all four dialogs are answered. The whole log is compared, so
// nothing may follow the refusal, and the first run's objects stay in the list.
TEST_F(TrackCellsTest, InitialDirectoryOutsideTheBaseEndsTheRun) {
  runAnswered(dir.path(), dir.filePath("t000"), 3, 12);
  const QList<TimeCourseObject*> before = st->timeCourseObjects;
  QTemporaryDir other;
  const std::string lines = runAnswered(dir.path(), other.path(), 3, 12);
  EXPECT_EQ(lines, "trackCells ...\nInitial timestep directory " + other.path().toStdString() +
                       " does not lie inside the time course data base directory " +
                       dir.path().toStdString() + ": nothing tracked\n");
  EXPECT_EQ(st->timeCourseObjects, before);
}

}  // namespace
