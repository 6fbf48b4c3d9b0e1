/*
 * Checks the result files of a data set from the inside out: number format, table rows, appending
 * to the shared table, image colours, and then writeResultFiles() on a small labelled stack. The
 * row tests use hand-set measures, so each ratio can be recomputed on paper. The stack tests work
 * in temporary directories and compare the printed lines with the files found afterwards.
 * Results.txt belongs to one data set and is rewritten on each save, while AllResults.txt is
 * shared by the data sets of one parent and grows by a row.
 */
#include "segmentation/files/result_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sstream>
#include <thread>

#include "../labelled_stack_fixtures.h"
#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "support/qt_app.h"

using namespace labelfix;

namespace {

// Every measure distinct, so a swapped column shows.
quorvel::DatasetMeasures distinctMeasures() {
  // The numbers also divide into short decimals, such as 10 / 50 = 0.2 for the blue and 10 / 40 =
  // 0.25 for the green surface.
  quorvel::DatasetMeasures m;
  m.NumberGreenComponents = 2;
  m.NumberBlueComponents = 3;
  m.GreenChannelSurface = 40;
  m.BlueChannelSurface = 50;
  m.TotalInterfaceArea = 10;
  m.TotalSurfaceAreaGREENInterfacingComponents = 20;
  m.TotalSurfaceAreaBLUEInterfacingComponents = 25;
  m.NumberOfInterfacingComponentsGREEN = 4;
  m.NumberOfInterfacingComponentsBLUE = 5;
  m.TotalVolumeOfInterfacingComponentsGREEN = 60;
  m.TotalVolumeOfInterfacingComponentsBLUE = 70;
  return m;
}

// Six digits still hold 123456, but 1234567 needs an exponent. The zero divisors require a
// floating-point division: 1 / 0 gives inf and 0 / 0 gives nan, where an integer division would be
// undefined.
TEST(RatioFormat, SixSignificantDigitsShorterNotation) {
  const struct {
    int a, b;
    const char* text;
  } cases[] = {
      {1, 3, "0.333333"},
      {2, 1, "2"},
      {5, 2, "2.5"},
      {1, 3000000, "3.33333e-07"},
      {1234567, 1, "1.23457e+06"},
      {123456, 1, "123456"},
      {0, 7, "0"},
      {1, 0, "inf"},
      {0, 0, "nan"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quorvel::formatRatio(c.a, c.b), c.text) << c.a << "/" << c.b;
}

TEST(ResultsTable, ThreeLinesFifteenColumnsInOrder) {
  const QStringList lines =
      quorvel::resultsTableText("data/d1", 55, 50, distinctMeasures()).split('\n');
  // Three lines, each ending in a newline, split into four parts with an empty last one.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines.at(3), "");
  EXPECT_EQ(lines.at(0), "Dataset data/d1 thresholds green blue : 55 50");
  EXPECT_EQ(lines.at(1),
            "Dataset NumberGreenComponents NumberBlueComponents BlueChannelSurface "
            "GreenChannelSurface TotalInterfaceArea TotalSurfaceAreaGREENInterfacingComponents "
            "TotalSurfaceAreaBLUEInterfacingComponents Ratio(Interface/BlueSurface) "
            "Ratio(Interface/GreenSurface) NumberOfInterfacingComponentsGREEN "
            "TotalVolumeOfInterfacingComponentsGREEN "
            "Ratio(TotalInterfaceArea/TotalSurfaceOfGreenInterfacingComps) "
            "Ratio(TotalInterfaceArea/NumberOfGreenInterfacingComps) "
            "Ratio(TotalSurfaceOfGreenInterfacingComps/NumberOfGreenInterfacingComps)");
  EXPECT_EQ(lines.at(1).split(' ').size(), 15);
  // The ratios run 10/50, 10/40, then 10/20, 10/4 and 20/4 after the green count and volume. Blue
  // comes before green here, the reverse of the collection table.
  EXPECT_EQ(lines.at(2), "data/d1 2 3 50 40 10 20 25 0.2 0.25 4 60 0.5 2.5 5");
}

TEST(AllResultsTable, HeaderAndTwentyTwoColumnsInOrder) {
  const QString header = quorvel::allResultsHeader();
  ASSERT_TRUE(header.endsWith('\n'));
  const QStringList names = header.trimmed().split(' ');
  ASSERT_EQ(names.size(), 22);
  // The green ratio stands first in this table, so code that shares the columns of Results.txt
  // would swap the two.
  EXPECT_EQ(names.at(8), "Ratio(Interface/GreenSurface)");
  EXPECT_EQ(names.at(9), "Ratio(Interface/BlueSurface)");
  EXPECT_EQ(names.at(21), "Ratio(NumberOfInterfacingCompsBLUE/NumberOfBLUEComps)");
  // From column 14 on: 10/20, 10/25, 10/4, 10/5, 20/4, 25/5, and last the share of interfacing
  // components, 4/2 and 5/3.
  EXPECT_EQ(quorvel::allResultsLine("data/d1", distinctMeasures()),
            "data/d1 2 3 50 40 10 20 25 0.25 0.2 60 70 4 5 0.5 0.4 2.5 2 5 5 2 1.66667\n");
}

TEST(AllResultsTable, UndefinedRatiosKeepTheColumns) {
  quorvel::DatasetMeasures m;  // no component at all
  m.NumberGreenComponents = 3;
  m.GreenChannelSurface = 12;
  const QString line = quorvel::allResultsLine("d", m);
  // With a green surface of 12 and three green components, 0/12 and 0/3 are 0, while the ratios
  // with a zero divisor print nan. A blank in their place would shift the columns for anyone
  // splitting at spaces.
  EXPECT_EQ(line, "d 3 0 0 12 0 0 0 0 nan 0 0 0 0 nan nan nan nan nan nan 0 nan\n");
  EXPECT_EQ(line.trimmed().split(' ').size(), 22);
  EXPECT_EQ(quorvel::resultsTableText("d", 2, 2, m).split('\n').at(2).split(' ').size(), 15);
}

TEST(AllResultsTable, AppendsAndWritesTheHeaderOnlyIntoANewFile) {
  QTemporaryDir tmp;
  std::ostringstream log;
  const QString path = tmp.filePath("AllResults.txt");
  // The first call creates the file and so writes the header; the second finds it and adds just
  // its row.
  ASSERT_TRUE(quorvel::appendAllResults(path, "first\n", log));
  ASSERT_TRUE(quorvel::appendAllResults(path, "second\n", log));
  EXPECT_EQ(readTextLines(path),
            QStringList({quorvel::allResultsHeader().trimmed(), "first", "second"}));

  const QString empty = tmp.filePath("Empty.txt");
  // An existing file of length 0 is not a new one, so it gets the row without a header. What
  // decides is whether the file exists, not its size.
  ASSERT_TRUE(writeFileBytes(empty, QByteArray()));
  ASSERT_TRUE(quorvel::appendAllResults(empty, "only\n", log));
  EXPECT_EQ(readTextLines(empty), QStringList({"only"}));
  EXPECT_EQ(log.str(), "");

  const QString blocked = tmp.filePath("Blocked.txt");
  // A directory with this name cannot be opened as a file, which forces the error line.
  ASSERT_TRUE(QDir().mkpath(blocked));
  EXPECT_FALSE(quorvel::appendAllResults(blocked, "x\n", log));
  EXPECT_EQ(log.str(), "Error! Could not write " + blocked.toStdString() + "\n");
}

TEST(AllResultsTable, RunsStartingTogetherWriteOneHeaderAndWholeLines) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath("AllResults.txt");
  // A long row makes it more likely that overlapping writes would show up as a broken line.
  const QString line = "data/set " + QString(300, 'x') + "\n";
  std::vector<std::thread> runs;
  // One stream per thread, because a string stream may not be written by several threads at once.
  std::ostringstream logs[8];
  for (int i = 0; i < 8; ++i)
    runs.emplace_back([&, i] { quorvel::appendAllResults(path, line, logs[i]); });
  for (std::thread& t : runs) t.join();
  const QStringList all = readTextLines(path);
  // One header and eight rows.
  ASSERT_EQ(all.size(), 9);
  EXPECT_EQ(all.at(0), quorvel::allResultsHeader().trimmed());
  for (int i = 1; i < 9; ++i) EXPECT_EQ(all.at(i) + "\n", line);
  // Nothing else may remain in the directory, such as a helper file used while the threads take
  // turns.
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList({"AllResults.txt"}));
}

