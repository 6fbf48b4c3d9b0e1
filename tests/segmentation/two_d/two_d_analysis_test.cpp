// Two-dimensional analyses on small images built in code.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <cmath>

#include "platform/prompts.h"
#include "platform/random15.h"
#include "segmentation/captured_tesselation.h"
#include "segmentation/two_d/two_d_segmentation.h"
#include "support/file_helpers.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;

QImage blackImage(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  // A QImage built from a size has undefined pixels until it is filled.
  img.fill(qRgb(0, 0, 0));
  return img;
}

void fillBlock(QImage& img, int x0, int y0, int x1, int y1, QRgb c) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) img.setPixel(x, y, c);
}

// Lists the non-zero pixels of one plane sorted by x, then by y. Expected lists are compared
// element by element and must be written in that order.
Pixels setPixels(const quorvel::Volume<short>& m, int plane) {
  Pixels p;
  for (int x = 0; x < m.nx(); ++x)
    for (int y = 0; y < m.ny(); ++y)
      if (m.at(x, y, plane)) p.push_back({x, y});
  return p;
}

// Runs in a fresh working directory, restored afterwards.
struct InTempDir : ::testing::Test, CapturedTesselation {
  QTemporaryDir tmp;
  // Read when the fixture is constructed, before SetUp changes the directory. TearDown goes back
  // there before tmp is destroyed and its directory removed.
  QString previous = QDir::currentPath();
  void SetUp() override {
    make(tmp.path(), 3, 0, 0, 0, 0, 80);
    QDir::setCurrent(tmp.path());
  }
  void TearDown() override { QDir::setCurrent(previous); }
  QStringList lines() const { return splitOutputLines(out.str()); }
};

