// The qvoronoi import: real qvoronoi output, hand-written files at the edges,
// malformed files that must leave the grid alone, and a missing file.
#include "grid/files/qhull_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"
#include "platform/settings.h"
#include "support/file_helpers.h"
#include "support/qhull_tools.h"

namespace {

// Points the import's path at a file with this text for the test's lifetime.
class QhullFile {
 public:
  // The old path is read in the initializer list, before the body overwrites the setting, so the
  // destructor has the right value to put back.
  explicit QhullFile(const QByteArray& text) : previous_(quorvel::settings().qhullVoronoiPath) {
    path_ = dir_.filePath("qvoronoi.txt");
    writeFileBytes(path_, text);
    quorvel::settings().qhullVoronoiPath = path_;
  }
  // This body runs before the members are destroyed, so the setting stops naming the file before
  // dir_ removes its directory.
  ~QhullFile() { quorvel::settings().qhullVoronoiPath = previous_; }
  QString path_;

 private:
  QTemporaryDir dir_;
  QString previous_;
};

// n points in the unit cube from the program's generator, seed 1.
std::vector<quorvel::testing::Point3> randomPoints(int n) {
  // Reseeding on each call makes the points depend on n alone, whatever random numbers an earlier
  // test has drawn.
  quorvel::seedRandom15(1);
  std::vector<quorvel::testing::Point3> points(static_cast<std::size_t>(n));
  for (auto& p : points) {
    // The cast makes this a floating-point division; in whole numbers a draw below the maximum
    // would come out as 0.
    for (double& c : p) c = quorvel::random15() / static_cast<double>(quorvel::kRandom15Max);
  }
  return points;
}

// The "o" option prints the dimension, then the counts, the vertex coordinates and one region per
// input point, which is the layout the import reads.
QString qvoronoiOutput(const std::vector<quorvel::testing::Point3>& points) {
  return quorvel::testing::runQhullTool(quorvel::testing::qhullTool("qvoronoi"), {"o"},
                                        quorvel::testing::qhullPointInput(points));
}

// Runs one import and returns the lines it logged. The argument does not choose the file: the path
// comes from the settings, so a QhullFile or a path set by hand must be in place first. The inner
// scope ends the capture before the text is split.
QStringList importLines(VoronoiGrid& g) {
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.readQhullGrid(QStringLiteral("ignored"));
  }
  return splitOutputLines(out.str());
}

TEST(QhullImport, QvoronoiOutputOfACubeLatticeBecomesVerticesAndRegions) {
  if (!quorvel::testing::qhullToolsPresent()) GTEST_SKIP() << "qhull tools not installed";
  std::vector<quorvel::testing::Point3> points;
  // The small terms slant the lattice, so the eight sites around a cell no longer lie on one
  // sphere as in an exact cube lattice. For example x=2, y=1, z=2 gives (2.1, 1.1, 2.14).
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 0; z < 3; ++z) points.push_back({x + 0.1 * y, y + 0.05 * z, z + 0.07 * x});
  const QString text = quorvel::testing::runQhullTool(
      quorvel::testing::qhullTool("qvoronoi"), {"o"}, quorvel::testing::qhullPointInput(points));
  ASSERT_FALSE(text.isEmpty());
  QhullFile file(text.toUtf8());

  // Read the same text independently, line by line as qvoronoi lays it out.
  QString copy = text;
  // The stream needs a pointer to a non-const string, hence the copy. Its >> skips spaces and line
  // ends alike.
  QTextStream in(&copy);
  int dim = 0, v = 0, r = 0, one = 0;
  in >> dim >> v >> r >> one;
  // Entry 0 is the point at infinity; it has coordinates in the file like the others and is read
  // the same way.
  std::vector<std::array<double, 3>> coords(v);
  for (auto& c : coords) in >> c[0] >> c[1] >> c[2];
  std::vector<std::vector<int>> regions(r);
  // A region is its corner count followed by that many vertex indices.
  for (auto& reg : regions) {
    int n = 0;
    in >> n;
    reg.resize(n);
    for (int& k : reg) in >> k;
  }
  ASSERT_EQ(r, 27);

  VoronoiGrid g(nullptr);
  EXPECT_EQ(importLines(g), QStringList({"Succesfully opened file.", "qhull grid read."}));
  // This has to stop the test on a mismatch, because the loop below indexes the grid's array up to
  // v.
  ASSERT_EQ(g.qhullVertexCount, v);
  EXPECT_EQ(g.qhullRegionCount, r);
  EXPECT_EQ(g.vorosize, 0);  // the grid has no sites
  for (int i = 0; i < v; ++i) {
    EXPECT_EQ(g.qhullVertices[i].index, i);
    EXPECT_DOUBLE_EQ(g.qhullVertices[i].x, coords[i][0]);
    EXPECT_DOUBLE_EQ(g.qhullVertices[i].y, coords[i][1]);
    EXPECT_DOUBLE_EQ(g.qhullVertices[i].z, coords[i][2]);
  }
  bool someRegionHasInfinity = false;
  for (int k = 0; k < r; ++k) {
    EXPECT_EQ(g.qhullRegions[k].index, k);
    // A different count would send the corner loop past the end of regions[k], so the test stops
    // here.
    ASSERT_EQ(g.qhullRegions[k].count, static_cast<int>(regions[k].size()));
    for (int c = 0; c < g.qhullRegions[k].count; ++c) {
      // Corners are pointers into the grid's own vertex array, not copies, so the addresses are
      // compared and index 0 is the record at the front.
      EXPECT_EQ(g.qhullRegions[k].corners[c], &g.qhullVertices[regions[k][c]]);
      if (regions[k][c] == 0) someRegionHasInfinity = true;
    }
  }
  // The outer sites' regions are unbounded: they name the point at infinity.
  EXPECT_TRUE(someRegionHasInfinity);
}

