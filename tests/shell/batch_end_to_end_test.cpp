// The batch mode of the real program on generated stacks: its output lines,
// every file it writes, and its failure paths.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "support/file_helpers.h"
#include "support/subprocess.h"
#include "tools/stackgen/stackgen.h"

namespace {

constexpr int kWidth = 72, kHeight = 56, kSlices = 7;
// 72 x 56 pixels become a volume of 70 x 54, while the 7 slices all remain. That makes 70 * 54 * 7
// = 26460 voxels.
constexpr int kX = kWidth - 2, kY = kHeight - 2;  // the volume drops a one-pixel frame

// The value after a "name=" or "name = " line of the output.
QString valueOf(const QStringList& out, const QString& prefix) {
  // Takes the first line that starts with the prefix, so the prefix must include the spaces around
  // "=" exactly as printed.
  for (const QString& l : out)
    if (l.startsWith(prefix)) return l.mid(prefix.size());
  // A visible marker instead of an empty string, so that an absent line cannot equal an empty
  // table column.
  return QStringLiteral("<missing>");
}

// Gives every test its own temporary directory, which is removed with the fixture. The program
// writes AllResults.txt beside the data set directory, so the data sets sit one level down, in
// "experiment", and that table stays inside the temporary directory too.
class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works with an invalid
    // directory.
    ASSERT_TRUE(tmp.isValid());
    parent = tmp.filePath("experiment");
  }
  // Writes a stack with the base name "s", whose first slice is s100.png. The seed is a parameter
  // so that two data sets of one test can differ.
  QString makeDataSet(const QString& name, unsigned seed = 3) {
    const QString dir = parent + "/" + name;
    quorvel::stackgen::StackLayout layout;
    layout.width = kWidth;
    layout.height = kHeight;
    layout.slices = kSlices;
    layout.blobCount = 6;
    layout.seed = seed;
    // Not an ASSERT, because that macro returns without a value and this function returns a
    // QString.
    EXPECT_TRUE(quorvel::stackgen::writeStack(dir, "s", layout));
    return dir;
  }
  // The slice count and the base name must match what makeDataSet wrote. The two 60s come back in
  // Results.txt as the green and blue thresholds.
  ProcessResult run(const QString& dir) {
    return runQuorvelProcess({dir, QString::number(kSlices), "s", "60", "60", "1", "1", "4"},
                             tmp.path());
  }
  QTemporaryDir tmp;
  QString parent;
};