// True when every expected line occurs in order among the lines.
::testing::AssertionResult inOrder(const QStringList& lines, const QStringList& expected) {
  int at = 0;
  // Other lines may stand between the expected ones. A matched line is used up, so an expected
  // line given twice must also occur twice in the output.
  for (const QString& e : expected) {
    while (at < lines.size() && lines[at] != e) ++at;
    if (at == lines.size())
      return ::testing::AssertionFailure() << "missing or out of order: " << e.toStdString();
    ++at;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(ChannelTest2D, KeepsOnlyPixelsWithFourOfNine) {
  ensureQtApp();
  struct Case {
    const char* name;
    Pixels lit;
    Pixels kept;
  };
  // The nine include the pixel itself: in the two by two block each pixel sees four lit ones,
  // while in the L each sees three and is dropped.
  const std::vector<Case> cases = {
      {"lone pixel", {{3, 3}}, {}},
      {"pair", {{3, 3}, {4, 3}}, {}},
      {"three in an L", {{3, 3}, {4, 3}, {3, 4}}, {}},
      {"two by two", {{3, 3}, {4, 3}, {3, 4}, {4, 4}}, {{3, 3}, {3, 4}, {4, 3}, {4, 4}}},
      // A block at the frame: only its interior pixel is tested.
      {"at the frame", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{1, 1}}},
  };
  for (const Case& c : cases) {
    QImage img = blackImage(8, 8);
    for (auto p : c.lit) img.setPixel(p.first, p.second, qRgb(0, 200, 0));
    // The image is analysed in the middle plane of three; planes 0 and 2 must stay empty, which is
    // checked last.
    quorvel::Volume<short> red(8, 8, 3), green(8, 8, 3), blue(8, 8, 3);
    quorvel::channelTest2D(img, {&red, &green, &blue}, 1);
    EXPECT_EQ(setPixels(green, 1), c.kept) << c.name;
    EXPECT_TRUE(setPixels(red, 1).empty() && setPixels(blue, 1).empty()) << c.name;
    EXPECT_TRUE(setPixels(green, 0).empty() && setPixels(green, 2).empty()) << c.name;
  }
}

TEST(BridgeGaps2D, FillsAGapFromTheRoundsStartOnly) {
  quorvel::Volume<short> m(9, 9, 3);
  m.at(3, 4, 1) = 1;
  m.at(5, 4, 1) = 1;
  // (4, 3), (4, 4) and (4, 5) each touch both ends. If new pixels counted at once, (5, 3) could
  // see (4, 3) and (5, 4) and be set as well.
  quorvel::bridgeGaps2D(m, 1);
  // Only the pixels seeing both ends are bridged; the new ones do not bridge
  // further in the same round.
  EXPECT_EQ(setPixels(m, 1), (Pixels{{3, 4}, {4, 3}, {4, 4}, {4, 5}, {5, 4}}));
}

TEST(BridgeGaps2D, LonePixelStaysAndFrameIsNotWritten) {
  quorvel::Volume<short> lone(9, 9, 3);
  lone.at(4, 4, 1) = 1;
  // Each neighbour of a lone pixel sees just that one, which is not enough to be bridged.
  quorvel::bridgeGaps2D(lone, 1);
  EXPECT_EQ(setPixels(lone, 1), (Pixels{{4, 4}}));

  quorvel::Volume<short> m(7, 7, 3);
  m.at(2, 2, 1) = 1;
  m.at(2, 4, 1) = 1;
  quorvel::bridgeGaps2D(m, 1);
  // (1, 3) also sees both pixels but lies in the frame the round does not write.
  EXPECT_EQ(setPixels(m, 1), (Pixels{{2, 2}, {2, 3}, {2, 4}, {3, 3}}));
}

// A 2 x 2 green block grows by three bridging rounds: to 12 pixels (two more
// on each side), 24 (the corners and the next two on each side), then 40.
TEST_F(InTempDir, ChannelSegmentationBridgesEveryMaskThreeTimes) {
  QImage img = blackImage(40, 20);
  fillBlock(img, 9, 9, 10, 10, qRgb(0, 200, 0));
  fillBlock(img, 29, 9, 30, 10, qRgb(0, 0, 200));
  // Keeps the size filter from removing the small objects under test.
  st->minComponentSize = 1;
  st->segmentImageChannels2D(img);
  // Label numbers depend on the order of labelling, so they are read from a known pixel and then
  // used as the index into the sizes.
  const int green = st->greenLabels.at(9, 9, 1), blue = st->blueLabels.at(29, 9, 1);
  ASSERT_GT(green, 0);
  ASSERT_GT(blue, 0);
  EXPECT_EQ(st->greenComponentSizes2D[green], 40);
  EXPECT_EQ(st->blueComponentSizes2D[blue], 40);
  EXPECT_EQ(st->greenMask.at(6, 9, 1), 1);  // reached in the third round only
  // When the third round starts, (7, 7) sees (8, 8) alone, so the grown shape keeps its corners
  // cut.
  EXPECT_EQ(st->greenMask.at(7, 7, 1), 0);
}

TEST(ProximityBand, SameAsTestingEveryPair) {
  ensureQtApp();
  QImage img = blackImage(23, 17);
  const Pixels lit = {{0, 0}, {5, 9}, {6, 9}, {22, 16}, {14, 3}, {11, 12}};
  for (auto p : lit) img.setPixel(p.first, p.second, qRgb(0, 0, 7));
  // Covers both ends: -1 and 0 give an empty band, since a black pixel is at least 1 away from a
  // lit one, and 30 takes in every black pixel, as the diagonal is sqrt(22 * 22 + 16 * 16), about
  // 27.2.
  for (int d : {-1, 0, 1, 2, 3, 5, 7, 30}) {
    const auto band = quorvel::proximityBand(img, 23, 17, d);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 23; ++x) {
        // The plain definition the band must match: a black pixel within Euclidean distance d of
        // some lit pixel. Lit pixels are not part of the band themselves.
        bool near = false;
        if (quorvel::isBlackPixel(img.pixel(x, y)))
          for (auto p : lit)
            near = near || std::sqrt(double((x - p.first) * (x - p.first) +
                                            (y - p.second) * (y - p.second))) <= d;
        EXPECT_EQ(band[y * 23 + x] != 0, near) << "d=" << d << " at " << x << "," << y;
      }
  }
}