// A diagram of random points has regions of well over 50 corners; every
// region comes in whole and every finite corner lies nearest to the region's
// own site (and as near to a few others).
TEST(QhullImport, RandomPointsImportWholeWithCornersNearestTheirSite) {
  if (!quorvel::testing::qhullToolsPresent()) GTEST_SKIP() << "qhull tools not installed";
  const std::vector<quorvel::testing::Point3> sites = randomPoints(2000);
  const QString text = qvoronoiOutput(sites);
  ASSERT_FALSE(text.isEmpty());
  QhullFile file(text.toUtf8());
  VoronoiGrid g(nullptr);
  ASSERT_EQ(importLines(g), QStringList({"Succesfully opened file.", "qhull grid read."}));
  ASSERT_EQ(g.qhullRegionCount, 2000);
  const auto distance = [](const DualMesh& d, const quorvel::testing::Point3& p) {
    return std::sqrt((d.x - p[0]) * (d.x - p[0]) + (d.y - p[1]) * (d.y - p[1]) +
                     (d.z - p[2]) * (d.z - p[2]));
  };
  // The start value is larger than any distance here, so the first site replaces it. Entry 0 keeps
  // it, since the loop starts after the point at infinity.
  std::vector<double> nearest(static_cast<std::size_t>(g.qhullVertexCount), 1e300);
  for (int j = 1; j < g.qhullVertexCount; ++j) {
    // Brute force over the sites gives the true nearest distance without relying on the regions
    // under test.
    for (const auto& p : sites) nearest[j] = std::min(nearest[j], distance(g.qhullVertices[j], p));
  }
  int largest = 0;
  int far = 0;
  for (int r = 0; r < g.qhullRegionCount; ++r) {
    const QhullRegion& region = g.qhullRegions[r];
    // A solid cell cannot be closed with fewer than four corners.
    ASSERT_GE(region.count, 4) << r;
    largest = std::max(largest, region.count);
    for (int c = 0; c < region.count; ++c) {
      const DualMesh* corner = region.corners[c];
      ASSERT_NE(corner, nullptr);
      // Subtracting the array start turns the pointer back into a vertex index; the range check
      // then catches a corner outside the array before nearest[j] is read.
      const int j = static_cast<int>(corner - g.qhullVertices);
      ASSERT_TRUE(j >= 0 && j < g.qhullVertexCount);
      if (j == 0) continue;  // the point at infinity
      // Region r belongs to input point r, so the same index serves both lists.
      const double own = distance(*corner, sites[r]);
      // The comparison adds 0 or 1 to the count. The tolerance grows with distance because
      // vertices near the hull can lie far out: own = 1000 allows about 1.001e-6, own = 0 allows
      // 1e-9.
      far += own - nearest[j] > 1e-9 * (1.0 + own);
    }
  }
  EXPECT_EQ(far, 0);
  // Without a region this large in the sample, the test would say nothing about long corner lists.
  EXPECT_GT(largest, 50);
  EXPECT_EQ(g.vorosize, 0);
}

