/*
 * Two ways of writing numbered PNG files are held against QImage::save into a memory buffer:
 * PngSeriesWriter, fed image by image and closed with finish(), and savePngSeries, which asks
 * callbacks for the image and path of an index. Both tests block some paths with directories, so
 * they also pin the false result and the error lines in series order.
 */
#include "segmentation/stack/png_series.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <sstream>

#include "../labelled_stack_fixtures.h"
#include "support/qt_app.h"

namespace {

TEST(PngSeries, SameBytesAsAPlainSaveAndFailuresNamedInOrder) {
  ensureQtApp();
  QTemporaryDir tmp;
  std::vector<QImage> images;
  for (int i = 0; i < 7; ++i) {
    // The width grows with the index, so a file holding another index's image cannot pass the byte
    // comparison.
    QImage img(40 + i, 30, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        img.setPixel(x, y, qRgb(x * i % 256, y * 7 % 256, i * 30));
    images.push_back(img);
  }
  // Directories in the place of files 2 and 5 make just these two writes fail.
  ASSERT_TRUE(QDir().mkpath(tmp.filePath("img2.png")));
  ASSERT_TRUE(QDir().mkpath(tmp.filePath("img5.png")));
  std::ostringstream log;
  bool ok = true;
  {
    quorvel::PngSeriesWriter writer(log, 3);
    for (int i = 0; i < 7; ++i) writer.save(images[i], tmp.filePath(QString("img%1.png").arg(i)));
    ok = writer.finish();
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(log.str(), "Error! Could not write " + tmp.filePath("img2.png").toStdString() +
                           "\nError! Could not write " + tmp.filePath("img5.png").toStdString() +
                           "\n");
  for (int i : {0, 1, 3, 4, 6}) {
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(images[i].save(&buffer, "PNG"));
    EXPECT_EQ(readFileBytes(tmp.filePath(QString("img%1.png").arg(i))), plain) << i;
  }
}

// The parallel series: each image painted for its own index, the bytes of a
// plain save, the files that could not be written named in series order.
TEST(PngSeries, ParallelSeriesSameBytesAndFailuresInOrder) {
  ensureQtApp();
  QTemporaryDir tmp;
  // Works from the index alone and writes only to the image it is handed, so calls for different
  // indices cannot disturb each other, and the check below can paint the same image again. For i =
  // 3 the pixel (10, 2) is (30, 18, 3).
  auto paint = [](int i, QImage& img) {
    img = QImage(30 + i, 20, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * i % 256, y * 9 % 256, i));
  };
  auto path = [&](int i) { return tmp.filePath(QString("p%1.png").arg(i)); };
  for (int i : {3, 11}) ASSERT_TRUE(QDir().mkpath(path(i)));
  std::ostringstream log;
  EXPECT_FALSE(quorvel::savePngSeries(16, paint, path, log));
  EXPECT_EQ(log.str(), "Error! Could not write " + path(3).toStdString() +
                           "\nError! Could not write " + path(11).toStdString() + "\n");
  for (int i = 0; i < 16; ++i) {
    if (i == 3 || i == 11) continue;
    QImage img;
    paint(i, img);
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buffer, "PNG"));
    EXPECT_EQ(readFileBytes(path(i)), plain) << i;
  }
  // An empty series counts as a success and logs nothing; it gets its own stream because the first
  // one holds the two error lines.
  std::ostringstream none;
  EXPECT_TRUE(quorvel::savePngSeries(0, paint, path, none));
  EXPECT_TRUE(none.str().empty());
}

}  // namespace