TEST(LabelSizes2D, SizesCentroidsAndDrop) {
  quorvel::Volume<int> l(4, 3, 3, 0);
  l.at(0, 0, 1) = 1;
  l.at(3, 2, 1) = 1;
  l.at(1, 1, 1) = 2;
  l.at(2, 1, 1) = 7;  // beyond the count: ignored
  std::vector<int> sizes;
  std::vector<std::array<double, 3>> c;
  // A count of 3 covers labels 0 to 2, background included. Label 0 is not measured: its size
  // stays 0 although eight pixels of the plane carry it.
  quorvel::labelSizes2D(l, 3, sizes, &c);
  EXPECT_EQ(sizes, (std::vector<int>{0, 2, 1}));
  // Label 1 lies at (0, 0) and (3, 2), so its mean is x = 1.5 and y = 1; z is the plane number.
  EXPECT_DOUBLE_EQ(c[1][0], 1.5);
  EXPECT_DOUBLE_EQ(c[1][1], 1.0);
  EXPECT_DOUBLE_EQ(c[1][2], 1.0);
  // The minimum is inclusive: label 1 with two pixels stays, label 2 with one is cleared in the
  // volume and in the sizes. Label 7 has no size entry and is left alone.
  quorvel::dropSmallLabels2D(l, sizes, 2);
  EXPECT_EQ(sizes, (std::vector<int>{0, 2, 0}));
  EXPECT_EQ(l.at(1, 1, 1), 0);
  EXPECT_EQ(l.at(0, 0, 1), 1);
  EXPECT_EQ(l.at(2, 1, 1), 7);
}

// One blue object; green objects on it, near it, far from it, and one too small.
struct ClusterSegmentation : InTempDir {
  // The relative names put both images in the temporary working directory, where the prompts'
  // answers are looked up.
  void writeChannels() {
    QImage blue = blackImage(160, 160), green = blackImage(160, 160);
    fillBlock(blue, 20, 20, 39, 39, qRgb(0, 0, 200));
    fillBlock(green, 25, 25, 34, 34, qRgb(0, 200, 0));      // on the blue object
    // Columns 50 to 59 average 54.5 and rows 25 to 34 average 29.5, which is cut to (54, 29),
    // where the mark is expected. The block starts 11 columns right of the blue one.
    fillBlock(green, 50, 25, 59, 34, qRgb(0, 200, 0));      // near it
    fillBlock(green, 140, 140, 149, 149, qRgb(0, 200, 0));  // far from it
    fillBlock(green, 100, 20, 101, 21, qRgb(0, 200, 0));    // too small
    ASSERT_TRUE(blue.save("blue.png"));
    ASSERT_TRUE(green.save("green.png"));
  }
};

