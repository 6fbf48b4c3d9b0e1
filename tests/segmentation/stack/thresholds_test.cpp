// Thresholds, voxel classes, fill and erosion passes and the histogram file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

#include "platform/log.h"
#include "platform/random15.h"
#include "segmentation/captured_tesselation.h"
#include "segmentation/stack/threshold_filters.h"
#include "segmentation/surface_tesselation.h"

namespace {

using quorvel::Volume;

TEST(ThresholdLag, Table) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<double, int>> cases = {
      {0.4, 8},  {1.0, 3},   {3.0, 1},           {6.01, 0}, {0.5, 6},   {2.0, 2},      {7.0, 0},
      {0.0, -1}, {-1.0, -1}, {std::nan(""), -1}, {inf, -1}, {-inf, -1}, {1e-300, 1000}};
  for (const auto& c : cases) EXPECT_EQ(quorvel::thresholdLag(c.first), c.second) << c.first;
}

TEST(ThresholdSearch, HighestLevelWithAStrictFall) {
  quorvel::Histogram h{};
  h[50] = 10;
  h[100] = 10;
  EXPECT_EQ(quorvel::searchThreshold(h, 3, 3), 103);  // the higher of two rises
  h[100] = 4;
  EXPECT_EQ(quorvel::searchThreshold(h, 3, 3), 103);
  h[100] = 3;  // a fall of exactly minimumFall is not enough
  EXPECT_EQ(quorvel::searchThreshold(h, 3, 3), 53);
  EXPECT_EQ(quorvel::searchThreshold(h, 0, 3), 0);
  EXPECT_EQ(quorvel::searchThreshold(h, -1, 3), 0);
  EXPECT_EQ(quorvel::searchThreshold(h, 1000, 3), 0);
  quorvel::Histogram top{};
  top[247] = 100;  // the search starts at 250
  EXPECT_EQ(quorvel::searchThreshold(top, 3, 3), 250);
  EXPECT_EQ(quorvel::searchThreshold(top, 2, 3), 249);
}

TEST(ThresholdHistogram, NormalisationDoesNotOverflow) {
  quorvel::Histogram h{};
  h[0] = 20000000;  // level 0 and 253..255 are never smoothed
  h[253] = 10000000;
  h[255] = 20000000;
  quorvel::smoothAndNormalise(h);
  EXPECT_EQ(h[0], 255);
  EXPECT_EQ(h[253], 127);
  EXPECT_EQ(h[255], 255);
  quorvel::Histogram flat;
  flat.fill(30);
  quorvel::smoothAndNormalise(flat);
  for (int v : flat) EXPECT_EQ(v, 255);
  quorvel::Histogram zero{};
  quorvel::smoothAndNormalise(zero);
  for (int v : zero) EXPECT_EQ(v, 0);
}

// A 3 x 3 x 3 neighbourhood: the centre voxel (1, 1, 1) and its +x neighbour.
struct ClassCase {
  int G, B, maxG, maxB;
  int g, b;    // centre
  int ng, nb;  // +x neighbour
  short expected;
};

TEST(ClassifySlice, Table) {
  const std::vector<ClassCase> cases = {
      {20, 30, 255, 255, 25, 10, 21, 0, 2},   // green with a green neighbour
      {20, 30, 255, 255, 25, 10, 20, 0, 0},   // isolated green
      {20, 30, 255, 255, 10, 35, 0, 31, 3},   // blue with a blue neighbour
      {20, 30, 255, 255, 10, 35, 0, 30, 0},   // isolated blue
      {20, 30, 255, 255, 20, 35, 0, 31, 3},   // g equal to G counts as below
      {20, 30, 255, 255, 25, 10, 0, 200, 0},  // a blue neighbour does not support green
      {79, 79, 200, 200, 100, 100, 0, 0, 3},  // both over, equal ratios
      {79, 79, 200, 100, 150, 80, 0, 0, 3},   // 0.75 < 0.8
      {79, 79, 200, 100, 180, 80, 0, 0, 2},   // 0.9 > 0.8
      {20, 30, 255, 255, 5, 5, 255, 255, 0},  // dark voxel
  };
  for (const auto& c : cases) {
    Volume<VoxelRGB> v(4, 3, 3);
    v.at(1, 1, 1).green = c.g;
    v.at(1, 1, 1).blue = c.b;
    v.at(2, 1, 1).green = c.ng;
    v.at(2, 1, 1).blue = c.nb;
    Volume<short> classes(4, 3, 3, 7);
    quorvel::classifySlice(v, 1, c.G, c.B, c.maxG, c.maxB, classes);
    EXPECT_EQ(classes.at(1, 1, 1), c.expected) << c.g << "/" << c.b << " " << c.ng << "/" << c.nb;
    // The frame and the other slices are left as they were.
    EXPECT_EQ(classes.at(0, 1, 1), 7);
    EXPECT_EQ(classes.at(3, 1, 1), 7);
    EXPECT_EQ(classes.at(1, 0, 1), 7);
    EXPECT_EQ(classes.at(1, 1, 0), 7);
  }
}

