// The synthetic stack generator: reproducible, both channels present, and
// green and blue cells touching somewhere so interfaces can be measured.
#include "tools/stackgen/stackgen.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

using quorvel::stackgen::StackLayout;

// Two blob lists made from an unchanged layout must render to the same image, so a stack can be
// reproduced from its layout.
TEST(StackGenerator, SameSeedSameImagesOtherSeedOtherImages) {
  StackLayout layout;
  layout.width = 64;
  layout.height = 48;
  layout.slices = 6;
  const auto a = quorvel::stackgen::makeBlobs(layout);
  const auto b = quorvel::stackgen::makeBlobs(layout);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(quorvel::stackgen::renderSlice(layout, a, 3),
            quorvel::stackgen::renderSlice(layout, b, 3));
  // This has to differ from the default seed, with which the first list was made. Both renders
  // below use the changed layout, so only the blobs can make the images differ.
  layout.seed = 7;
  const auto c = quorvel::stackgen::makeBlobs(layout);
  EXPECT_NE(quorvel::stackgen::renderSlice(layout, a, 3),
            quorvel::stackgen::renderSlice(layout, c, 3));
}

TEST(StackGenerator, WritesNumberedTwoChannelSlicesWithTouchingCells) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  StackLayout layout;
  layout.width = 96;
  layout.height = 80;
  layout.slices = 5;
  layout.blobCount = 10;
  ASSERT_TRUE(quorvel::stackgen::writeStack(tmp.path(), "s", layout));
  bool touching = false, red = false;
  long greenBright = 0, blueBright = 0;
  for (int z = 0; z < layout.slices; ++z) {
    // Numbering starts at 100, so five slices are s100.png to s104.png.
    QImage img(QDir(tmp.path()).filePath(QString("s%1.png").arg(100 + z)));
    ASSERT_FALSE(img.isNull()) << z;
    ASSERT_EQ(img.width(), 96);
    ASSERT_EQ(img.height(), 80);
    // The rows are read as QRgb below, which needs 32 bits per pixel whatever format the PNG was
    // loaded in.
    img = img.convertToFormat(QImage::Format_ARGB32);
    // Both loops stop one short of the edge so that the right and lower neighbours exist.
    for (int y = 0; y + 1 < img.height(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      const QRgb* next = reinterpret_cast<const QRgb*>(img.constScanLine(y + 1));
      for (int x = 0; x + 1 < img.width(); ++x) {
        red |= qRed(row[x]) != 0;
        const bool g = qGreen(row[x]) > 100, b = qBlue(row[x]) > 100;
        greenBright += g;
        blueBright += b;
        // Looking right and down is enough, because a pair is tested with either colour first.
        if ((g && (qBlue(row[x + 1]) > 100 || qBlue(next[x]) > 100)) ||
            (b && (qGreen(row[x + 1]) > 100 || qGreen(next[x]) > 100)))
          touching = true;
      }
    }
  }
  EXPECT_FALSE(red);
  EXPECT_GT(greenBright, 0);
  EXPECT_GT(blueBright, 0);
  EXPECT_TRUE(touching);
  EXPECT_FALSE(QFile::exists(QDir(tmp.path()).filePath("s105.png")));
}

TEST(StackGenerator, ReportsADirectoryItCannotCreate) {
  QTemporaryDir tmp;
  // A plain file cannot contain a directory, so creating "file/sub" has to fail.
  QFile f(QDir(tmp.path()).filePath("file"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  StackLayout layout;
  layout.slices = 1;
  EXPECT_FALSE(quorvel::stackgen::writeStack(QDir(tmp.path()).filePath("file/sub"), "s", layout));
}