TEST_F(ClusterSegmentation, CountsProximalAndDistalGreenObjects) {
  writeChannels();
  quorvel::setRandom15Source([] { return 16384; });  // every colour (127, 127, 127)
  quorvel::ScriptedPrompts script;
  // The blue image is asked for first, then the green one. One answer is a full path and the other
  // a bare name, so both forms are covered.
  script.answer(QDir::current().filePath("blue.png")).answer("green.png");
  {
    quorvel::ScopedPrompts sp(script);
    st->controlLowImageQualitySegmentation();
  }
  // Cleared before the first assertion, because a failing ASSERT leaves the test at once and would
  // keep the constant source installed.
  quorvel::setRandom15Source({});
  ASSERT_EQ(script.calls.size(), 2u);
  EXPECT_EQ(script.calls[0].title, "Load blue channel");
  EXPECT_EQ(script.calls[1].title, "Load green channel");

  const QString rule54(54, '='), rule64(64, '=');
  const QImage result("imageVoronoi.png");
  ASSERT_FALSE(result.isNull());
  // The area is every non-black pixel of the saved result, red marks included. With one object on
  // each side the densities are 1 / area and 1 / (25600 - area).
  int proximityArea = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) proximityArea += !quorvel::isBlackPixel(result.pixel(x, y));
  const double d1 = 1.0 / proximityArea, d2 = 1.0 / (160 * 160 - proximityArea);
  // Formats through a default stream with six significant digits, so that the text can equal the
  // logged line exactly.
  auto num = [](double v) { return QString::fromStdString((std::ostringstream() << v).str()); };
  // NumTCM is 3 while the proximal and distal counts add up to 2: the object lying on blue is in
  // the total but in neither group.
  EXPECT_TRUE(
      inOrder(lines(), {"xsize = 160", "ysize = 160", "LABEL after red cc = 1", rule54,
                        "LABEL after 2 = " + QString::number(st->greenLabelCount), rule54,
                        "LABEL after blue = " + QString::number(st->blueLabelCount), rule54, rule64,
                        "Results:", "NumTCM = 3", "NumTCMproxim = 1", "NumTCMdistal = 1",
                        "Density 1: NumTCMproxim / ProximityArea = " + num(d1),
                        "Density 2: NumTCMdistal / DistalArea = " + num(d2),
                        "Ratio Density 1 / 2 = " + num(d1 / d2), rule64}));
  EXPECT_EQ(st->xsize, 160);
  // Label counts include the background, so 1 means that no red object was found.
  EXPECT_EQ(st->redLabelCount, 1);
  EXPECT_EQ(st->nslices, 3);

  // Marks on the near and the far centroid, none on the one over blue.
  for (auto p : Pixels{{54, 29}, {53, 29}, {55, 29}, {54, 28}, {54, 30}, {144, 144}})
    EXPECT_EQ(result.pixel(p.first, p.second), qRgb(255, 0, 0)) << p.first << "," << p.second;
  // 16-bit colour keeps five bits of red and blue and six of green: 127 >> 3 = 15 expands to 123,
  // and 127 >> 2 = 31 expands to 125.
  EXPECT_EQ(result.pixel(29, 29), qRgb(123, 125, 123));  // the label colour in 16 bits
  EXPECT_EQ(result.pixel(100, 20), qRgb(0, 0, 0));       // the small object is gone
  EXPECT_EQ(result.pixel(45, 29), qRgb(0, 0, 255));      // in the band
  const QImage labels("testfile.png");
  EXPECT_EQ(labels.pixel(29, 29), qRgb(123, 125, 123));
  // The label image shows the blue object but not the green ones, so the near object's place is
  // black.
  EXPECT_EQ(labels.pixel(54, 29), qRgb(0, 0, 0));
}

// A label colour whose blue byte is 248 or more reads back from the 16-bit
// image with blue 255, as the band does; the centroid over the blue object
// still counts as neither proximal nor distal.
TEST_F(ClusterSegmentation, LabelColoursWithFullBlueAreNotTheBand) {
  writeChannels();
  // 31900 / 32767 * 255 is about 248.3, cut to 248. In five bits that is 31, the full value, which
  // reads back as 255.
  for (int r : {31900, 32767}) {  // colours (248, 248, 248) and white
    SCOPED_TRACE(r);
    // Empties the captured output, so that lines from the first colour cannot satisfy the check
    // for the second.
    out.str("");
    quorvel::setRandom15Source([r] { return r; });
    quorvel::ScriptedPrompts script;
    script.answer("blue.png").answer("green.png");
    {
      quorvel::ScopedPrompts sp(script);
      st->controlLowImageQualitySegmentation();
    }
    quorvel::setRandom15Source({});
    EXPECT_TRUE(inOrder(lines(), {"NumTCM = 3", "NumTCMproxim = 1", "NumTCMdistal = 1"}));
    const QImage result("imageVoronoi.png");
    EXPECT_EQ(qBlue(result.pixel(29, 29)), 255);  // the label colour, not a mark
    // A red mark here would have green 0. Equality with the label image shows that the pixel still
    // has its label colour.
    EXPECT_EQ(qGreen(result.pixel(29, 29)), qGreen(QImage("testfile.png").pixel(29, 29)));
    EXPECT_EQ(result.pixel(54, 29), qRgb(255, 0, 0));
  }
}