Volume<short> fromRows(const std::vector<std::string>& rows) {
  Volume<short> v(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 1);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      v.at(int(x), int(y), 0) = rows[y][x] == 'b' ? 3 : rows[y][x] == 'g' ? 2 : 0;
  return v;
}
std::vector<std::string> toRows(const Volume<short>& v) {
  std::vector<std::string> rows;
  for (int y = 0; y < v.ny(); ++y) {
    std::string r;
    for (int x = 0; x < v.nx(); ++x) r += v.at(x, y, 0) == 3 ? 'b' : v.at(x, y, 0) == 2 ? 'g' : '.';
    rows.push_back(r);
  }
  return rows;
}

TEST(FillAndErosion, OnePassWorksInPlace) {
  // Three blue neighbours fill; the fill then runs on along the row.
  auto fill = fromRows({"bbbbbb", "bb...b", "bbbbbb"});
  quorvel::fillPass(fill);
  EXPECT_EQ(toRows(fill), (std::vector<std::string>{"bbbbbb", "bbbbbb", "bbbbbb"}));
  // Two blue neighbours do not.
  auto two = fromRows({".b...", "b.g..", "....."});
  quorvel::fillPass(two);
  EXPECT_EQ(toRows(two), (std::vector<std::string>{".b...", "b.g..", "....."}));
  // Green wins over the blue fill when it also has three green neighbours.
  auto both = fromRows({".gb.", "gbg.", ".g.."});
  quorvel::fillPass(both);
  EXPECT_EQ(toRows(both)[1], "ggg.");
  // A one-voxel line vanishes in one erosion pass; a 3 x 3 square stays.
  auto line = fromRows({".......", ".ggggg.", "......."});
  quorvel::erosionPass(line);
  EXPECT_EQ(toRows(line)[1], ".......");
  auto square = fromRows({".....", ".bbb.", ".bbb.", ".bbb.", "....."});
  for (int i = 0; i < 10; ++i) quorvel::erosionPass(square);
  EXPECT_EQ(toRows(square),
            (std::vector<std::string>{".....", ".bbb.", ".bbb.", ".bbb.", "....."}));
}

// Every slice's ten fill and ten erosion passes run on their own, slices in
// any order, against the literal order: ten fill passes over the whole
// stack, then ten erosion passes, on random class volumes.
TEST(FillAndErosion, SliceBySliceEqualsTheStackWidePasses) {
  quorvel::seedRandom15(777);
  int changed = 0;
  for (int rep = 0; rep < 40; ++rep) {
    const int nx = 3 + quorvel::random15() % 30, ny = 3 + quorvel::random15() % 30;
    const int nz = 1 + quorvel::random15() % 6;
    const int blue = quorvel::random15() % 32768, green = quorvel::random15() % 32768;
    Volume<short> stack(nx, ny, nz, 0);
    for (size_t i = 0; i < stack.size(); ++i) {
      const int r = quorvel::random15();
      stack.data()[i] = r < blue / 2 ? 3 : r < (blue + green) / 2 ? 2 : 0;
    }
    Volume<short> literal = stack, perSlice = stack;
    for (int i = 0; i < 10; ++i) quorvel::fillPass(literal);
    for (int i = 0; i < 10; ++i) quorvel::erosionPass(literal);
    for (int z = nz - 1; z >= 0; --z) quorvel::fillAndErodeSlice(perSlice, z, 10);
    changed += !std::equal(stack.data(), stack.data() + stack.size(), literal.data());
    for (size_t i = 0; i < stack.size(); ++i)
      ASSERT_EQ(perSlice.data()[i], literal.data()[i])
          << "stack " << rep << " (" << nx << "x" << ny << "x" << nz << ") voxel " << i;
  }
  EXPECT_GT(changed, 30);  // the passes had work to do
}

