// Loading numbered PNG slices into the voxel volume.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <sstream>

#include "platform/log.h"
#include "platform/prompts.h"
#include "segmentation/captured_tesselation.h"
#include "segmentation/stack/stack_io.h"
#include "segmentation/surface_tesselation.h"

namespace {

// Pixel (x, y) of the hand-made slices: every byte tells its position.
QRgb handPixel(int x, int y, int salt) {
  // The salt tells slices apart in red and blue only; green depends on the position alone. Pixel
  // (3, 2) is (32, 52, 132) with salt 0 and (37, 52, 137) with salt 5.
  return qRgb(10 * x + y + salt, 20 + 10 * x + y, 100 + 10 * x + y + salt);
}

QImage handImage(int w, int h, int salt) {
  QImage img(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, handPixel(x, y, salt));
  return img;
}

// The object starts with no stack loaded; each test saves its own slices into the temporary
// directory and passes the slice count to the loader itself.
struct LoadStack : ::testing::Test, CapturedTesselation {
  QTemporaryDir tmp;
  void SetUp() override { make(tmp.path(), 3, 0, 0, 0, 0, 0); }
  QString path(const QString& name) const { return QDir(tmp.path()).filePath(name); }
  void save(const QImage& img, const QString& name) { ASSERT_TRUE(img.save(path(name), "PNG")); }
};

// The base ends before the last run of digits in the whole path, not just in the file name:
// "a1/b2/c.png" has none in its name and is cut at the 2 of the directory. Without any digits only
// the extension goes.
TEST(SliceNames, BaseTable) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"d/s100.png", "d/s"},  {"/x/cell_012.png", "/x/cell_"}, {"d2/100.png", "d2/"},
      {"d/t0100.png", "d/t"}, {"a1/b2/c.png", "a1/b"},         {"d/cells.png", "d/cells"},
      {"7.png", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(quorvel::sliceBaseOf(c.first), c.second) << c.first.toStdString();
  EXPECT_EQ(quorvel::slicePathOf("d/s", 105), "d/s105.png");
}

// The outermost pixels are dropped on every side, so 5 x 4 pixels give 3 x 2 voxels, and voxel (0,
// 0) holds pixel (1, 1) with green 31 and blue 111.
TEST_F(LoadStack, FiveByFourSliceGivesFramelessVoxels) {
  save(handImage(5, 4, 0), "s100.png");
  ASSERT_TRUE(st->loadImageStack(tmp.path(), 1, "s"));
  const std::string ref = path("s100.png").toStdString();
  // The path is logged first for the image that sets the size and again when the same file is read
  // as slice 0.
  EXPECT_EQ(out.str(), "load filename : " + ref + "\nLoaded file : " + ref +
                           "\nxsize=5\nysize=4\nxmin=1 ymin=1\nxmax=4 ymax=3\nxrange=3\nyrange=2\n"
                           "slice # 0\nloading file : " +
                           ref + "\n");
  EXPECT_EQ(st->xsize, 5);
  EXPECT_EQ(st->ysize, 4);
  EXPECT_EQ(st->XSCALING, 5);
  EXPECT_EQ(st->YSCALING, 4);
  EXPECT_EQ(st->nslices, 1);
  ASSERT_EQ(st->voxelData.nx(), 3);
  ASSERT_EQ(st->voxelData.ny(), 2);
  ASSERT_EQ(st->classMap.nz(), 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const VoxelRGB& v = st->voxelData.at(x, y, 0);
      // Pixel (1, 1) has red 11 in the file, so the zero shows that this loader does not take over
      // the red channel.
      EXPECT_EQ(v.red, 0);
      EXPECT_EQ(v.green, 20 + 10 * (x + 1) + (y + 1));
      EXPECT_EQ(v.blue, 100 + 10 * (x + 1) + (y + 1));
      EXPECT_EQ(st->classMap.at(x, y, 0), 0);
    }
}