TEST_F(ClusterSegmentation, CancelOrUnreadableImageChangesNothing) {
  writeChannels();
  // A value no image here has, so any write to the size is noticed.
  st->xsize = 7;
  // 0 cancels the blue prompt, 1 answers it and cancels the green one. The number of calls shows
  // that nothing is asked after a cancel.
  for (int cancelAt : {0, 1}) {
    quorvel::ScriptedPrompts script;
    if (cancelAt == 1) script.answer("blue.png");
    script.cancel();
    quorvel::ScopedPrompts sp(script);
    st->controlLowImageQualitySegmentation();
    EXPECT_EQ(script.calls.size(), static_cast<size_t>(cancelAt + 1));
  }
  quorvel::ScriptedPrompts script;
  script.answer("blue.png").answer("missing.png");
  {
    quorvel::ScopedPrompts sp(script);
    st->controlLowImageQualitySegmentation();
  }
  // Two file prompts and then the message about the unreadable file.
  ASSERT_EQ(script.calls.size(), 3u);
  EXPECT_EQ(script.calls[2].kind, "information");
  EXPECT_EQ(script.calls[2].text, "Cannot load missing.png.");
  // Both images must be loaded before any state, output or file is touched, or a failure on the
  // second would leave a half-changed object.
  EXPECT_EQ(st->xsize, 7);
  EXPECT_TRUE(out.str().empty());
  EXPECT_FALSE(QFile::exists("testfile.png"));
}

TEST_F(ClusterSegmentation, SmallerGreenImageAddsNoGreenOutsideIt) {
  QImage blue = blackImage(40, 40), green = blackImage(20, 20);
  fillBlock(blue, 5, 5, 14, 14, qRgb(0, 0, 200));
  fillBlock(green, 10, 10, 19, 19, qRgb(0, 200, 0));
  ASSERT_TRUE(blue.save("blue.png"));
  ASSERT_TRUE(green.save("green.png"));
  quorvel::ScriptedPrompts script;
  script.answer("blue.png").answer("green.png");
  quorvel::ScopedPrompts sp(script);
  st->controlLowImageQualitySegmentation();
  // The analysed size comes from the blue image; the smaller green one does not shrink it.
  EXPECT_EQ(st->xsize, 40);
  EXPECT_EQ(st->greenLabels.nx(), 40);
  // The green block ends at 19 and three bridging rounds can carry it to 22 at most, so a label at
  // 25 could not come from the block.
  EXPECT_EQ(st->greenLabels.at(25, 25, 1), 0);
  EXPECT_GT(st->greenLabels.at(15, 15, 1), 0);
}

TEST_F(InTempDir, AnalyzeProximityFlagsPointsAndPaints) {
  QImage img0 = blackImage(10, 10), img1 = blackImage(10, 10);
  img0.setPixel(2, 2, qRgb(0, 0, 9));
  img1.setPixel(5, 5, qRgb(1, 0, 0));
  img1.setPixel(8, 1, qRgb(0, 50, 0));
  st->xsize = 10;
  st->ysize = 10;
  // The third entry receives the flag. It starts at 7 so that both 0 and 1 must have been written.
  // The last point lies outside the image and must neither be flagged nor painted out of bounds.
  int p0[3] = {2, 2, 7}, p1[3] = {7, 7, 7}, p2[3] = {0, 9, 7}, p3[3] = {40, -3, 7};
  int* points[4] = {p0, p1, p2, p3};
  st->analyzeProximity(&img0, &img1, 4, points);
  EXPECT_EQ(p0[2], 1);
  EXPECT_EQ(p1[2], 0);
  EXPECT_EQ(p2[2], 0);
  EXPECT_EQ(p3[2], 0);
  // A red value of just 1 in the second image gives the fixed 155 in the first; the green pixel at
  // (8, 1) is not carried over.
  EXPECT_EQ(img0.pixel(5, 5), qRgb(155, 0, 0));
  EXPECT_EQ(img0.pixel(8, 1), qRgb(0, 0, 0));
  // Points get a 3 x 3 red mark whatever their flag; the one at (0, 9) is clipped by the image
  // edge.
  for (auto p : Pixels{{1, 1}, {3, 3}, {2, 2}, {6, 8}, {0, 8}, {1, 9}})
    EXPECT_EQ(img0.pixel(p.first, p.second), qRgb(255, 0, 0)) << p.first << "," << p.second;
  EXPECT_EQ(img0.pixel(4, 4), qRgb(0, 0, 0));
  EXPECT_EQ(QImage("ResultImg.png").pixel(5, 5), qRgb(155, 0, 0));
}

