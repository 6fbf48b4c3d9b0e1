// The synthetic stack generator: reproducible, both channels present, and
// green and blue cells touching somewhere so interfaces can be measured.
#include "tools/stackgen/stackgen.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

using quorvel::stackgen::StackSpec;

TEST(StackGenerator, SameSeedSameImagesOtherSeedOtherImages) {
  StackSpec spec;
  spec.width = 64;
  spec.height = 48;
  spec.slices = 6;
  const auto a = quorvel::stackgen::makeBlobs(spec);
  const auto b = quorvel::stackgen::makeBlobs(spec);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(quorvel::stackgen::renderSlice(spec, a, 3), quorvel::stackgen::renderSlice(spec, b, 3));
  spec.seed = 7;
  const auto c = quorvel::stackgen::makeBlobs(spec);
  EXPECT_NE(quorvel::stackgen::renderSlice(spec, a, 3), quorvel::stackgen::renderSlice(spec, c, 3));
}

TEST(StackGenerator, WritesNumberedTwoChannelSlicesWithTouchingCells) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  StackSpec spec;
  spec.width = 96;
  spec.height = 80;
  spec.slices = 5;
  spec.blobCount = 10;
  ASSERT_TRUE(quorvel::stackgen::writeStack(tmp.path(), "s", spec));
  bool touching = false, red = false;
  long greenBright = 0, blueBright = 0;
  for (int z = 0; z < spec.slices; ++z) {
    QImage img(QDir(tmp.path()).filePath(QString("s%1.png").arg(100 + z)));
    ASSERT_FALSE(img.isNull()) << z;
    ASSERT_EQ(img.width(), 96);
    ASSERT_EQ(img.height(), 80);
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y + 1 < img.height(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      const QRgb* next = reinterpret_cast<const QRgb*>(img.constScanLine(y + 1));
      for (int x = 0; x + 1 < img.width(); ++x) {
        red |= qRed(row[x]) != 0;
        const bool g = qGreen(row[x]) > 100, b = qBlue(row[x]) > 100;
        greenBright += g;
        blueBright += b;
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
  QFile f(QDir(tmp.path()).filePath("file"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  StackSpec spec;
  spec.slices = 1;
  EXPECT_FALSE(quorvel::stackgen::writeStack(QDir(tmp.path()).filePath("file/sub"), "s", spec));
}
