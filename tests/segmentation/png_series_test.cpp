/*
 * Seven images go through one PngSeriesWriter, two of them onto paths that cannot be written. Once
 * finish() has returned and the writer is gone, the test checks the false result, the error lines
 * in the order of the save() calls, and the five written files against QImage::save into memory.
 */
#include "segmentation/png_series.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <sstream>

#include "labelled_stack_fixtures.h"
#include "support/qt_app.h"

namespace {

TEST(PngSeries, SameBytesAsAPlainSaveAndFailuresNamedInOrder) {
  ensureQtApp();
  QTemporaryDir tmp;
  std::vector<QImage> images;
  for (int i = 0; i < 7; ++i) {
    QImage img(40 + i, 30, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * i % 256, y * 7 % 256, i * 30));
    images.push_back(img);
  }
  // A directory that already bears the file name makes the write fail, so images 2 and 5 have to
  // be reported.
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

}  // namespace