TEST_F(InTempDir, RemoveOverlapBlacksSharedRedAndReportsMissingFiles) {
  // There is no A_red11.png and nothing at all for 12, which gives one slice with half its input
  // and others with none.
  QImage g10 = blackImage(4, 3), r10 = blackImage(4, 3), g11 = blackImage(4, 3);
  g10.setPixel(1, 1, qRgb(200, 10, 10));
  g10.setPixel(2, 1, qRgb(200, 10, 10));
  r10.setPixel(1, 1, qRgb(5, 0, 0));
  r10.setPixel(3, 2, qRgb(5, 0, 0));
  g11.setPixel(0, 0, qRgb(90, 90, 90));
  ASSERT_TRUE(g10.save("A_green10.png") && r10.save("A_red10.png") && g11.save("A_green11.png"));
  st->removeOverlap();
  const QStringList l = lines();
  ASSERT_GE(l.size(), 9);
  EXPECT_EQ(l.mid(0, 9),
            (QStringList{"Removing overlap between file series A_green and A_red", "slice # 0",
                         "Saving overlap removal output file :A_green_mod10.png", "slice # 1",
                         "Error! File could not be read!", "Sizes of image0 and image1 differ!",
                         "Saving overlap removal output file :A_green_mod11.png", "slice # 2",
                         "Error! File could not be read!"}));
  // Slice numbers start at 0 and file names at 10, so the 50 slices end at 59. The line is logged
  // even when there is no image to save.
  EXPECT_EQ(l.last(), "Saving overlap removal output file :A_green_mod59.png");
  const QImage m10("A_green_mod10.png"), m11("A_green_mod11.png");
  // (1, 1) is red in both files and goes black, while (2, 1) is red in the green series alone and
  // keeps its colour.
  EXPECT_EQ(m10.pixel(1, 1), qRgb(0, 0, 0));
  EXPECT_EQ(m10.pixel(2, 1), qRgb(200, 10, 10));
  // Without a red partner the slice is written out unchanged.
  EXPECT_EQ(m11.pixel(0, 0), qRgb(90, 90, 90));
  EXPECT_FALSE(QFile::exists("A_green_mod12.png"));
}