// qvoronoi's output for points in the plane has two coordinates per vertex.
TEST(QhullImport, APlaneDiagramIsRefused) {
  if (!quorvel::testing::qhullToolsPresent()) GTEST_SKIP() << "qhull tools not installed";
  std::ostringstream input;
  // Seventeen significant digits carry a double through text without loss.
  input.precision(17);
  const std::vector<quorvel::testing::Point3> points = randomPoints(40);
  // The tool's input is the dimension, the number of points and then the points; z is dropped to
  // put them in the plane.
  input << "2\n" << points.size() << "\n";
  for (const auto& p : points) input << p[0] << " " << p[1] << "\n";
  const QString text = quorvel::testing::runQhullTool(quorvel::testing::qhullTool("qvoronoi"),
                                                      {"o"}, QString::fromStdString(input.str()));
  // Confirms that the tool really produced a plane diagram, so the refusal below is for the
  // dimension.
  ASSERT_TRUE(text.startsWith("2"));
  QhullFile file(text.toUtf8());
  VoronoiGrid g(nullptr);
  EXPECT_EQ(importLines(g),
            QStringList({"Succesfully opened file.",
                         "qhull grid not read: the diagram is 2-dimensional, only 3 is read."}));
  EXPECT_EQ(g.qhullRegionCount, 0);
  EXPECT_EQ(g.qhullVertices, nullptr);
}

// An import of many more regions than the grid has sites leaves the volume
// operations with the sites there are.
TEST(QhullImport, VolumeOperationsAfterAnImportReadOnlyTheSites) {
  if (!quorvel::testing::qhullToolsPresent()) GTEST_SKIP() << "qhull tools not installed";
  QhullFile file(qvoronoiOutput(randomPoints(550)).toUtf8());
  VoronoiGrid g(nullptr);
  // The grid takes ownership of both arrays and releases them in its destructor.
  g.voroVertex = quorvel::allocateRecords<Vertexx>(10);
  g.oldvoroVertex = quorvel::allocateRecords<Vertexx>(10);
  for (int i = 0; i < 10; ++i) {
    g.voroVertex[i].index = i;
    g.voroVertex[i].x = 0.1 * i;
    g.voroVertex[i].y = 0.01 * i * i;
    g.voroVertex[i].z = -0.05 * i;
    g.oldvoroVertex[i] = g.voroVertex[i];
  }
  // Set before the import, so the checks below show that 550 regions do not replace the count of
  // ten sites.
  g.vorosize = 10;
  importLines(g);
  ASSERT_EQ(g.qhullRegionCount, 550);
  EXPECT_EQ(g.vorosize, 10);
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    g.printVoronoiVertices();
  }
  // One line is printed per site; a loop over the region count would give 550.
  EXPECT_EQ(splitOutputLines(out.str()).size(), 10);
  EXPECT_EQ(splitOutputLines(out.str())[9].toStdString(),
            "index=9 surf2Vertex = 0 surfaceVertex=0 subdomain=0 volume=0");
  std::ostringstream ignored;
  quorvel::ScopedLogCapture capture(ignored);
  // These calls run while the grid holds 550 regions and ten site records; a loop bounded by the
  // region count would read past the site arrays.
  g.computeDualTetraGrid();
  g.runVoronoiDiffusionTest(g.voroVertex, g.vorosize);
  g.runFiniteVolume();
  EXPECT_EQ(g.vorosize, 10);
}

