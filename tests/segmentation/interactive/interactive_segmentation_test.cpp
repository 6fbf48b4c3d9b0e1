// Segmenting a stack chosen by one of its slice files, and saving the results
// of a manually loaded data set beside it.
#include "segmentation/interactive/interactive_segmentation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <sstream>

#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/surface_tesselation.h"
#include "support/file_helpers.h"
#include "support/qt_app.h"
#include "tools/stackgen/stackgen.h"

namespace {

// Builds an object with nothing loaded. Blue is fixed at 60 and only green varies between tests; a
// green of -1 selects dynamic thresholds.
std::unique_ptr<SurfaceTesselation> makeObject(int greenThreshold) {
  ensureQtApp();
  std::ostringstream quiet;
  quorvel::ScopedLogCapture capture(quiet);
  // Command-line values that differ from the chosen stack's, to show they are
  // not the ones used.
  return std::make_unique<SurfaceTesselation>("/nonexistent/cmdline", 3, "cmd", greenThreshold, 60,
                                              1.0, 1.0, 4);
}

// Runs f with its dialogs answered from prompts and returns the lines it logged. The prompts are
// passed by reference, so a test can inspect the recorded calls afterwards.
QStringList run(const std::function<void()>& f, quorvel::ScriptedPrompts& prompts) {
  std::ostringstream log;
  quorvel::ScopedLogCapture capture(log);
  quorvel::ScopedPrompts scoped(prompts);
  f();
  return splitOutputLines(log.str());
}

// Size, blob count and seed are fixed, so tests differ only in the number of slices.
quorvel::stackgen::StackLayout smallLayout(int slices) {
  quorvel::stackgen::StackLayout layout;
  layout.width = 48;
  layout.height = 40;
  layout.slices = slices;
  layout.blobCount = 5;
  layout.seed = 7;
  return layout;
}

// Only the last run of digits in the file name counts: "a1b22" keeps its 1 and gives the stem
// "a1b". The run need not touch the extension, as "x9y" shows, and it may be the whole name, which
// leaves an empty stem.
TEST(SliceFileSplit, DirectoryAndStemBeforeTheLastDigitRun) {
  struct Case {
    const char* path;
    bool ok;
    const char* directory;
    const char* stem;
  } cases[] = {
      {"/data/set1/img100.png", true, "/data/set1/", "img"},
      {"/d/a1b22.png", true, "/d/", "a1b"},
      {"rel/dir/s7.tif", true, "rel/dir/", "s"},
      {"/d2/100.png", true, "/d2/", ""},
      {"/d/x9y.png", true, "/d/", "x"},
      {"img100.png", false, "", ""},   // no directory
      {"/d9/img.png", false, "", ""},  // digits only in the directory
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    const quorvel::SliceFileSplit s = quorvel::splitSliceFile(c.path);
    EXPECT_EQ(s.ok, c.ok) << c.path;
    // Directory and stem are not checked for a path that was refused.
    if (!c.ok) continue;
    EXPECT_EQ(s.directory, c.directory) << c.path;
    EXPECT_EQ(s.stem, c.stem) << c.path;
  }
}

// The scan runs backwards from the character before the last, so the final "g" is not written. A
// is the index of the last separator, 8, and B that of the one before it, 5. The data path ends
// with A, and the subject is what lies between them, indices 6 and 7. The separator at A is
// written twice, once by each half of the scan, and each half ends with the index it found.
TEST(ManualDatasetPath, ScanLinesPositionsAndNames) {
  std::ostringstream log;
  const quorvel::ManualDatasetPath p = quorvel::scanManualDatasetPath("/data/s1/A10.png", log);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.A, 8);
  EXPECT_EQ(p.B, 5);
  EXPECT_EQ(p.dataPath, "/data/s1/");
  EXPECT_EQ(p.subject, "s1");
  EXPECT_EQ(splitOutputLines(log.str()),
            QStringList({"n", "p", ".", "0", "1", "A", "/", "/", "8", "1", "s", "/", "5"}));
}