TEST_F(InTempDir, RedSeriesFillsReplicatedBinaryVolume) {
  // The 5 x 4 images are the 3 x 2 range plus a frame of one pixel, so voxel (x, y) comes from
  // pixel (x + 1, y + 1).
  st->xrange = 3;
  st->yrange = 2;
  st->nslices = 10;
  for (int j = 0; j < 10; ++j) {
    // Leaves one file out: its planes must stay zero and the later slices must keep their places.
    if (j == 4) continue;
    QImage img = blackImage(5, 4);
    img.setPixel(1 + j % 3, 1, qRgb(1, 0, 0));  // voxel (j % 3, 0)
    img.setPixel(0, 0, qRgb(255, 0, 0));        // in the dropped frame
    ASSERT_TRUE(img.save(QString("A_red%1.png").arg(j + 10)));
  }
  // Its size differs from the slices on purpose: the chosen image sets xsize and ysize, not the
  // extent of the volume.
  ASSERT_TRUE(blackImage(9, 8).save("middle.png"));
  quorvel::ScriptedPrompts script;
  script.answer("middle.png");
  {
    quorvel::ScopedPrompts sp(script);
    st->loadRedImageSeries();
  }
  EXPECT_EQ(script.calls[0].title, "Open Image (middle slice) ");
  EXPECT_EQ(st->nslices, 60);
  EXPECT_EQ(st->xsize, 9);
  ASSERT_EQ(st->binaryVolume.nz(), 60);
  ASSERT_EQ(st->surfaceShell.nz(), 60);
  for (int z = 0; z < 60; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        // Each slice fills six planes in a row, so plane 27 comes from slice 27 / 6 = 4, the
        // missing one.
        const int j = z / 6;
        const int expected = (j != 4 && y == 0 && x == j % 3) ? 1 : 0;
        EXPECT_EQ(st->binaryVolume.at(x, y, z), expected) << x << y << z;
        EXPECT_EQ(st->surfaceShell.at(x, y, z), expected) << x << y << z;
      }
  EXPECT_TRUE(inOrder(
      lines(), {"xsize=9", "ysize=8", "slice # 0", "loading file : A_red10.png", "slice # 4",
                "loading file : A_red14.png", "Error! File could not be read!", "slice # 5"}));
}

// Reading the series again replicates the series' slices, not the replicas.
TEST_F(InTempDir, RedSeriesReadTwiceKeepsItsDepth) {
  st->xrange = 3;
  st->yrange = 2;
  st->nslices = 2;
  for (int j = 0; j < 2; ++j) {
    QImage img = blackImage(5, 4);
    img.setPixel(1 + j, 1, qRgb(9, 0, 0));
    ASSERT_TRUE(img.save(QString("A_red%1.png").arg(j + 10)));
  }
  QImage twelfth = blackImage(5, 4);
  twelfth.fill(qRgb(9, 0, 0));  // read only when the replicas are taken for slices
  ASSERT_TRUE(twelfth.save("A_red12.png"));
  quorvel::ScriptedPrompts script;
  script.answer("A_red10.png").answer("A_red10.png");
  quorvel::ScopedPrompts sp(script);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    out.str("");
    st->loadRedImageSeries();
    EXPECT_EQ(st->nslices, 12);
    ASSERT_EQ(st->binaryVolume.nz(), 12);
    int set = 0;
    for (int z = 0; z < 12; ++z)
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) set += st->binaryVolume.at(x, y, z);
    // One voxel in each of 12 planes. Had the all-red A_red12.png been read, each of its planes
    // would have added 3 * 2 = 6.
    EXPECT_EQ(set, 12);
    // Plane 11 is the last replica of slice 1, whose lit pixel (2, 1) is voxel (1, 0).
    EXPECT_EQ(st->binaryVolume.at(1, 0, 11), 1);
    EXPECT_EQ(lines().filter("loading file : ").size(), 2);
  }
}

TEST_F(InTempDir, RedSeriesCancelOrUnreadableKeepsSlices) {
  st->nslices = 10;
  quorvel::ScriptedPrompts script;
  script.cancel().answer("nothing.png");
  quorvel::ScopedPrompts sp(script);
  st->loadRedImageSeries();
  st->loadRedImageSeries();
  // The cancelled prompt makes one call; the unreadable answer makes two, the prompt and the
  // failure message.
  ASSERT_EQ(script.calls.size(), 3u);
  EXPECT_EQ(script.calls[2].title, "Opening image failed.");
  EXPECT_EQ(st->nslices, 10);
  EXPECT_TRUE(st->binaryVolume.empty());
}

