// The batch run against the same run written out plainly on one thread
// (batch_reference_fixtures.cpp): on generated stacks of several sizes, with fixed and
// dynamic thresholds, both must write every file byte for byte alike and the
// same output lines in the same order.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <sstream>

#include "../batch_reference.h"
#include "../labelled_stack_fixtures.h"
#include "platform/log.h"
#include "platform/random15.h"
#include "segmentation/surface_tesselation.h"
#include "support/qt_app.h"
#include "tools/stackgen/stackgen.h"

namespace {

struct Case {
  const char* what;
  int width, height, slices, blobs;
  unsigned seed;
  int green, blue;  // thresholds; green -1 for dynamic ones
  double greenParameter, blueParameter;
  int minimum;
};

struct Outcome {
  QStringList lines;
  std::map<QString, QByteArray> files;  // the run's output files by name
};

// Everything in the parent and data-set directories except the slice images.
std::map<QString, QByteArray> outputs(const QString& parent, const QString& dir) {
  std::map<QString, QByteArray> files;
  for (const QString& d : {parent, dir})
    for (const QFileInfo& f : QDir(d).entryInfoList(QDir::Files)) {
      if (d == dir && f.fileName().startsWith("s1")) continue;
      files[QDir(parent).relativeFilePath(f.filePath())] = readFileBytes(f.filePath());
    }
  return files;
}

void removeOutputs(const QString& parent, const QString& dir) {
  for (const auto& f : outputs(parent, dir)) ASSERT_TRUE(QFile::remove(parent + "/" + f.first));
}

quorvel::stackgen::StackLayout layoutOf(const Case& c) {
  quorvel::stackgen::StackLayout layout;
  layout.width = c.width;
  layout.height = c.height;
  layout.slices = c.slices;
  layout.blobCount = c.blobs;
  layout.seed = c.seed;
  layout.minRadius = 3;
  layout.maxRadius = 9;
  layout.zRadiusFactor = 0.5;
  return layout;
}

const Case kManyCells = {"many cells, sparse sweeps", 101, 83, 13, 60, 9, -1, 0, 1.0, 1.0, 10};

template <class Run>
Outcome run(const Case& c, const QString& parent, const QString& dir, Run batch) {
  Outcome o;
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    quorvel::seedRandom15(1);
    SurfaceTesselation st(dir, c.slices, "s", c.green, c.blue, c.greenParameter, c.blueParameter,
                          c.minimum);
    batch(st);
  }
  o.lines = splitOutputLines(log.str());
  o.files = outputs(parent, dir);
  return o;
}

TEST(BatchEquivalence, SameFilesAndLinesAsThePlainRun) {
  ensureQtApp();
  const Case cases[] = {
      {"fixed thresholds", 64, 48, 8, 14, 3, 55, 50, 1.0, 1.0, 20},
      {"dynamic, odd sizes", 61, 37, 7, 10, 4, -1, 0, 1.0, 1.0, 5},
      {"three slices, fixed", 40, 33, 3, 6, 5, 40, 40, 1.0, 1.0, 4},
      {"three slices, dynamic", 45, 29, 3, 7, 6, -1, 0, 0.5, 2.0, 1},
      {"dynamic search that fails", 23, 19, 5, 3, 7, -1, 0, 7.0, 7.0, 3},
      {"zero thresholds, tiny", 5, 5, 4, 1, 8, 0, 0, 1.0, 1.0, 2},
      kManyCells,
  };
  for (const Case& c : cases) {
    QTemporaryDir tmp;
    const QString parent = tmp.path();
    const QString dir = parent + "/set";
    ASSERT_TRUE(quorvel::stackgen::writeStack(dir, "s", layoutOf(c))) << c.what;

    const Outcome plain =
        run(c, parent, dir, [](SurfaceTesselation& st) { referenceBatchRun(st); });
    removeOutputs(parent, dir);
    const Outcome batch =
        run(c, parent, dir, [](SurfaceTesselation& st) { st.analyzeDatasetBatch(); });

    ASSERT_GT(plain.lines.size(), 30) << c.what;
    EXPECT_EQ(batch.lines, plain.lines) << c.what;
    // Result and label images, label volumes, label information, tables and
    // the histogram file.
    EXPECT_EQ(plain.files.size(), size_t(2 * c.slices + 6 + (c.green == -1))) << c.what;
    ASSERT_EQ(batch.files.size(), plain.files.size()) << c.what;
    for (const auto& f : plain.files) {
      const auto it = batch.files.find(f.first);
      ASSERT_TRUE(it != batch.files.end()) << c.what << ": " << f.first.toStdString();
      EXPECT_TRUE(it->second == f.second) << c.what << ": " << f.first.toStdString() << " differs";
    }
  }
}

// The cases above must find cells, or the comparison says little.
TEST(BatchEquivalence, GeneratedStacksHoldComponents) {
  ensureQtApp();
  QTemporaryDir tmp;
  const QString dir = tmp.path() + "/set";
  ASSERT_TRUE(quorvel::stackgen::writeStack(dir, "s", layoutOf(kManyCells)));
  std::ostringstream log;
  quorvel::ScopedLogCapture capture(log);
  SurfaceTesselation st(dir, 13, "s", -1, 0, 1.0, 1.0, 10);
  ASSERT_TRUE(st.analyzeDatasetBatch());
  EXPECT_GT(st.NumberGreenComponents, 10);
  EXPECT_GT(st.NumberBlueComponents, 5);
  EXPECT_GT(st.TotalInterfaceArea, 0);
}

}  // namespace