TEST(ManualDatasetPath, FewerThanTwoSeparatorsGiveNoDataSet) {
  for (const char* path : {"", "x", "A10.png", "/A10.png", "dir/A10.png", "/dir/"}) {
    std::ostringstream log;
    EXPECT_FALSE(quorvel::scanManualDatasetPath(path, log).ok) << path;
  }
  // A final "/" is not examined: the directory holding "/a/b/" is a.
  std::ostringstream log;
  // The separators stand at 0, 2 and 4. With 4 skipped, A is 2 and B is 0, which leaves "a"
  // between them.
  const quorvel::ManualDatasetPath p = quorvel::scanManualDatasetPath("/a/b/", log);
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.subject, "a");
  EXPECT_EQ(p.dataPath, "/a/");
}

// The figures all differ, so two swapped columns would show. The ratio is interface area over blue
// surface, 100 / 300, written with six digits.
TEST(ManualResultsTable, ColumnsInHeaderOrder) {
  quorvel::DatasetMeasures m;
  m.BlueChannelSurface = 300;
  m.TotalInterfaceArea = 100;
  m.NumberOfInterfacingComponentsGREEN = 4;
  m.TotalVolumeOfInterfacingComponentsGREEN = 5;
  m.TotalVolumeOfInterfacingComponentsBLUE = 6;
  m.NumberBlueComponents = 7;
  m.NumberGreenComponents = 8;
  m.GreenChannelSurface = 999;  // not part of this table
  EXPECT_EQ(quorvel::manualResultsTableText("s1", 55, 40, m),
            "Dataset s1 thresholds green blue : 55 40\n"
            "Dataset Bluechannelsurface TotalInterfaceArea Ratio "
            "NumberOfInterfacingComponentsGREEN TotalVolumeOfInterfacingComponentsGREEN "
            "TotalVolumeOfInterfacingComponentsBLUE NumberBlueComponents NumberGreenComponents\n"
            "s1 300 100 0.333333 4 5 6 7 8\n");
}

TEST(SegmentAnalyze, RunsThePipelineOnTheChosenStackAndWritesOnlyTheHistogram) {
  QTemporaryDir tmp;
  const QString dir = tmp.filePath("set1");
  ASSERT_TRUE(quorvel::stackgen::writeStack(dir, "img", smallLayout(6)));
  auto s = makeObject(-1);  // dynamic thresholds write the histogram file
  quorvel::ScriptedPrompts prompts;
  // The answers are used in the order of the dialogs: first the file, then the slice count. Slice
  // 103 is picked on purpose, since any slice of the stack should select the whole of it.
  prompts.answer(dir + "/img103.png").answer(6);
  const QStringList lines = run([&] { s->segmentAnalyze(); }, prompts);

  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), "Starting segmentAnalyze ...");
  ASSERT_EQ(prompts.calls.size(), 2u);
  EXPECT_EQ(prompts.calls[0].kind, "open");
  EXPECT_EQ(prompts.calls[0].title, "Load images (select any slice) ");
  EXPECT_EQ(prompts.calls[1].kind, "integer");
  EXPECT_EQ(prompts.calls[1].title, "Set");
  EXPECT_EQ(prompts.calls[1].text, "Number of z-stack slices");
  EXPECT_EQ(prompts.calls[1].value, 0);
  EXPECT_EQ(prompts.calls[1].min, 0);
  EXPECT_EQ(prompts.calls[1].max, 500);

  // sliceCount is the number typed in, nslices the number of slices held after loading.
  EXPECT_EQ(s->sliceCount, 6);
  EXPECT_EQ(s->nslices, 6);
  EXPECT_EQ(s->xrange, 46);  // the border pixels are not read
  EXPECT_TRUE(s->hasLabelledStack());
  EXPECT_GT(s->NumberGreenComponents, 0);
  // Loading starts at slice 100, not at the chosen 103. The double slash arises because the split
  // directory already ends in one and the loader adds another.
  EXPECT_TRUE(lines.contains("load filename : " + dir + "/" + "/img100.png"));
  // Command-line values stay.
  EXPECT_EQ(s->dataDirectory, "/nonexistent/cmdline");
  EXPECT_EQ(s->fileStem, "cmd");

  QStringList written = QDir(dir).entryList(QDir::Files);
  // The negative lookahead removes the input slices img100.png to img199.png, so what remains was
  // written by the run.
  written = written.filter(QRegExp("^(?!img1\\d\\d\\.png$)"));
  EXPECT_EQ(written, QStringList({"HistogramData.txt"}));
  // The batch results table would be looked for beside the data set, one level up.
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath("AllResults.txt")));
}