TEST_F(BatchRun, WritesEveryFileAndEndsWithStatusZero) {
  const QString dir = makeDataSet("set1");
  const ProcessResult r = run(dir);
  // Comes before the exit code, which says nothing useful about a process that crashed.
  ASSERT_FALSE(r.crashed) << r.stderrText.toStdString();
  const QStringList& out = r.stdoutLines;
  ASSERT_EQ(r.exitCode, 0) << out.join("\n").toStdString();

  // These lines must appear in this order, but others may stand between them: the interface
  // figures, for example, come after "Saving info file" and before "Dealloc before label".
  QStringList expected = {"Initiating ...", QString(82, '#'),
                          "load filename : " + dir + "/s100.png"};
  expected << "Saving data ... ";
  // File numbers start at 100, so the seven slices give result100.png to result106.png.
  for (int z = 0; z < kSlices; ++z)
    expected << "out = " + dir + "/result" + QString::number(100 + z) + ".png";
  expected << "Saving data to file " + dir + "/Results.txt"
           << "Saving green channel connected component data ... ";
  for (int z = 0; z < kSlices; ++z)
    expected << "out = " + dir + "/CCgreen" + QString::number(100 + z) + ".png";
  expected << "Saving info file at " + dir + "/labelinfo_green.dat"
           << "Dealloc before label"
           << "Dealloc successful."
           << "All done. Exit application.";
  QString missing;
  EXPECT_TRUE(containsInOrder(out, expected, &missing)) << missing.toStdString();
  EXPECT_EQ(out.last(), "All done. Exit application.");
  EXPECT_EQ(out.filter("Error!").size(), 0);
  const int saving = out.indexOf("Saving info file at " + dir + "/labelinfo_green.dat");
  // indexOf gives -1 for an absent line, and the reads below count from this position.
  ASSERT_GE(saving, 0);
  const QStringList prefixes = {"NumberOfInterfacingComponentsGREEN=",
                                "TotalVolumeOfInterfacingComponentsGREEN=",
                                "NumberOfInterfacingComponentsBLUE=",
                                "TotalVolumeOfInterfacingComponentsBLUE=",
                                "TotalSurfaceAreaGREENInterfacingComponents = ",
                                "Ratio InterfaceArea/TotalSurfaceAreaGREENInterfacingComponents = ",
                                "Dealloc before label"};
  ASSERT_GE(out.size(), saving + 1 + prefixes.size());
  // Stricter than the check above: the seven lines must follow the info file line directly, with
  // nothing in between.
  for (int i = 0; i < prefixes.size(); ++i)
    EXPECT_TRUE(out.at(saving + 1 + i).startsWith(prefixes[i]))
        << out.at(saving + 1 + i).toStdString();

  // Images: one per slice and kind, the size of the volume.
  for (int z = 0; z < kSlices; ++z) {
    for (const char* kind : {"/result", "/CCgreen"}) {
      const QImage img(dir + kind + QString::number(100 + z) + ".png");
      // A missing or unreadable file gives an image of size 0 x 0, so this also proves that the
      // file exists.
      EXPECT_EQ(img.size(), QSize(kX, kY)) << kind << z;
    }
  }
  // result107.png would mean one slice too many.
  EXPECT_FALSE(QFileInfo::exists(dir + "/result" + QString::number(100 + kSlices) + ".png"));

  // Label volumes.
  const qint64 voxels = qint64(kX) * kY * kSlices;
  const QByteArray green = readFileBytes(dir + "/CClabels_green.dat");
  // Four bytes per voxel and no header, 4 * 26460 = 105840 bytes. It is fatal because the loop
  // below reads up to that end.
  ASSERT_EQ(green.size(), 4 * voxels);
  EXPECT_EQ(readFileBytes(dir + "/CClabels_blue.dat").size(), 4 * voxels);
  // The red file is expected to exist but be empty. Existence is checked separately, since
  // QFileInfo also reports size 0 for an absent file.
  EXPECT_TRUE(QFileInfo::exists(dir + "/CClabels_red.dat"));
  EXPECT_EQ(QFileInfo(dir + "/CClabels_red.dat").size(), 0);

  // The label information agrees with the green label volume.
  const QByteArray info = readFileBytes(dir + "/labelinfo_green.dat");
  // 25 bytes are the 4-byte count and one record of 21 bytes, the least that a file with a label
  // can hold.
  ASSERT_GE(info.size(), 25);
  const qint32 n = bigEndianInt32At(info, 0);
  // Ties the count to the file size before n is used: with n = 3 the file has 67 bytes. A negative
  // n cannot pass, so the vector below gets a valid size.
  ASSERT_EQ(info.size(), 4 + 21 * qint64(n));
  std::vector<qint64> counted(n, 0);
  qint64 removed = 0;
  for (qint64 v = 0; v < voxels; ++v) {
    const qint32 label = bigEndianInt32At(green, 4 * v);
    // A voxel is either -2, for removed, or an index below n. The check must come before the label
    // is used as an index into counted.
    ASSERT_TRUE(label == -2 || (label >= 0 && label < n)) << label;
    if (label == -2)
      ++removed;
    else
      ++counted[label];
  }
  int kept = 0;
  for (qint32 i = 0; i < n; ++i) {
    const qint64 record = 4 + 21 * qint64(i);
    // The voxel count is the last 4 bytes of the 21-byte record, at offset 17. For label 2 the
    // record starts at 4 + 42 = 46 and the count at 63.
    EXPECT_EQ(bigEndianInt32At(info, record + 17), counted[i]) << "label " << i;
    // Label 0 has its count checked like the others but is not a component, so it is left out, as
    // are labels without voxels. Results.txt must report this same number.
    if (i > 0 && counted[i] > 0) ++kept;
  }
  // Without a surviving component the comparisons of counts would prove very little.
  EXPECT_GT(kept, 0);

  // Tables.
  const QStringList table = readTextLines(dir + "/Results.txt");
  // One line naming the data set, one of column names and one of values.
  ASSERT_EQ(table.size(), 3);
  EXPECT_EQ(table.at(0), "Dataset " + dir + " thresholds green blue : 60 60");
  // Names and values must split into the same number of columns. This relies on the data set path
  // containing no space.
  EXPECT_EQ(table.at(1).split(' ').size(), 15);
  const QStringList values = table.at(2).split(' ');
  ASSERT_EQ(values.size(), 15);
  EXPECT_EQ(values.at(0), dir);
  EXPECT_EQ(values.at(1).toInt(), kept);
  // Compared as text, so the table and the console must also agree in how they format the number.
  EXPECT_EQ(values.at(10), valueOf(out, "NumberOfInterfacingComponentsGREEN="));
  EXPECT_EQ(values.at(11), valueOf(out, "TotalVolumeOfInterfacingComponentsGREEN="));
  EXPECT_EQ(values.at(12),
            valueOf(out, "Ratio InterfaceArea/TotalSurfaceAreaGREENInterfacingComponents = "));

  const QStringList all = readTextLines(parent + "/AllResults.txt");
  // The heading and one row for the single data set. The heading must have as many columns as the
  // row, 22.
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all.at(0).split(' ').size(), 22);
  const QStringList row = all.at(1).split(' ');
  ASSERT_EQ(row.size(), 22);
  for (int c : {0, 1, 2, 3, 4, 5, 6, 7}) EXPECT_EQ(row.at(c), values.at(c)) << "column " << c;
  EXPECT_EQ(row.at(8), values.at(9));  // green and blue ratios swap places
  EXPECT_EQ(row.at(9), values.at(8));
  // From here the columns no longer line up with Results.txt: column 11 there is column 10 here,
  // and column 10 there is column 12 here.
  EXPECT_EQ(row.at(10), values.at(11));
  EXPECT_EQ(row.at(12), values.at(10));
  EXPECT_EQ(row.at(13), valueOf(out, "NumberOfInterfacingComponentsBLUE="));
}

