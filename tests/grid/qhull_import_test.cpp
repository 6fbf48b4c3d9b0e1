// The qvoronoi import: real qvoronoi output, hand-written files at the edges,
// malformed files that must leave the grid alone, and a missing file.
#include "grid/qhull_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <sstream>

#include "grid/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "support/file_helpers.h"
#include "support/qhull_tools.h"

namespace {

// Points the import's path at a file with this text for the test's lifetime.
class QhullFile {
 public:
  // Saves the current path before replacing it, so the destructor can put it back. Two helpers
  // alive at once must therefore be destroyed in reverse order, as scoping does. The text lives in
  // a temporary directory that is removed together with the object.
  explicit QhullFile(const QByteArray& text) : previous_(quorvel::settings().qhullVoronoiPath) {
    path_ = dir_.filePath("qvoronoi.txt");
    writeFileBytes(path_, text);
    quorvel::settings().qhullVoronoiPath = path_;
  }
  ~QhullFile() { quorvel::settings().qhullVoronoiPath = previous_; }
  QString path_;

 private:
  QTemporaryDir dir_;
  QString previous_;
};

// Runs one import and returns its log lines. The file is chosen by the path in the settings, which
// must be set beforehand; the string passed to the call names no file.
QStringList importLines(VoronoiGrid& g) {
  std::ostringstream out;
  {
    // The inner block ends the capture before the collected text is read.
    quorvel::ScopedLogCapture capture(out);
    g.readQhullGrid(QStringLiteral("ignored"));
  }
  return splitOutputLines(out.str());
}

TEST(QhullImport, QvoronoiOutputOfACubeLatticeBecomesVerticesAndRegions) {
  if (!quorvel::testing::qhullToolsPresent()) GTEST_SKIP() << "qhull tools not installed";
  std::vector<quorvel::testing::Point3> points;
  // In an exact cubic lattice the eight corners of each small cube lie on one sphere; the small
  // skew terms break that tie.
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 0; z < 3; ++z) points.push_back({x + 0.1 * y, y + 0.05 * z, z + 0.07 * x});
  const QString text = quorvel::testing::runQhullTool(
      quorvel::testing::qhullTool("qvoronoi"), {"o"}, quorvel::testing::qhullPointInput(points));
  ASSERT_FALSE(text.isEmpty());
  QhullFile file(text.toUtf8());

  // Read the same text independently, line by line as qvoronoi lays it out.
  QString copy = text;
  QTextStream in(&copy);
  // The header holds the dimension, the vertex count, the region count and one further number. The
  // vertex count includes entry 0, the point at infinity.
  int dim = 0, v = 0, r = 0, one = 0;
  in >> dim >> v >> r >> one;
  std::vector<std::array<double, 3>> coords(v);
  for (auto& c : coords) in >> c[0] >> c[1] >> c[2];
  std::vector<std::vector<int>> regions(r);
  for (auto& reg : regions) {
    int n = 0;
    in >> n;
    reg.resize(n);
    for (int& k : reg) in >> k;
  }
  // One region per input site: 3 x 3 x 3 = 27.
  ASSERT_EQ(r, 27);

  VoronoiGrid g(nullptr);
  EXPECT_EQ(importLines(g), QStringList({"Succesfully opened file.", "qhull grid read."}));
  // Fatal on mismatch, because the loop below indexes the imported array up to v.
  ASSERT_EQ(g.qhullVertexCount, v);
  EXPECT_EQ(g.vorosize, r);
  for (int i = 0; i < v; ++i) {
    EXPECT_EQ(g.qhullVertices[i].index, i);
    EXPECT_DOUBLE_EQ(g.qhullVertices[i].x, coords[i][0]);
    EXPECT_DOUBLE_EQ(g.qhullVertices[i].y, coords[i][1]);
    EXPECT_DOUBLE_EQ(g.qhullVertices[i].z, coords[i][2]);
  }
  bool someRegionHasInfinity = false;
  for (int k = 0; k < r; ++k) {
    EXPECT_EQ(g.qhullRegions[k].index, k);
    ASSERT_EQ(g.qhullRegions[k].count, static_cast<int>(regions[k].size()));
    for (int c = 0; c < g.qhullRegions[k].count; ++c) {
      // Corners are pointers into the grid's own vertex array, so the file's index is checked by
      // comparing addresses.
      EXPECT_EQ(g.qhullRegions[k].corners[c], &g.qhullVertices[regions[k][c]]);
      if (regions[k][c] == 0) someRegionHasInfinity = true;
    }
  }
  // The outer sites' regions are unbounded: they name the point at infinity.
  EXPECT_TRUE(someRegionHasInfinity);
}

