/*
 * Checks the label files at two levels: the functions that write or paint from plain arrays, and
 * writeLabelFiles() on a small labelled stack. Expected bytes are put together by hand with be32()
 * and record(), so the file layout is fixed independently of the writer. The stack tests share a
 * fixture that makes a fresh temporary data-set directory and captures the log. They cover file
 * names, printed lines, and what is still written when one file fails or when stack or directory
 * is missing.
 */
#include "segmentation/files/label_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sstream>

#include "../labelled_stack_fixtures.h"
#include "platform/log.h"
#include "segmentation/surface_tesselation.h"
#include "support/qt_app.h"

using namespace labelfix;

namespace {

// The cast to unsigned keeps the bit pattern, so -2 becomes FF FF FF FE. Each char() keeps the low
// byte of the shifted value, highest byte first.
QByteArray be32(qint32 v) {
  const quint32 u = static_cast<quint32>(v);
  QByteArray b;
  b.append(char(u >> 24)).append(char(u >> 16)).append(char(u >> 8)).append(char(u));
  return b;
}

// One 21-byte record laid out by hand.
QByteArray record(bool interfacing, qint32 area, qint32 x, qint32 y, qint32 z, qint32 volume) {
  // One flag byte and five 4-byte numbers make 1 + 5 * 4 = 21 bytes.
  QByteArray b(1, interfacing ? '\x01' : '\x00');
  return b + be32(area) + be32(x) + be32(y) + be32(z) + be32(volume);
}

TEST(LabelVolumeFile, BigEndianValuesXInnermost) {
  QTemporaryDir tmp;
  quorvel::Volume<int> v(5, 4, 2);
  // The digits of each value are its coordinates, since x and y stay below 10: 124 is voxel (4, 2,
  // 1). Swapped axes would therefore show up as a wrong number.
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) v.at(x, y, z) = x + 10 * y + 100 * z;
  // A negative label replaces 132 here, to check that the sign survives the byte order.
  v.at(2, 3, 1) = -2;
  const QString path = tmp.filePath("labels.dat");
  std::ostringstream log;
  ASSERT_TRUE(quorvel::writeLabelVolume(path, v, log));
  EXPECT_EQ(log.str(), "");
  const QByteArray b = readFileBytes(path);
  ASSERT_EQ(b.size(), 4 * 5 * 4 * 2);
  // Voxel (2, 3, 1) at byte 4 * (2 + 5 * (3 + 4 * 1)).
  EXPECT_EQ(b.mid(4 * (2 + 5 * (3 + 4 * 1)), 4), QByteArray("\xFF\xFF\xFF\xFE", 4));
  EXPECT_EQ(b.mid(4, 4), be32(1));  // voxel (1, 0, 0) is the second value
  EXPECT_EQ(bigEndianInt32At(b, 4 * (4 + 5 * (2 + 4 * 1))), 124);
  EXPECT_EQ(bigEndianInt32At(b, 4 * (0 + 5 * (3 + 4 * 0))), 30);
}

TEST(LabelInfoFile, KeptRemovedAndGapLabels) {
  // Label 0 is the background, 1 a component with an interface, 2 has lost its voxels but still
  // has a centre entry, and 3 is zero throughout. All four get a record, so record n starts at
  // byte 4 + 21 * n.
  const std::vector<int> sizes = {57, 2, 0, 0};
  const std::vector<std::array<int, 3>> centres = {{114, 86, 57}, {1, 1, 1}, {3, 2, 1}, {0, 0, 0}};
  const std::vector<unsigned char> interfacing = {0, 1, 0, 0};
  const std::vector<int> area = {0, 1, 0, 0};
  // The struct takes pointers, so the vectors must live as long as it is used.
  quorvel::GreenLabelArrays a{4, &sizes, &centres, &interfacing, &area};
  const QByteArray expected = be32(4) + record(false, 0, 114, 86, 57, 57) +
                              record(true, 1, 1, 1, 1, 2) + record(false, 0, 3, 2, 1, 0) +
                              record(false, 0, 0, 0, 0, 0);
  ASSERT_EQ(expected.size(), 4 + 21 * 4);
  EXPECT_EQ(quorvel::labelInfoBytes(a), expected);
}

TEST(LabelInfoFile, EmptyGreenChannelIsCountAndBackgroundRecord) {
  // Sums past 2^31 are kept as their 32-bit pattern.
  const std::vector<int> sizes = {1000};
  const std::vector<std::array<int, 3>> centres = {{-5, 7, 2147483647}};
  const std::vector<unsigned char> interfacing = {0};
  const std::vector<int> area = {0};
  QTemporaryDir tmp;
  const QString path = tmp.filePath("labelinfo_green.dat");
  std::ostringstream log;
  ASSERT_TRUE(quorvel::writeLabelInfoFile(path, {1, &sizes, &centres, &interfacing, &area}, log));
  const QByteArray b = readFileBytes(path);
  // The count and a single record: 4 + 21 = 25.
  EXPECT_EQ(b.size(), 25);
  EXPECT_EQ(b, be32(1) + QByteArray(1, '\0') + be32(0) + QByteArray("\xFF\xFF\xFF\xFB", 4) +
                   be32(7) + QByteArray("\x7F\xFF\xFF\xFF", 4) + be32(1000));
}