TEST(SegmentAnalyze, CancelledDialogsLoadNothing) {
  struct Case {
    bool cancelFile;
    bool cancelCount;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  QTemporaryDir tmp;
  const QString dir = tmp.filePath("set1");
  ASSERT_TRUE(quorvel::stackgen::writeStack(dir, "img", smallLayout(4)));
  for (const Case& c : cases) {
    auto s = makeObject(60);
    // A value that no dialog gives, so that a cancelled count is seen to overwrite it with 0.
    s->sliceCount = 9;
    quorvel::ScriptedPrompts prompts;
    if (c.cancelFile)
      prompts.cancel();
    else
      prompts.answer(dir + "/img100.png");
    if (c.cancelCount)
      prompts.cancel();
    else
      prompts.answer(4);
    run([&] { s->segmentAnalyze(); }, prompts);
    // The count is asked for even when the file dialog was cancelled, so two answers must be
    // scripted in every case.
    EXPECT_EQ(prompts.calls.size(), 2u);
    // A cancelled count is stored as 0, and a 0-slice stack holds nothing.
    EXPECT_EQ(s->sliceCount, c.cancelCount ? 0 : 4);
    EXPECT_EQ(s->nslices, 0);
    EXPECT_FALSE(s->hasLabelledStack());
  }
}

// The same object is used throughout, so a failed choice can be seen to leave the earlier stack
// and its figures in place.
TEST(SegmentAnalyze, PathWithoutSliceNumberOrMissingStackKeepsThePreviousResults) {
  QTemporaryDir tmp;
  const QString dir = tmp.filePath("set1");
  ASSERT_TRUE(quorvel::stackgen::writeStack(dir, "img", smallLayout(4)));
  auto s = makeObject(60);
  quorvel::ScriptedPrompts first;
  first.answer(dir + "/img100.png").answer(4);
  run([&] { s->segmentAnalyze(); }, first);
  ASSERT_TRUE(s->hasLabelledStack());
  const int greens = s->NumberGreenComponents;

  // The first path has no directory, the second has digits only in its directory, and the third
  // splits well but names a stack that does not exist.
  for (const QString& chosen : {QString("img100.png"), dir + "/img.png", dir + "/other100.png"}) {
    quorvel::ScriptedPrompts prompts;
    prompts.answer(chosen).answer(4);
    const QStringList lines = run([&] { s->segmentAnalyze(); }, prompts);
    // No threshold line means that the run stopped before classifying, rather than repeating
    // itself on the old stack.
    EXPECT_TRUE(lines.filter("Applying Threshold").isEmpty()) << chosen.toStdString();
    EXPECT_EQ(s->nslices, 4);
    EXPECT_TRUE(s->hasLabelledStack());
    EXPECT_EQ(s->NumberGreenComponents, greens);
  }
}

// A segmented stack whose results saveDataManual can write.
struct ManualFixture {
  QTemporaryDir tmp;
  std::unique_ptr<SurfaceTesselation> s;
  QString root;

  // Segments root/s1 through the dialogs, so that saveDataManual finds a labelled stack. The log
  // lines of that run are dropped.
  explicit ManualFixture(int slices) {
    // Log lines are compared with paths as plain strings, so symbolic links in the temporary
    // directory's path are resolved first.
    root = QDir(tmp.path()).canonicalPath();
    const QString dir = root + "/s1";
    EXPECT_TRUE(quorvel::stackgen::writeStack(dir, "img", smallLayout(slices)));
    s = makeObject(70);  // green 70, blue 60: the table tells them apart
    quorvel::ScriptedPrompts prompts;
    prompts.answer(dir + "/img100.png").answer(slices);
    run([&] { s->segmentAnalyze(); }, prompts);
  }
};

TEST(SaveDataManual, WritesImagesFromZeroAndTheTableBesideTheDataSet) {
  ManualFixture f(5);
  ASSERT_TRUE(f.s->hasLabelledStack());
  // The table goes into a directory named after the subject inside the data set, root/s1/s1, which
  // has to exist beforehand.
  ASSERT_TRUE(QDir().mkpath(f.root + "/s1/s1"));
  // A10.png does not exist; only the path is taken apart, into root/s1/ and the subject s1.
  f.s->DATAPATH_manual = f.root + "/s1/A10.png";
  // The images go to this prefix followed by the subject, here root/s1/, while the table's place
  // follows from DATAPATH_manual.
  f.s->outputPrefix = f.root + "/";
  quorvel::ScriptedPrompts none;
  const QStringList lines = run([&] { f.s->saveDataManual(); }, none);

  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], "Saving data ... ");
  EXPECT_EQ(lines[1], "DATAPATH_manual = " + f.root + "/s1/A10.png");
  EXPECT_TRUE(lines.contains("DATAPATH=" + f.root + "/s1/"));
  EXPECT_TRUE(lines.contains("dirname subject=s1"));
  EXPECT_TRUE(f.s->pathPrefix.isEmpty());  // a later batch run's results path stays its own
  EXPECT_TRUE(lines.contains("out = " + f.root + "/s1/result0.png"));
  const QString table = f.root + "/s1/s1/Resultss1.txt";
  EXPECT_EQ(lines.last(), "Saving data to file " + table);

  // Result images are numbered from 0, unlike the input slices, which start at 100. With five
  // slices the last is result4.png, so neither result5.png nor result100.png may exist.
  for (int z = 0; z < 5; ++z) {
    const QImage image(f.root + "/s1/result" + QString::number(z) + ".png");
    ASSERT_FALSE(image.isNull()) << z;
    EXPECT_EQ(image.size(), QSize(f.s->xrange, f.s->yrange));
  }
  EXPECT_FALSE(QFileInfo::exists(f.root + "/s1/result5.png"));
  EXPECT_FALSE(QFileInfo::exists(f.root + "/s1/result100.png"));

  const QStringList rows = readTextLines(table);
  // One line for the thresholds, one for the column names and one for the values.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0], "Dataset s1 thresholds green blue : 70 60");
  const QStringList v = rows[2].split(' ');
  // The subject and eight figures. The ratio at index 3 is left out of the checks below.
  ASSERT_EQ(v.size(), 9);
  EXPECT_EQ(v[0], "s1");
  EXPECT_EQ(v[1].toInt(), f.s->BlueChannelSurface);
  EXPECT_EQ(v[2].toInt(), f.s->TotalInterfaceArea);
  EXPECT_EQ(v[7].toInt(), f.s->NumberBlueComponents);
  EXPECT_EQ(v[8].toInt(), f.s->NumberGreenComponents);
}