// A stack of three slices whose middle slice has an interior of 10 x 16
// voxels carrying the levels 0 .. 159 once each in both channels. Smoothing
// moves the upper edge of that flat histogram down one level per pass, so the
// normalised histogram is 255 up to level 134 and 0 above: with lag 3 the
// threshold is 137.
struct ThresholdRun : ::testing::Test, CapturedTesselation {
  QTemporaryDir tmp;
  void ramp(int green, int blue, double pg, double pb) {
    make(tmp.path(), 3, green, blue, pg, pb, 0);
    st->xrange = 12;
    st->yrange = 18;
    st->nslices = 3;
    st->voxelData.reset(12, 18, 3);
    st->classMap.reset(12, 18, 3, 0);
    int level = 0;
    for (int y = 1; y <= 16; ++y)
      for (int x = 1; x <= 10; ++x, ++level) {
        st->voxelData.at(x, y, 1).green = level;
        st->voxelData.at(x, y, 1).blue = level;
      }
    out.str("");
  }
  QString histogramPath() const { return QDir(tmp.path()).filePath("HistogramData.txt"); }
};

TEST_F(ThresholdRun, DynamicThresholdOfTheRampAndTheHistogramFile) {
  ramp(-1, 0, 1.0, 0.4);
  st->applyThreshold(tmp.path());
  EXPECT_EQ(out.str(),
            "Applying Threshold to generated segmented image ...\n"
            "slice=1 GREENTHRESHOLD = 137   BLUETHRESHOLD=142\n");
  EXPECT_EQ(st->GREENTHRESHOLD, 137);
  EXPECT_EQ(st->BLUETHRESHOLD, 142);
  st->applyThreshold(tmp.path());

  QFile f(histogramPath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  ASSERT_EQ(lines.size(), 7);  // header, empty line, four data lines, nothing after the last end
  QString header = "threshold ";
  for (int i = 1; i <= 255; ++i) header += QString::number(i) + " ";
  EXPECT_EQ(lines[0], header);
  EXPECT_EQ(lines[1], "");
  const int expected[4] = {137, 142, 137, 142};
  for (int k = 0; k < 4; ++k) {
    const QStringList fields = lines[2 + k].split(' ');
    ASSERT_EQ(fields.size(), 256);
    EXPECT_EQ(fields[0].toInt(), expected[k]);
    EXPECT_EQ(fields[1], "255");    // level 1
    EXPECT_EQ(fields[134], "255");  // level 134
    EXPECT_EQ(fields[135], "0");
  }
  EXPECT_EQ(lines[6], "");
}

TEST_F(ThresholdRun, FailedSearchFallsBackToTwo) {
  ramp(-1, 0, 7.0, -2.0);  // lag 0 never finds a threshold; a negative parameter neither
  st->applyThreshold(tmp.path());
  EXPECT_EQ(out.str(),
            "Applying Threshold to generated segmented image ...\n"
            "dynamic thresholding for channel GREEN failed, setting threshold to 2.\n"
            "dynamic thresholding for channel BLUE failed, setting threshold to 2.\n"
            "slice=1 GREENTHRESHOLD = 2   BLUETHRESHOLD=2\n");
  QFile f(histogramPath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  ASSERT_EQ(lines.size(), 5);
  EXPECT_TRUE(lines[2].startsWith("0 255 "));
  EXPECT_TRUE(lines[3].startsWith("0 255 "));
}

TEST_F(ThresholdRun, FixedThresholdsClassifyAndSmoothWithoutAFile) {
  ramp(0, 200, 0, 0);
  st->applyThreshold(tmp.path() + "/missing-directory");
  EXPECT_EQ(out.str(),
            "Applying Threshold to generated segmented image ...\n"
            "dynamic thresholding for channel GREEN failed, setting threshold to 2.\n"
            "slice=1 GREENTHRESHOLD = 2   BLUETHRESHOLD=200\n");
  EXPECT_FALSE(QFile::exists(histogramPath()));
  // Levels 0..159 with threshold 2 for green and 200 for blue: all green but
  // the three darkest voxels (levels 0, 1, 2 at (1..3, 1)); with the frame
  // above them none has three green neighbours, so the fill leaves them.
  for (int y = 1; y <= 16; ++y)
    for (int x = 1; x <= 10; ++x)
      EXPECT_EQ(st->classMap.at(x, y, 1), (y == 1 && x <= 3) ? 0 : kClassGreen) << x << "," << y;
  EXPECT_EQ(st->classMap.at(0, 5, 1), 0);
  EXPECT_EQ(st->classMap.at(5, 5, 0), 0);
  EXPECT_EQ(st->classMap.at(5, 5, 2), 0);
}

TEST_F(ThresholdRun, TwoSlicesClassifyNothing) {
  ramp(20, 20, 0, 0);
  st->nslices = 2;
  st->voxelData.reset(12, 18, 2);
  st->classMap.reset(12, 18, 2);
  st->GREENTHRESHOLD = 55;
  st->applyThreshold(tmp.path());
  EXPECT_EQ(out.str(), "Applying Threshold to generated segmented image ...\n");
  EXPECT_EQ(st->GREENTHRESHOLD, 55);
}

}  // namespace