TEST(ResultImage, ColoursByClassAndInterfacing) {
  ensureQtApp();
  quorvel::Volume<short> classes(6, 1, 1, 0);
  quorvel::Volume<int> labels(6, 1, 1, 0);
  // Class 3 is painted blue, 10 white and 0 black. Class 2 depends on its label: dark red if the
  // component is interfacing, otherwise green.
  const short c[6] = {3, 2, 2, 10, 0, 2};
  const int l[6] = {0, 1, 2, 1, 0, 9};  // label 1 interfacing, 2 not, 9 beyond the table
  for (int x = 0; x < 6; ++x) {
    classes.at(x, 0, 0) = c[x];
    labels.at(x, 0, 0) = l[x];
  }
  QImage img;
  quorvel::paintResultSlice(classes, labels, {0, 1, 0}, 0, img);
  ASSERT_EQ(img.size(), QSize(6, 1));
  EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 255));
  // A green voxel of an interfacing component that has no blue neighbour itself.
  EXPECT_EQ(img.pixel(1, 0), qRgb(205, 0, 0));
  EXPECT_EQ(img.pixel(2, 0), qRgb(0, 255, 0));
  EXPECT_EQ(img.pixel(3, 0), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(4, 0), qRgb(0, 0, 0));
  // Label 9 has no entry in the table of three, so it must not be looked up and counts as not
  // interfacing.
  EXPECT_EQ(img.pixel(5, 0), qRgb(0, 255, 0));
}