TEST(LabelInfoFile, ArraysShorterThanTheCountWriteNothing) {
  const std::vector<int> sizes = {1, 2};
  const std::vector<std::array<int, 3>> centres = {{0, 0, 0}, {0, 0, 0}};
  // Reading two records would run past the end of this array. The lengths must be checked before
  // the file is opened, because a refused call may not leave an empty file behind.
  const std::vector<unsigned char> interfacing = {0};  // one entry short
  const std::vector<int> area = {0, 0};
  QTemporaryDir tmp;
  const QString path = tmp.filePath("labelinfo_green.dat");
  std::ostringstream log;
  EXPECT_FALSE(quorvel::writeLabelInfoFile(path, {2, &sizes, &centres, &interfacing, &area}, log));
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(log.str(), "Error! Could not write " + path.toStdString() + "\n");
}

TEST(LabelImage, ColoursOfLabelsOthersBlack) {
  ensureQtApp();
  quorvel::Volume<int> v(5, 1, 2, 0);
  const int row[5] = {0, 1, 2, -2, 7};  // 7 has no colour entry
  for (int x = 0; x < 5; ++x) v.at(x, 0, 1) = row[x];
  // Slice 0 gets a coloured label where slice 1 has background, so painting the wrong slice would
  // colour pixel (0, 0).
  v.at(0, 0, 0) = 1;
  // Entry 0 is deliberately not black: the background must come out as (0, 0, 0) and not as its
  // table colour (1, 1, 1).
  const std::vector<std::array<int, 3>> colours = {{1, 1, 1}, {10, 20, 30}, {40, 50, 60}};
  QImage img;
  quorvel::paintLabelSlice(v, 1, colours, img);
  ASSERT_EQ(img.size(), QSize(5, 1));
  EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(1, 0), qRgb(10, 20, 30));
  EXPECT_EQ(img.pixel(2, 0), qRgb(40, 50, 60));
  EXPECT_EQ(img.pixel(3, 0), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(4, 0), qRgb(0, 0, 0));
}

// Gives each test a labelled stack of its own in the directory set1 below a temporary one. The
// stack is declared after tmp and so is destroyed before the directory is removed.
class SaveLabelFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    dir = tmp.filePath("set1");
    ASSERT_TRUE(QDir().mkpath(dir));
    stack = makeLabelledStack(dir);
  }
  QString at(const QString& name) const { return dir + "/" + name; }
  // Captures the log of one writeLabelFiles() call; ok is optional, for tests that look at the
  // lines alone.
  std::string run(bool* ok = nullptr, bool variant4D = false) {
    std::ostringstream log;
    quorvel::ScopedLogCapture capture(log);
    const bool r = stack->writeLabelFiles(variant4D);
    if (ok) *ok = r;
    return log.str();
  }
  QTemporaryDir tmp;
  QString dir;
  std::unique_ptr<SurfaceTesselation> stack;
};

TEST_F(SaveLabelFiles, WritesEveryFileWithItsLines) {
  // The red file ends up with no content, so old bytes are put there first to show that it is
  // truncated and not just left alone.
  ASSERT_TRUE(writeFileBytes(at("CClabels_red.dat"), "old content"));
  bool ok = false;
  const std::string log = run(&ok);
  EXPECT_TRUE(ok);
  // The three label volumes are written without a line of their own; images and the info file are
  // announced.
  const QStringList expected = {
      "Saving green channel connected component data ... ", "out = " + dir + "/CCgreen100.png",
      "out = " + dir + "/CCgreen101.png", "out = " + dir + "/CCgreen102.png",
      "Saving info file at " + dir + "/labelinfo_green.dat"};
  EXPECT_EQ(splitOutputLines(log), expected);

  EXPECT_TRUE(QFileInfo::exists(at("CClabels_red.dat")));
  EXPECT_EQ(readFileBytes(at("CClabels_red.dat")).size(), 0);
  const QByteArray green = readFileBytes(at("CClabels_green.dat"));
  const QByteArray blue = readFileBytes(at("CClabels_blue.dat"));
  // Four bytes for each of the 5 * 4 * 3 = 60 voxels.
  ASSERT_EQ(green.size(), 4 * 60);
  ASSERT_EQ(blue.size(), 4 * 60);
  EXPECT_EQ(bigEndianInt32At(green, 4 * (1 + 5 * (1 + 4 * 1))), 1);
  // Voxel (3, 2, 1) belongs to the removed green component: the volume keeps its -2, while the
  // image below shows it black.
  EXPECT_EQ(bigEndianInt32At(green, 4 * (3 + 5 * (2 + 4 * 1))), -2);
  EXPECT_EQ(bigEndianInt32At(blue, 4 * (3 + 5 * (1 + 4 * 1))), 1);
  EXPECT_EQ(bigEndianInt32At(blue, 4 * (1 + 5 * (2 + 4 * 1))), -2);

  const QByteArray info = readFileBytes(at("labelinfo_green.dat"));
  ASSERT_EQ(info.size(), 4 + 21 * 4);
  EXPECT_EQ(bigEndianInt32At(info, 0), 4);
  EXPECT_EQ(info.mid(25, 21), record(true, 1, 1, 1, 1, 2));  // second record at byte 25
  EXPECT_EQ(info.mid(46, 21), record(false, 0, 3, 2, 1, 0));

  QImage slice1(at("CCgreen101.png"));
  ASSERT_EQ(slice1.size(), QSize(5, 4));
  EXPECT_EQ(slice1.pixel(1, 1), qRgb(10, 20, 30));
  EXPECT_EQ(slice1.pixel(2, 1), qRgb(10, 20, 30));
  EXPECT_EQ(slice1.pixel(3, 2), qRgb(0, 0, 0));  // removed component
  EXPECT_EQ(slice1.pixel(3, 1), qRgb(0, 0, 0));  // blue does not show
  EXPECT_FALSE(QFileInfo::exists(at("CCgreen103.png")));
}