TEST(SaveDataManual, ReportsFilesItCannotWrite) {
  ManualFixture f(3);
  ASSERT_TRUE(f.s->hasLabelledStack());
  // Neither root/s1/s1 nor root/none exists.
  f.s->DATAPATH_manual = f.root + "/s1/A10.png";
  f.s->outputPrefix = f.root + "/none/";
  quorvel::ScriptedPrompts none;
  const QStringList lines = run([&] { f.s->saveDataManual(); }, none);
  // The line announcing each image also contains its path. The filter removes lines starting with
  // "out = ", so one that remains is the report of the failed write.
  EXPECT_FALSE(
      lines.filter(f.root + "/none/s1/result0.png").filter(QRegExp("^(?!out = )")).isEmpty());
  // The same for the table, whose announcement starts with "Saving data to file ".
  EXPECT_FALSE(
      lines.filter("Resultss1.txt").filter(QRegExp("^(?!Saving data to file )")).isEmpty());
}

// A relative slice path is taken from the working directory: "s1/A10.png"
// is the data set s1 there, not the directory "/ata/s1/".
TEST(SaveDataManual, RelativePathIsResolvedAgainstTheWorkingDirectory) {
  ManualFixture f(2);
  ASSERT_TRUE(f.s->hasLabelledStack());
  // A second data set directory, apart from the fixture's root/s1, so the result shows which of
  // the two the relative path led to.
  ASSERT_TRUE(QDir().mkpath(f.root + "/data/s1/s1"));
  const QString previous = QDir::currentPath();
  QDir::setCurrent(f.root);
  f.s->DATAPATH_manual = "data/s1/A10.png";
  f.s->outputPrefix = f.root + "/";
  quorvel::ScriptedPrompts none;
  const QStringList lines = run([&] { f.s->saveDataManual(); }, none);
  // The working directory belongs to the whole process. It is restored before any check can leave
  // the test and before the fixture removes its directory.
  QDir::setCurrent(previous);
  // The path is echoed as it was given; only the DATAPATH line shows the resolved one.
  EXPECT_EQ(lines[1], "DATAPATH_manual = data/s1/A10.png");
  EXPECT_TRUE(lines.contains("DATAPATH=" + f.root + "/data/s1/")) << lines.join('|').toStdString();
  EXPECT_TRUE(lines.contains("dirname subject=s1"));
  EXPECT_EQ(readTextLines(f.root + "/data/s1/s1/Resultss1.txt").size(), 3);
  EXPECT_TRUE(f.s->pathPrefix.isEmpty());
}