// Makes labelled stacks in named directories below one temporary parent, where their shared
// AllResults.txt also ends up.
class SaveResults : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
  std::unique_ptr<SurfaceTesselation> stackIn(const QString& name) {
    const QString dir = tmp.filePath(name);
    EXPECT_TRUE(QDir().mkpath(dir));
    return makeLabelledStack(dir);
  }
  // Static and given the stack, so one test can save several data sets in turn; each call returns
  // its own lines.
  static std::string save(SurfaceTesselation& s, bool* ok = nullptr) {
    std::ostringstream log;
    quorvel::ScopedLogCapture capture(log);
    const bool r = s.writeResultFiles();
    if (ok) *ok = r;
    return log.str();
  }
  QTemporaryDir tmp;
};

TEST_F(SaveResults, LinesAndFilesOfOneDataSet) {
  auto s = stackIn("set1");
  const QString dir = s->dataDirectory;
  // No measuring step runs in this test, so the measures are set by hand; those left out stay 0.
  s->NumberGreenComponents = 1;
  s->NumberBlueComponents = 1;
  s->TotalInterfaceArea = 1;
  s->NumberOfInterfacingComponentsGREEN = 1;
  s->TotalVolumeOfInterfacingComponentsGREEN = 1;
  s->TotalSurfaceAreaGREENInterfacingComponents = 3;
  bool ok = false;
  const QStringList lines = splitOutputLines(save(*s, &ok));
  EXPECT_TRUE(ok);
  // The order is fixed: result images, the table, the label files, then the summary. The row added
  // to AllResults.txt has no line here.
  const QStringList expected = {
      "Saving data ... ",
      "out = " + dir + "/result100.png",
      "out = " + dir + "/result101.png",
      "out = " + dir + "/result102.png",
      "Saving data to file " + dir + "/Results.txt",
      "Saving green channel connected component data ... ",
      "out = " + dir + "/CCgreen100.png",
      "out = " + dir + "/CCgreen101.png",
      "out = " + dir + "/CCgreen102.png",
      "Saving info file at " + dir + "/labelinfo_green.dat",
      "NumberOfInterfacingComponentsGREEN=1",
      "TotalVolumeOfInterfacingComponentsGREEN=1",
      "NumberOfInterfacingComponentsBLUE=0",
      "TotalVolumeOfInterfacingComponentsBLUE=0",
      "TotalSurfaceAreaGREENInterfacingComponents = 3",
      "Ratio InterfaceArea/TotalSurfaceAreaGREENInterfacingComponents = 0.333333"};
  EXPECT_EQ(lines, expected);

  const QStringList table = readTextLines(dir + "/Results.txt");
  ASSERT_EQ(table.size(), 3);
  EXPECT_EQ(table.at(0), "Dataset " + dir + " thresholds green blue : 55 50");
  // Both channel surfaces are 0, so interface / surface is 1/0 = inf twice. The last three are
  // 1/3, 1/1 and 3/1.
  EXPECT_EQ(table.at(2), dir + " 1 1 0 0 1 3 0 inf inf 1 1 0.333333 1 3");

  QImage r(dir + "/result101.png");
  ASSERT_EQ(r.size(), QSize(5, 4));
  // Both voxels belong to the same green component: (1, 1) is dark red as part of an interfacing
  // one, (2, 1) is white as the interface voxel itself.
  EXPECT_EQ(r.pixel(1, 1), qRgb(205, 0, 0));
  EXPECT_EQ(r.pixel(2, 1), qRgb(255, 255, 255));
  EXPECT_EQ(r.pixel(3, 1), qRgb(0, 0, 255));
  // The removed component leaves no trace in the result image.
  EXPECT_EQ(r.pixel(3, 2), qRgb(0, 0, 0));
  EXPECT_EQ(QImage(dir + "/result100.png").pixel(1, 1), qRgb(0, 0, 0));
  EXPECT_EQ(readFileBytes(dir + "/labelinfo_green.dat").size(), 88);
}