TEST_F(SaveLabelFiles, FileThatCannotBeWrittenIsNamedAndTheOthersStillWritten) {
  // A directory under the file's name makes opening it for writing fail, whatever rights the user
  // has.
  ASSERT_TRUE(QDir().mkpath(at("CClabels_green.dat")));
  bool ok = true;
  const QStringList lines = splitOutputLines(run(&ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(lines.count("Error! Could not write " + dir + "/CClabels_green.dat"), 1);
  EXPECT_EQ(lines.filter("Error!").size(), 1);
  EXPECT_EQ(readFileBytes(at("CClabels_blue.dat")).size(), 240);
  // 4 + 21 * 4 = 88 bytes, the full info file, although an earlier file failed.
  EXPECT_EQ(readFileBytes(at("labelinfo_green.dat")).size(), 88);
}

TEST_F(SaveLabelFiles, VariantWithoutColourTableWritesBlackImagesUnderItsOwnNames) {
  bool ok = false;
  const QStringList lines = splitOutputLines(run(&ok, true));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(lines.contains("out = " + dir + "/CC4green100.png"));
  QImage slice1(at("CC4green101.png"));
  ASSERT_FALSE(slice1.isNull());
  EXPECT_EQ(slice1.pixel(1, 1), qRgb(0, 0, 0));
  EXPECT_FALSE(QFileInfo::exists(at("CCgreen100.png")));
  // The variant changes the image names, but the info file keeps its name, so both variants write
  // to the same one.
  EXPECT_EQ(readFileBytes(at("labelinfo_green.dat")).size(), 88);
}

TEST_F(SaveLabelFiles, ManySlicesNumberedFrom100WithoutRepeats) {
  // The slice count and the three volumes must change together, as they describe the same stack.
  stack->nslices = 150;
  stack->classMap.reset(5, 4, 150);
  stack->greenLabels.reset(5, 4, 150);
  stack->blueLabels.reset(5, 4, 150);
  QStringList out = splitOutputLines(run()).filter("out = ");
  ASSERT_EQ(out.size(), 150);
  EXPECT_EQ(out.first(), "out = " + dir + "/CCgreen100.png");
  // The last slice has index 149, hence 100 + 149 = 249.
  EXPECT_EQ(out.last(), "out = " + dir + "/CCgreen249.png");
  // removeDuplicates() returns how many entries it took out, so 0 means that all names differ.
  EXPECT_EQ(out.removeDuplicates(), 0);
  EXPECT_EQ(QDir(dir).entryList({"CCgreen*.png"}).size(), 150);
}

TEST_F(SaveLabelFiles, NoStackOrNoDirectoryWritesNothing) {
  // Clearing the green labels alone is enough for the stack to count as not loaded, though the
  // class map is still there.
  stack->greenLabels.clear();
  bool ok = true;
  QStringList lines = splitOutputLines(run(&ok));
  EXPECT_FALSE(ok);
  EXPECT_EQ(lines.size(), 2);
  EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 0);

  // An empty directory would put every file at the filesystem root.
  auto noDir = makeLabelledStack(QString());
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    EXPECT_FALSE(noDir->writeLabelFiles(false));
  }
  lines = splitOutputLines(log.str());
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines.at(1), "No data-set directory given: nothing is written.");
  EXPECT_FALSE(QFileInfo::exists("/CCgreen100.png"));
  EXPECT_FALSE(QFileInfo::exists("/labelinfo_green.dat"));
}

}  // namespace