TEST(SaveDataManual, RefusesWithoutDataSetOrStack) {
  {
    ManualFixture f(3);
    // No separator in the first path and one in the second, where two are needed to find a
    // subject.
    for (const char* path : {"", "/A10.png"}) {
      f.s->DATAPATH_manual = path;
      // A marker value: a refused path must return before pathPrefix is touched.
      f.s->pathPrefix = "kept";
      quorvel::ScriptedPrompts none;
      const QStringList lines = run([&] { f.s->saveDataManual(); }, none);
      EXPECT_EQ(f.s->pathPrefix, "kept") << path;
      EXPECT_TRUE(lines.filter("out = ").isEmpty()) << path;
      EXPECT_TRUE(lines.filter("Saving data to file").isEmpty()) << path;
    }
  }
  QTemporaryDir tmp;
  // The table's directory exists, so its being empty at the end means that nothing was written,
  // not that a write failed.
  ASSERT_TRUE(QDir().mkpath(tmp.filePath("s1/s1")));
  auto s = makeObject(60);  // nothing loaded
  // This path is valid, so the refusal can come only from the absent stack.
  s->DATAPATH_manual = QDir(tmp.path()).canonicalPath() + "/s1/A10.png";
  s->outputPrefix = QDir(tmp.path()).canonicalPath() + "/";
  quorvel::ScriptedPrompts none;
  const QStringList lines = run([&] { s->saveDataManual(); }, none);
  EXPECT_EQ(lines.last(), "No labelled stack loaded: no results written.");
  EXPECT_TRUE(QDir(tmp.filePath("s1/s1")).isEmpty());
  EXPECT_TRUE(s->pathPrefix.isEmpty());
}

}  // namespace