TEST_F(SaveResults, TwoDataSetsUnderOneParentShareOneHeader) {
  auto a = stackIn("set1");
  auto b = stackIn("set2");
  // A count of 7 tells the second row from the first, whose count is 0.
  b->NumberGreenComponents = 7;
  save(*a);
  save(*b);
  const QStringList all = readTextLines(tmp.filePath("AllResults.txt"));
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(all.at(0), quorvel::allResultsHeader().trimmed());
  EXPECT_TRUE(all.at(1).startsWith(a->dataDirectory + " 0 "));
  EXPECT_TRUE(all.at(2).startsWith(b->dataDirectory + " 7 "));
  EXPECT_EQ(readTextLines(a->dataDirectory + "/Results.txt").size(), 3);
  EXPECT_EQ(readTextLines(b->dataDirectory + "/Results.txt").size(), 3);
  // A second run rewrites its own table and adds one line to the shared one.
  save(*a);
  EXPECT_EQ(readTextLines(a->dataDirectory + "/Results.txt").size(), 3);
  // The header and three rows, two of them from set1: rows are added, not replaced.
  EXPECT_EQ(readTextLines(tmp.filePath("AllResults.txt")).size(), 4);
}

TEST_F(SaveResults, CollectionTableGoesToTheParentOrTheWorkingDirectory) {
  const QString previous = QDir::currentPath();
  // The data directories below are relative, so the parent of "c" is the working directory itself.
  // It is moved into the temporary one to keep the files there.
  ASSERT_TRUE(QDir::setCurrent(tmp.path()));
  ASSERT_TRUE(QDir().mkpath("a/b"));
  ASSERT_TRUE(QDir().mkpath("c"));
  auto nested = makeLabelledStack("a/b");
  auto plain = makeLabelledStack("c");
  auto slashed = makeLabelledStack("c/");
  save(*nested);
  save(*plain);
  const QStringList slashedLines = splitOutputLines(save(*slashed));
  // Restored before the checks, so the later tests start from the old directory even if one of
  // these fails. The paths below come from tmp and do not depend on it.
  QDir::setCurrent(previous);
  // A directory ending in "/" is its own parent.
  EXPECT_TRUE(slashedLines.contains("out = c//result100.png"));
  // The row in here comes from the stack made with "c/"; the one made with "c" wrote to the
  // directory above.
  EXPECT_EQ(readTextLines(tmp.filePath("c/AllResults.txt")).size(), 2);
  EXPECT_EQ(readTextLines(tmp.filePath("a/AllResults.txt")).size(), 2);
  EXPECT_TRUE(readTextLines(tmp.filePath("a/AllResults.txt")).at(1).startsWith("a/b "));
  EXPECT_EQ(readTextLines(tmp.filePath("AllResults.txt")).size(), 2);
  EXPECT_TRUE(readTextLines(tmp.filePath("AllResults.txt")).at(1).startsWith("c "));
  EXPECT_TRUE(QFileInfo::exists(tmp.filePath("c/Results.txt")));
}

TEST_F(SaveResults, TableThatCannotBeWrittenIsNamedAndTheRestStillWritten) {
  auto s = stackIn("set1");
  const QString dir = s->dataDirectory;
  // The table's name is taken by a directory, so this one file fails while its neighbours can
  // still be written.
  ASSERT_TRUE(QDir().mkpath(dir + "/Results.txt"));
  bool ok = true;
  const QStringList lines = splitOutputLines(save(*s, &ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(lines.filter("Error!"),
            QStringList({"Error! Could not write " + dir + "/Results.txt"}));
  EXPECT_EQ(readTextLines(tmp.filePath("AllResults.txt")).size(), 2);
  EXPECT_TRUE(QFileInfo::exists(dir + "/result102.png"));
  EXPECT_EQ(readFileBytes(dir + "/CClabels_green.dat").size(), 240);
  // The summary is printed to its last line even after a failed file, so ok is what tells a caller
  // about the failure.
  EXPECT_EQ(lines.last().left(6), "Ratio ");
}

TEST_F(SaveResults, EmptyDataDirectoryIsRefused) {
  const QString previous = QDir::currentPath();
  // With no data directory, a collection table could end up in the working directory. Moving that
  // to tmp lets the last check look for it there.
  ASSERT_TRUE(QDir::setCurrent(tmp.path()));
  auto s = makeLabelledStack(QString());
  bool ok = true;
  const QStringList lines = splitOutputLines(save(*s, &ok));
  QDir::setCurrent(previous);
  EXPECT_FALSE(ok);
  EXPECT_EQ(lines,
            QStringList({"Saving data ... ", "No data-set directory given: nothing is written."}));
  EXPECT_FALSE(QFileInfo::exists("/result100.png"));
  EXPECT_FALSE(QFileInfo::exists("/Results.txt"));
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath("AllResults.txt")));
}

}  // namespace