TEST(QhullImport, EmptyDiagramAndAFirstCornerAtInfinity) {
  {
    QhullFile file("3\n0 0 1\n");
    VoronoiGrid g(nullptr);
    g.vorosize = 7;
    // A value the file does not contain, so the zero below must come from the import.
    g.qhullRegionCount = 7;
    EXPECT_EQ(importLines(g), QStringList({"Succesfully opened file.", "qhull grid read."}));
    EXPECT_EQ(g.qhullRegionCount, 0);
    EXPECT_EQ(g.vorosize, 7);  // still the site count
    EXPECT_EQ(g.qhullVertexCount, 0);
    EXPECT_EQ(g.qhullVertices, nullptr);
    EXPECT_EQ(g.qhullRegions, nullptr);
  }
  {
    // Eight vertices and one region: the row at infinity, then rows 1 to 7 of the form i, 0.5, -i,
    // so vertex 7 is (7, 0.5, -7).
    QByteArray text = "3\n8 1 1\n-10.101 -10.101 -10.101\n";
    for (int i = 1; i < 8; ++i)
      text += QByteArray::number(i) + " 0.5 -" + QByteArray::number(i) + "\n";
    text += "3 0 4 7\n";
    QhullFile file(text);
    VoronoiGrid g(nullptr);
    importLines(g);
    ASSERT_EQ(g.qhullRegionCount, 1);
    ASSERT_EQ(g.qhullRegions[0].count, 3);
    EXPECT_EQ(g.qhullRegions[0].corners[0], &g.qhullVertices[0]);
    EXPECT_EQ(g.qhullRegions[0].corners[1], &g.qhullVertices[4]);
    EXPECT_EQ(g.qhullRegions[0].corners[2], &g.qhullVertices[7]);
    // The slot after the last corner is null, so a region can also be walked until the first null.
    EXPECT_EQ(g.qhullRegions[0].corners[3], nullptr);
    EXPECT_DOUBLE_EQ(g.qhullVertices[0].x, -10.101);
    EXPECT_DOUBLE_EQ(g.qhullVertices[7].z, -7.0);
  }
}

TEST(QhullImport, MalformedFilesKeepThePreviousImport) {
  // Several cases vary one small valid file, "3 1 1 1 0 0 0 1 0": three dimensions, one vertex at
  // the origin and one region whose single corner is vertex 0.
  const char* cases[] = {
      "",                                 // nothing
      "3 2",                              // header cut off
      "3 1 1 1 0 0 0 501 ",               // more corners than a region holds
      "3 1 1 1 0 0 0 51 0 0",             // more corners than the file holds
      "2 1 1 1 0 0 1 0",                  // a plane diagram
      "4 1 1 1 0 0 0 0 1 0",              // four coordinates per vertex
      "3.5 1 1 1 0 0 0 1 0",              // no dimension at all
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
      // Two vertices, (0, 0, 0) and (1, 1, 1), and one region naming both. The scope ends before
      // the bad file is set up, so each restores its own path.
      QhullFile good("3 2 1 1 0 0 0 1 1 1 2 0 1");
      importLines(g);
    }
    ASSERT_EQ(g.qhullRegionCount, 1);
    // An unchanged address later shows that the array was neither released nor replaced.
    const DualMesh* vertices = g.qhullVertices;
    QhullFile bad(text);
    const QStringList lines = importLines(g);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Succesfully opened file.");
    EXPECT_TRUE(lines[1].startsWith("qhull grid not read: ")) << lines[1].toStdString();
    EXPECT_EQ(g.qhullRegionCount, 1);
    EXPECT_EQ(g.qhullVertexCount, 2);
    EXPECT_EQ(g.qhullVertices, vertices);
    EXPECT_EQ(g.qhullRegions[0].corners[1], &g.qhullVertices[1]);
  }
}

TEST(QhullImport, ASecondImportReleasesTheFirst) {
  QhullFile file("3 2 1 1 0 0 0 1 1 1 2 0 1");
  VoronoiGrid g(nullptr);
  importLines(g);
  // Taken with the first import still held. If the second did not release it, the figure would
  // grow by the size of one import.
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
  ASSERT_EQ(g.qhullRegionCount, 1);
  const DualMesh* vertices = g.qhullVertices;
  QTemporaryDir dir;
  const QString previous = quorvel::settings().qhullVoronoiPath;
  // The path is set by hand because QhullFile would create the file. It is put back before the
  // checks, so a failing check cannot leave it changed.
  quorvel::settings().qhullVoronoiPath = dir.filePath("absent.txt");
  const QStringList lines = importLines(g);
  quorvel::settings().qhullVoronoiPath = previous;
  EXPECT_EQ(lines, QStringList{"Unable to open file."});
  EXPECT_EQ(g.qhullRegionCount, 1);
  EXPECT_EQ(g.qhullVertexCount, 2);
  EXPECT_EQ(g.qhullVertices, vertices);
}

}  // namespace