TEST_F(InTempDir, SliceDisplaysColourTheirSlice) {
  st->xrange = 3;
  st->yrange = 1;
  st->nslices = 2;
  st->voxelData.reset(3, 1, 2);
  st->voxelData.at(0, 0, 1) = {0, 51, 200};
  st->voxelData.at(1, 0, 1) = {0, 50, 41};
  st->voxelData.at(2, 0, 1) = {0, 50, 40};
  // Thresholds are strict and green is tested before blue: (51, 200) shows green, (50, 41) shows
  // blue since 50 is not above 50, and (50, 40) stays black.
  st->displayThresholdedSlice(50, 40, 1);
  // The label hands out a copy, so the image has to be fetched again after each display call.
  QImage shown = st->imageLabel->pixmap(Qt::ReturnByValue).toImage();
  EXPECT_EQ(st->imageLabel->size(), QSize(1000, 1000));
  EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_EQ(shown.pixel(1, 0), qRgb(0, 0, 255));
  EXPECT_EQ(shown.pixel(2, 0), qRgb(0, 0, 0));

  st->classMap.reset(3, 1, 2);
  st->greenLabels.reset(3, 1, 2);
  st->classMap.at(0, 0, 0) = kClassGreen;
  st->greenLabels.at(0, 0, 0) = 1;
  st->classMap.at(1, 0, 0) = kClassGreen;
  st->greenLabels.at(1, 0, 0) = 9;  // no interfacing entry
  st->classMap.at(2, 0, 0) = kClassGreenInterface;
  // Indexed by green label: label 1 is marked as interfacing and gets its own colour, while label
  // 9 lies beyond the table and must fall back to plain green.
  st->greenInterfacing = {0, 1};
  st->displayImageSlice(0);
  shown = st->imageLabel->pixmap(Qt::ReturnByValue).toImage();
  EXPECT_EQ(shown.pixel(0, 0), qRgb(250, 200, 0));
  EXPECT_EQ(shown.pixel(1, 0), qRgb(0, 255, 0));
  EXPECT_EQ(shown.pixel(2, 0), qRgb(255, 0, 0));
  st->displayImageSlice(5);  // no such slice: black
  EXPECT_EQ(st->imageLabel->pixmap(Qt::ReturnByValue).toImage().pixel(0, 0), qRgb(0, 0, 0));

  // The label volume has one layer of padding on every side of the 3 x 1 x 2 data, so slice 1 is
  // read at z = 2 and display pixel (0, 0) is voxel (1, 1, 2).
  st->labelVolume.reset(5, 3, 4);
  st->labelVolume.at(1, 1, 2) = 1;
  st->labelVolume.at(2, 1, 2) = -2;
  st->labelVolume.at(3, 1, 2) = 50;  // beyond the colour table
  st->labelColours = {{0, 0, 0}, {10, 20, 30}};
  st->viewcc2D(1);
  shown = st->ccImageLabel->pixmap(Qt::ReturnByValue).toImage();
  EXPECT_EQ(shown.pixel(0, 0), qRgb(10, 20, 30));
  EXPECT_EQ(shown.pixel(1, 0), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(2, 0), qRgb(0, 0, 0));
  EXPECT_TRUE(st->ccImageLabel->isVisible());
  EXPECT_TRUE(inOrder(lines(), {"Displaying slice = 1", "Displaying slice = 0", "view cc image.",
                                "slice = 1", "==============> z=1", "current z displayed is 1"}));
}

TEST_F(InTempDir, TinyImagesSegmentToNothing) {
  // None of these sizes has a pixel with a complete 3 x 3 surrounding, so even an all-white image
  // yields no object, and the counts stay at 1 for the background.
  for (QSize size : {QSize(0, 0), QSize(1, 1), QSize(2, 5), QSize(7, 2)}) {
    QImage img(size, QImage::Format_ARGB32);
    img.fill(qRgb(255, 255, 255));
    st->segmentImageChannels2D(img);
    EXPECT_EQ(st->greenLabels.nx(), size.width());
    EXPECT_EQ(st->redLabelCount, 1) << size.width();
    EXPECT_EQ(st->greenLabelCount, 1) << size.width();
    QImage labels(size, QImage::Format_RGB16);
    labels.fill(qRgb(0, 0, 0));
    // No result is checked here; the call just has to return for images with no interior.
    st->computeVoronoiProximityRegion(&labels, 25);
  }
}