TEST(QhullImport, EmptyDiagramAndAFirstCornerAtInfinity) {
  {
    QhullFile file("3\n0 0 1\n");
    VoronoiGrid g(nullptr);
    // A stale count, to show that an empty diagram overwrites it with 0.
    g.vorosize = 7;
    EXPECT_EQ(importLines(g), QStringList({"Succesfully opened file.", "qhull grid read."}));
    EXPECT_EQ(g.vorosize, 0);
    EXPECT_EQ(g.qhullVertexCount, 0);
    EXPECT_EQ(g.qhullVertices, nullptr);
    EXPECT_EQ(g.qhullRegions, nullptr);
  }
  {
    // Eight vertices and one region: vertex 0 is the point at infinity, and vertex i from 1 to 7
    // is (i, 0.5, -i), so vertex 7 has z = -7.
    QByteArray text = "3\n8 1 1\n-10.101 -10.101 -10.101\n";
    for (int i = 1; i < 8; ++i)
      text += QByteArray::number(i) + " 0.5 -" + QByteArray::number(i) + "\n";
    text += "3 0 4 7\n";
    QhullFile file(text);
    VoronoiGrid g(nullptr);
    importLines(g);
    ASSERT_EQ(g.vorosize, 1);
    ASSERT_EQ(g.qhullRegions[0].count, 3);
    EXPECT_EQ(g.qhullRegions[0].corners[0], &g.qhullVertices[0]);
    EXPECT_EQ(g.qhullRegions[0].corners[1], &g.qhullVertices[4]);
    EXPECT_EQ(g.qhullRegions[0].corners[2], &g.qhullVertices[7]);
    // The slot after the last corner stays null.
    EXPECT_EQ(g.qhullRegions[0].corners[3], nullptr);
    EXPECT_DOUBLE_EQ(g.qhullVertices[0].x, -10.101);
    EXPECT_DOUBLE_EQ(g.qhullVertices[7].z, -7.0);
  }
}

TEST(QhullImport, MalformedFilesKeepThePreviousImport) {
  const char* cases[] = {
      "",                                 // nothing
      "3 2",                              // header cut off
      "3 1 1 1 0 0 0 51 ",                // more corners than a region holds
      "3 1 1 1 0 0 0 1 1",                // index equal to the vertex count
      "3 1 1 1 0 0 0 1 -1",               // negative index
      "3 1 1 1 0 0 0 2 0",                // ends inside a region
      "3 2000000000 2000000000 1 0 0 0",  // counts the file cannot hold
      "3 -1 0 1",                         // negative count
      "3 1 1 1 0 zero 0 1 0",             // a coordinate that is no number
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    VoronoiGrid g(nullptr);
    {
      // Reads as dimension 3, two vertices, one region, then (0, 0, 0), (1, 1, 1) and a region of
      // 2 corners, 0 and 1.
      QhullFile good("3 2 1 1 0 0 0 1 1 1 2 0 1");
      importLines(g);
    }
    ASSERT_EQ(g.vorosize, 1);
    // An unchanged address afterwards shows that the failed import did not swap in a new array.
    const DualMesh* vertices = g.qhullVertices;
    QhullFile bad(text);
    const QStringList lines = importLines(g);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Succesfully opened file.");
    EXPECT_TRUE(lines[1].startsWith("qhull grid not read: ")) << lines[1].toStdString();
    EXPECT_EQ(g.vorosize, 1);
    EXPECT_EQ(g.qhullVertexCount, 2);
    EXPECT_EQ(g.qhullVertices, vertices);
    // The old region must still point into the old vertices.
    EXPECT_EQ(g.qhullRegions[0].corners[1], &g.qhullVertices[1]);
  }
}

TEST(QhullImport, ASecondImportReleasesTheFirst) {
  QhullFile file("3 2 1 1 0 0 0 1 1 1 2 0 1");
  VoronoiGrid g(nullptr);
  importLines(g);
  // Both imports read the same file and need equal storage, so a first import left unreleased
  // would raise this figure.
  const std::size_t held = quorvel::recordMemoryInUse();
  importLines(g);
  EXPECT_EQ(quorvel::recordMemoryInUse(), held);
}

TEST(QhullImport, AMissingFileIsReportedAndKeepsThePreviousImport) {
  VoronoiGrid g(nullptr);
  {
    QhullFile good("3 2 1 1 0 0 0 1 1 1 2 0 1");
    importLines(g);
  }
  ASSERT_EQ(g.vorosize, 1);
  const DualMesh* vertices = g.qhullVertices;
  // A fresh directory, so the named file cannot exist.
  QTemporaryDir dir;
  const QString previous = quorvel::settings().qhullVoronoiPath;
  quorvel::settings().qhullVoronoiPath = dir.filePath("absent.txt");
  const QStringList lines = importLines(g);
  // Restored by hand, since QhullFile would have created the file.
  quorvel::settings().qhullVoronoiPath = previous;
  EXPECT_EQ(lines, QStringList{"Unable to open file."});
  EXPECT_EQ(g.vorosize, 1);
  EXPECT_EQ(g.qhullVertexCount, 2);
  EXPECT_EQ(g.qhullVertices, vertices);
}

}  // namespace