// Two separate processes share one table, so the second has to find the existing file, keep its
// row and not repeat the heading: 1 + 2 = 3 lines. The rows stand in the order of the runs.
TEST_F(BatchRun, TwoDataSetsAppendToOneCollectionTable) {
  const QString a = makeDataSet("a", 3);
  const QString b = makeDataSet("b", 5);
  ASSERT_EQ(run(a).exitCode, 0);
  ASSERT_EQ(run(b).exitCode, 0);
  const QStringList all = readTextLines(parent + "/AllResults.txt");
  ASSERT_EQ(all.size(), 3);
  EXPECT_TRUE(all.at(0).startsWith("Dataset NumberGreenComponents "));
  // The space after the path makes sure that the whole first column is matched and not just the
  // beginning of a longer path.
  EXPECT_TRUE(all.at(1).startsWith(a + " "));
  EXPECT_TRUE(all.at(2).startsWith(b + " "));
}

// A stack that fails to load must leave the directory as it was, including a collection table from
// earlier runs.
TEST_F(BatchRun, MissingFirstSliceWritesNothingAndEndsWithStatusOne) {
  const QString dir = makeDataSet("set1");
  ASSERT_TRUE(QFile::remove(dir + "/s100.png"));
  const QByteArray before = "earlier table, left alone\n";
  {
    // The block closes the file, and so flushes it, before the program starts. The parent
    // directory already exists because makeDataSet created the data set in it.
    QFile f(parent + "/AllResults.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
  }
  const ProcessResult r = run(dir);
  ASSERT_FALSE(r.crashed);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.stdoutLines.contains("Stack could not be loaded from " + dir +
                                     ": nothing analysed, no results written."))
      << r.stdoutLines.join("\n").toStdString();
  EXPECT_TRUE(r.stderrText.contains("Cannot load " + dir + "/s100.png."))
      << r.stderrText.toStdString();
  // The closing line is the same after a failure, so success has to be read from the exit status.
  EXPECT_EQ(r.stdoutLines.last(), "All done. Exit application.");
  EXPECT_FALSE(QFileInfo::exists(dir + "/Results.txt"));
  EXPECT_FALSE(QFileInfo::exists(dir + "/labelinfo_green.dat"));
  EXPECT_TRUE(QDir(dir).entryList({"result*", "CC*"}).isEmpty());
  // Compared byte for byte, so that an added heading or row would show.
  EXPECT_EQ(readFileBytes(parent + "/AllResults.txt"), before);
}

TEST_F(BatchRun, OutputThatCannotBeWrittenIsNamedAndStatusIsOne) {
  const QString dir = makeDataSet("set1");
  // Tests run as root, so a directory is what keeps the file from being written.
  ASSERT_TRUE(QDir().mkpath(dir + "/labelinfo_green.dat"));
  const ProcessResult r = run(dir);
  ASSERT_FALSE(r.crashed);
  EXPECT_EQ(r.exitCode, 1);
  // The filtered list must equal this one entry, so the other outputs are reported without error.
  // The tables below show that one failed file does not cost the user the remaining results.
  EXPECT_EQ(r.stdoutLines.filter("Error!"),
            QStringList({"Error! Could not write " + dir + "/labelinfo_green.dat"}));
  EXPECT_EQ(readTextLines(dir + "/Results.txt").size(), 3);
  EXPECT_EQ(readTextLines(parent + "/AllResults.txt").size(), 2);
  EXPECT_EQ(r.stdoutLines.last(), "All done. Exit application.");
}

}  // namespace
