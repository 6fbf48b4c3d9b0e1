// The batch pipeline on a SurfaceTesselation: refusals, a stack that cannot be
// loaded, and the state a complete run leaves behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sstream>

#include "../labelled_stack_fixtures.h"
#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/surface_tesselation.h"
#include "support/qt_app.h"
#include "tools/stackgen/stackgen.h"

using namespace labelfix;

namespace {

// Holds what one batch run returned, printed and asked, so a test can check the three together.
struct BatchResult {
  bool ok = false;
  QStringList lines;
  quorvel::ScriptedPrompts prompts;
};

void runBatch(SurfaceTesselation& s, BatchResult& r) {
  std::ostringstream log;
  quorvel::ScopedLogCapture capture(log);
  quorvel::ScopedPrompts scoped(r.prompts);
  r.ok = s.analyzeDatasetBatch();
  r.lines = splitOutputLines(log.str());
}

// Lines printed during construction go to a stream that is dropped, which keeps them out of
// BatchResult::lines. The stream is declared before the capture so that it outlives it.
std::unique_ptr<SurfaceTesselation> makeStack(const QString& dir, int slices) {
  ensureQtApp();
  std::ostringstream quiet;
  quorvel::ScopedLogCapture capture(quiet);
  return std::make_unique<SurfaceTesselation>(dir, slices, "s", 60, 60, 1.0, 1.0, 4);
}

TEST(BatchPipeline, EmptyDataDirectoryIsRefusedBeforeAnyLoad) {
  auto s = makeStack(QString(), 3);
  BatchResult r;
  runBatch(*s, r);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.lines,
            QStringList({QString(82, '#'), "No data-set directory given: nothing is written."}));
  // A failed load raises a prompt, as the next test shows, so an empty call list means no slice
  // was tried.
  EXPECT_TRUE(r.prompts.calls.empty());
}

TEST(BatchPipeline, MissingFirstSliceStopsBeforeAnythingIsWritten) {
  QTemporaryDir tmp;
  const QString dir = tmp.filePath("set1");
  ASSERT_TRUE(QDir().mkpath(dir));
  // The collection table lies in the parent directory. Giving it known content shows that a failed
  // run neither appends to it nor replaces it.
  ASSERT_TRUE(writeFileBytes(tmp.filePath("AllResults.txt"), "kept\n"));
  auto s = makeStack(dir, 3);
  BatchResult r;
  runBatch(*s, r);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.prompts.calls.size(), 1u);
  EXPECT_EQ(r.prompts.calls[0].title, "Opening image failed.");
  EXPECT_EQ(r.lines.last(),
            "Stack could not be loaded from " + dir + ": nothing analysed, no results written.");
  EXPECT_TRUE(r.lines.filter("Saving").isEmpty());
  EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(readFileBytes(tmp.filePath("AllResults.txt")), "kept\n");
}

TEST(BatchPipeline, StackWithoutVoxelsIsNotAnalysed) {
  QTemporaryDir tmp;
  const QString dir = tmp.filePath("set1");
  quorvel::stackgen::StackLayout layout;
  layout.width = 16;
  layout.height = 16;
  layout.slices = 1;
  ASSERT_TRUE(quorvel::stackgen::writeStack(dir, "s", layout));
  // One slice image exists, but the stack is made with 0 slices. The image size is therefore known
  // (16 pixels give a range of 14) while the voxel count is 14 * 14 * 0 = 0.
  auto s = makeStack(dir, 0);
  BatchResult r;
  runBatch(*s, r);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.lines.last(),
            "The stack holds no voxels (xrange=14 yrange=14 nslices=0): nothing analysed, no "
            "results written.");
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath("AllResults.txt")));
  EXPECT_FALSE(QFileInfo::exists(dir + "/Results.txt"));
  // The message above still names 14; the refusal then leaves the ranges reset.
  EXPECT_EQ(s->xrange, 0);
}

TEST(BatchPipeline, CompleteRunLeavesNoStackButKeepsTheMeasures) {
  QTemporaryDir tmp;
  const QString dir = tmp.filePath("set1");
  quorvel::stackgen::StackLayout layout;
  layout.width = 48;
  layout.height = 40;
  layout.slices = 6;
  layout.blobCount = 4;
  ASSERT_TRUE(quorvel::stackgen::writeStack(dir, "s", layout));
  auto s = makeStack(dir, 6);
  BatchResult r;
  runBatch(*s, r);
  ASSERT_TRUE(r.ok) << r.lines.join("\n").toStdString();
  // The release of the stack prints these lines, so it must come after all saving.
  EXPECT_EQ(r.lines.mid(r.lines.size() - 2),
            QStringList({"Dealloc before label", "Dealloc successful."}));

  EXPECT_EQ(s->getNumberOfSlices(), 0);
  EXPECT_EQ(s->xrange, 0);
  EXPECT_EQ(s->yrange, 0);
  EXPECT_TRUE(s->voxelData.empty());
  EXPECT_TRUE(s->classMap.empty());
  EXPECT_TRUE(s->greenLabels.empty());
  EXPECT_TRUE(s->blueLabels.empty());
  EXPECT_TRUE(s->labelColours.empty());
  EXPECT_TRUE(s->greenInterfacing.empty());
  EXPECT_TRUE(s->blueInterfaceArea.empty());
  // The volumes and interfacing arrays are gone, but the component sizes stay, one entry per green
  // label including the background.
  EXPECT_EQ(s->componentSizes.size(), static_cast<size_t>(s->greenLabelCount));
  EXPECT_GT(s->NumberGreenComponents, 0);
  const QStringList table = readTextLines(dir + "/Results.txt");
  ASSERT_EQ(table.size(), 3);
  // Row 2 holds the values and its column 1 the green component count, so the file must agree with
  // the member that outlives the release.
  EXPECT_EQ(table.at(2).split(' ').at(1).toInt(), s->NumberGreenComponents);

  // Nothing reads the released volumes: the save steps now find no stack.
  std::ostringstream log;
  quorvel::ScopedLogCapture capture(log);
  // The refusal depends on the label volumes being empty, not on the measures, which are still set
  // here.
  EXPECT_FALSE(s->writeResultFiles());
  EXPECT_EQ(splitOutputLines(log.str()).last(), "No labelled stack loaded: no results written.");
}

}  // namespace