// Number 101 is not saved. The gap is logged but does not end the load, and slice 102 keeps its
// depth of 2 instead of moving up.
TEST_F(LoadStack, MissingMiddleSliceStaysZeroAndLaterSlicesLoad) {
  save(handImage(6, 6, 0), "s100.png");
  save(handImage(6, 6, 5), "s102.png");
  ASSERT_TRUE(st->loadImageStack(tmp.path(), 3, "s"));
  const std::string s1 = path("s101.png").toStdString();
  EXPECT_NE(out.str().find("slice # 1\nloading file : " + s1 +
                           "\nError! File could not be read!\nslice # 2\n"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(st->voxelData.at(2, 1, 1).green, 0);
  EXPECT_EQ(st->voxelData.at(2, 1, 1).blue, 0);
  // Voxel (2, 1) reads pixel (3, 2): 137 with salt 5, 132 with salt 0, so a slice stored at the
  // wrong depth would show.
  EXPECT_EQ(st->voxelData.at(2, 1, 2).blue, 100 + 30 + 2 + 5);
  EXPECT_EQ(st->voxelData.at(2, 1, 0).blue, 100 + 30 + 2);
}

TEST_F(LoadStack, MissingFirstSliceShowsOneBoxAndChangesNothing) {
  save(handImage(6, 5, 0), "s100.png");
  // A good stack comes first, so that the failing call has sizes and voxels it could spoil.
  ASSERT_TRUE(st->loadImageStack(tmp.path(), 2, "s"));
  quorvel::ScriptedPrompts script;
  quorvel::ScopedPrompts sp(script);
  // Drops the lines of the first load; the exact comparison below is meant for the failing call
  // alone.
  out.str("");
  EXPECT_FALSE(st->loadImageStack(tmp.path(), 4, "other"));
  const QString ref = path("other100.png");
  EXPECT_EQ(out.str(), "load filename : " + ref.toStdString() + "\n");
  ASSERT_EQ(script.calls.size(), 1u);
  EXPECT_EQ(script.calls[0].kind, "information");
  EXPECT_EQ(script.calls[0].title, "Opening image failed.");
  EXPECT_EQ(script.calls[0].text, "Cannot load " + ref + ".");
  EXPECT_EQ(st->nslices, 2);
  EXPECT_EQ(st->xsize, 6);
  EXPECT_EQ(st->voxelData.nz(), 2);
  EXPECT_EQ(st->voxelData.at(0, 0, 0).green, 20 + 11);
}

TEST_F(LoadStack, SmallerSliceReadsZeroOutside) {
  // The first slice fixes the volume at 4 x 3 voxels per slice; the second may not change that.
  save(handImage(6, 5, 0), "s100.png");
  save(handImage(3, 3, 1), "s101.png");
  ASSERT_TRUE(st->loadImageStack(tmp.path(), 2, "s"));
  // Voxel (x, y) reads pixel (x + 1, y + 1); the 3x3 slice covers only x, y <= 1.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const VoxelRGB& v = st->voxelData.at(x, y, 1);
      const bool inside = x + 1 < 3 && y + 1 < 3;
      // Voxel (1, 1) reads pixel (2, 2) and gets 100 + 20 + 2 + 1 = 123, while voxel (2, 0) would
      // need pixel column 3 and stays 0.
      EXPECT_EQ(v.blue, inside ? 100 + 10 * (x + 1) + (y + 1) + 1 : 0) << x << "," << y;
      EXPECT_EQ(v.green, inside ? 20 + 10 * (x + 1) + (y + 1) : 0) << x << "," << y;
    }
}

// The stem "t0" with number 100 gives "t0100.png", whose base is "t", so slice 0 is read from
// "t100.png". The salt proves it: blue is 114, where "t0100.png" would give 111.
TEST_F(LoadStack, StemEndingInDigitsNumbersFromItsBase) {
  save(handImage(4, 4, 0), "t0100.png");
  save(handImage(4, 4, 3), "t100.png");
  ASSERT_TRUE(st->loadImageStack(tmp.path(), 1, "t0"));
  EXPECT_NE(out.str().find("loading file : " + path("t100.png").toStdString() + "\n"),
            std::string::npos);
  EXPECT_EQ(st->voxelData.at(0, 0, 0).blue, 100 + 11 + 3);
}

TEST_F(LoadStack, RefusesNegativeCountAndTinyImage) {
  quorvel::ScriptedPrompts script;
  quorvel::ScopedPrompts sp(script);
  // A width of 2 leaves no voxel once the frame is dropped, so the load is refused before any size
  // is stored.
  save(handImage(2, 5, 0), "s100.png");
  EXPECT_FALSE(st->loadImageStack(tmp.path(), -1, "s"));
  EXPECT_FALSE(st->loadImageStack(tmp.path(), 2, "s"));
  EXPECT_EQ(st->nslices, 0);
  EXPECT_TRUE(st->voxelData.empty());
  EXPECT_EQ(st->xsize, 0);
  // Replaces the file by the smallest image that is accepted: 3 x 3 pixels leave one voxel. A
  // count of 0 is valid too, unlike -1.
  save(handImage(3, 3, 0), "s100.png");
  ASSERT_TRUE(st->loadImageStack(tmp.path(), 0, "s"));
  EXPECT_EQ(st->xrange, 1);
  EXPECT_EQ(st->nslices, 0);
  EXPECT_EQ(out.str().find("slice # "), std::string::npos);
}

TEST_F(LoadStack, ManualLoaderNumbersFromTenAndKeepsRed) {
  // The picked file only supplies the base "cell_"; the slices are numbers 10 and 11, with salts 1
  // and 2, so the red values below tell which files were read.
  save(handImage(5, 5, 0), "cell_012.png");
  save(handImage(5, 5, 1), "cell_10.png");
  save(handImage(5, 5, 2), "cell_11.png");
  quorvel::ScriptedPrompts script;
  // Answers are used up in the order of the prompts: first the file, then the slice count.
  script.answer(path("cell_012.png")).answer(2);
  quorvel::ScopedPrompts sp(script);
  ASSERT_TRUE(st->loadImageStackManual());
  ASSERT_EQ(script.calls.size(), 2u);
  EXPECT_EQ(script.calls[0].title, "Load images (select any slice) ");
  EXPECT_EQ(script.calls[1].title, "Set");
  EXPECT_EQ(script.calls[1].text, "Number of z-stack slices");
  EXPECT_EQ(script.calls[1].max, 500);
  EXPECT_EQ(st->DATAPATH_manual, path("cell_012.png"));
  const std::string o = out.str();
  // Searching backwards from position 0 can only match at the very start, so this checks that the
  // log begins with the line.
  EXPECT_EQ(o.rfind("(manual) load filename : " + path("cell_012.png").toStdString() + "\n", 0), 0u)
      << o;
  EXPECT_NE(o.find("ysize=5\nxmin=1 ymin=1\n"), std::string::npos);
  EXPECT_NE(o.find("loading file : " + path("cell_11.png").toStdString()), std::string::npos);
  EXPECT_EQ(st->voxelData.at(1, 2, 1).red, 10 * 2 + 3 + 2);
  EXPECT_EQ(st->voxelData.at(1, 2, 0).red, 10 * 2 + 3 + 1);

  // A cancelled count loads a stack of no slices; a cancelled file changes nothing.
  script.answer(path("cell_012.png")).cancel().cancel();
  // Uses the path and the first cancel; the second cancel is left for the file prompt of the next
  // call.
  ASSERT_TRUE(st->loadImageStackManual());
  EXPECT_EQ(st->nslices, 0);
  EXPECT_FALSE(st->loadImageStackManual());
  EXPECT_EQ(st->nslices, 0);
}

}  // namespace
