// Start-up: the command-line table, batch mode as a child process, the OpenGL
// check.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "shell/command_line.h"
#include "support/subprocess.h"

namespace {

// One table row: the values handed to the parser and what each parsed field should then hold. pg
// and pb are compared with the green and blue threshold parameters.
struct CommandLineCase {
  const char* name;
  QStringList values;
  bool given;
  QString dataDirectory;
  int sliceCount;
  QString fileStem;
  int greenThreshold, blueThreshold;
  double pg, pb;
  int minComponentSize;
};

TEST(CommandLine, Table) {
  // A value that does not parse as a number gives 0 and leaves its neighbours alone: "x" gives 0.0
  // while the "1e-1" after it still gives 0.1. An empty directory still counts as given, and the
  // ninth value, 99, changes nothing.
  const std::vector<CommandLineCase> cases = {
      {"no value", {}, false, "", 0, "", 0, 0, 0.0, 0.0, 0},
      {"only the first", {"/data/set1"}, true, "/data/set1", 0, "", 0, 0, 0.0, 0.0, 0},
      {"empty first, seven more",
       {"", "12", "s", "-1", "40", "0.5", "1.5", "30"},
       true,
       "",
       12,
       "s",
       -1,
       40,
       0.5,
       1.5,
       30},
      {"non-numeric slice count", {"/d", "ten", "s"}, true, "/d", 0, "s", 0, 0, 0.0, 0.0, 0},
      {"nine values",
       {"/d", "3", "s", "7", "8", "0.25", "2", "5", "99"},
       true,
       "/d",
       3,
       "s",
       7,
       8,
       0.25,
       2.0,
       5},
      {"non-numeric parameter",
       {"/d", "3", "s", "1", "2", "x", "1e-1", "4"},
       true,
       "/d",
       3,
       "s",
       1,
       2,
       0.0,
       0.1,
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLineValues v = parseCommandLine(c.values);
    EXPECT_EQ(v.given, c.given);
    EXPECT_EQ(v.dataDirectory, c.dataDirectory);
    EXPECT_EQ(v.sliceCount, c.sliceCount);
    EXPECT_EQ(v.fileStem, c.fileStem);
    EXPECT_EQ(v.greenThreshold, c.greenThreshold);
    EXPECT_EQ(v.blueThreshold, c.blueThreshold);
    EXPECT_DOUBLE_EQ(v.greenThresholdParameter, c.pg);
    EXPECT_DOUBLE_EQ(v.blueThresholdParameter, c.pb);
    EXPECT_EQ(v.minComponentSize, c.minComponentSize);
  }
}

TEST(CommandLine, DecodesNonAsciiNamesWithTheLocalCodec) {
  // The argument bytes must be in the local encoding, since that is what the parser decodes. A
  // locale that cannot represent the last letter would lose it here and fail the comparison.
  QByteArray utf8 = QString::fromUtf8("/daten/zelle_\xc3\xa4").toLocal8Bit();
  char prog[] = "quorvel";
  char* argv[] = {prog, utf8.data(), nullptr};
  const CommandLineValues v = parseCommandLine(commandLineValues(2, argv));
  EXPECT_EQ(v.dataDirectory, QString::fromUtf8("/daten/zelle_\xc3\xa4"));
}

// A small stack with one green and one blue blob, written pixel by pixel.
void writeStack(const QString& dir, int slices) {
  for (int z = 0; z < slices; ++z) {
    QImage img(12, 12, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    for (int y = 3; y < 7; ++y)
      for (int x = 3; x < 7; ++x) img.setPixel(x, y, qRgb(0, 200, 0));
    // The blue column at x = 7 touches the green square, which covers x = 3 to 6, so each slice
    // has 16 green pixels next to 4 blue ones.
    for (int y = 3; y < 7; ++y) img.setPixel(7, y, qRgb(0, 0, 200));
    // Numbering from 100 keeps three digits, so name order is slice order. ASSERT_TRUE returns
    // from this helper only; the calling test goes on after a failed save.
    ASSERT_TRUE(img.save(QDir(dir).filePath(QString("s%1.png").arg(100 + z))));
  }
}

TEST(BatchStart, StartUpLinesInOrderAndStatusZero) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString data = QDir(tmp.path()).filePath("set1");
  ASSERT_TRUE(QDir().mkpath(data));
  writeStack(data, 5);
  // The count 5 and the stem s match the files just written, and both thresholds of 20 lie well
  // below the blobs' value of 200.
  const ProcessResult r =
      runQuorvelProcess({data, "5", "s", "20", "20", "1", "1", "1"}, tmp.path());
  ASSERT_FALSE(r.crashed) << r.stderrText.toStdString();
  EXPECT_EQ(r.exitCode, 0) << r.stdoutLines.join("\n").toStdString();
  // Guards the reads below: last() must not be called on an empty list.
  ASSERT_GE(r.stdoutLines.size(), 8);
  const QStringList head = {"TEST",
                            "argv2=5",
                            "System has OpenGL support !",
                            "STARTING MAIN WINDOW ...",
                            "Directory to open (command line argument)  = " + data,
                            "textPaint ...",
                            "argv1=",
                            "Initiating ..."};
  EXPECT_EQ(r.stdoutLines.mid(0, head.size()), head);
  EXPECT_EQ(r.stdoutLines.last(), "All done. Exit application.");
}

TEST(BatchStart, ToolkitOptionsAreRemovedBeforeCounting) {
  QTemporaryDir tmp;
  const QString data = QDir(tmp.path()).filePath("set1");
  ASSERT_TRUE(QDir().mkpath(data));
  writeStack(data, 5);
  // QApplication takes "-style fusion" out of the arguments. If the two words were still counted,
  // the second value would be "fusion" and not 5.
  const ProcessResult r = runQuorvelProcess(
      {"-style", "fusion", data, "5", "s", "20", "20", "1", "1", "1"}, tmp.path());
  ASSERT_FALSE(r.crashed);
  ASSERT_GE(r.stdoutLines.size(), 2);
  EXPECT_EQ(r.stdoutLines.at(1), "argv2=5");
  EXPECT_TRUE(r.stdoutLines.contains("Directory to open (command line argument)  = " + data));
}

TEST(StartupDeathTest, NoOpenGLEndsWithTheFatalMessageBeforeAnyWindow) {
  // In this style the child runs the test binary again from its start instead of continuing a
  // fork, which matters once a library has started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    int argc = 2;
    char prog[] = "quorvel";
    char dir[] = "/nonexistent/data";
    char* argv[] = {prog, dir, nullptr};
    StartupHooks hooks;
    // Replacing the check makes the outcome independent of the machine's own OpenGL support.
    hooks.hasOpenGL = [] { return false; };
    runQuorvel(argc, argv, hooks);
  };
  // Passes only if the child ends with a failure status or a signal and its standard error matches
  // the text.
  EXPECT_DEATH(run(), "This system has no OpenGL support");
}

}  // namespace
