// The variants of the spherical grid and its surfaces that no command
// invokes: the single-cell recomputation, the nearest table, the border
// flags, the second tier and the test site sets.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"

namespace {

double radius(const Vertexx& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A small generated grid, made in a temporary working directory.
class GeneratedGrid : public ::testing::Test {
 protected:
  // The seed clock and the random generator are both fixed at 3, and the element count is set,
  // before generateSphericalGrid() runs, because that call takes no arguments. The directory is
  // changed first so that files written by relative path land in the temporary one.
  void SetUp() override {
    previous_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    quorvel::setGridSeedClock([] { return 3u; });
    quorvel::seedRandom15(3);
    grid_.NumberOfElementsInCube = 60;
    std::ostringstream log;
    quorvel::ScopedLogCapture capture(log);
    grid_.generateSphericalGrid();
  }
  // Runs before the members are destroyed, so the process has left the temporary directory by the
  // time QTemporaryDir deletes it.
  void TearDown() override {
    quorvel::setGridSeedClock(nullptr);
    QDir::setCurrent(previous_);
  }
  std::string run(const std::function<void()>& op) {
    std::ostringstream log;
    quorvel::ScopedLogCapture capture(log);
    op();
    return log.str();
  }
  QTemporaryDir dir_;
  QString previous_;
  VoronoiGrid grid_{nullptr};
};

// Every link of every site points into the grid's current arrays.
void expectLinksInsideArrays(const VoronoiGrid& g) {
  // A pointer kept from before an array was reallocated falls outside these ranges. The ASSERT
  // macros return from this helper alone; the calling test goes on after a failure.
  for (int i = 0; i < g.vorosize; ++i) {
    const Vertexx& v = g.voroVertex[i];
    for (int k = 0; k < v.numnb; ++k) {
      const InterfaceWIN* f = v.interfaces[k];
      ASSERT_TRUE(f >= g.interfaceArray && f < g.interfaceArray + g.interfacesize) << i;
      for (int c = 0; c < f->count; ++c) {
        ASSERT_TRUE(f->corners[c] >= g.dualmesh && f->corners[c] < g.dualmesh + g.dualsize);
      }
    }
    for (const DualMesh* c : v.cellCorners) {
      ASSERT_TRUE(c >= g.dualmesh && c < g.dualmesh + g.dualsize) << i;
    }
  }
}

}  // namespace

TEST_F(GeneratedGrid, SingleCellIsRebuiltIntoGrownArrays) {
  // The last inner site well inside the inner sphere: far down the array.
  int vi = -1;
  for (int i = 0; i < grid_.vorosize; ++i) {
    const Vertexx& v = grid_.voroVertex[i];
    if (!v.surfaceVertex && radius(v) < 0.6) vi = i;
  }
  // An index above 51 lies past the first fifty sites, so a search that took its candidates from
  // the front of the array would fail the distance check below.
  ASSERT_GT(vi, 51);
  const int dualBefore = grid_.dualsize;
  const int facesBefore = grid_.interfacesize;
  const int missed[1] = {vi + 1};
  const std::string log = run([&] { grid_.computeSingleVoronoiCell(vi, missed, 1); });
  EXPECT_EQ(log, "in computeSingleVoronoiCell for element vi: " + std::to_string(vi) +
                     " numberofmissednb=1\n     missednb:     " + std::to_string(vi + 1) + " \n");
  EXPECT_EQ(grid_.nbLimit, 50);
  const Vertexx& v = grid_.voroVertex[vi];
  ASSERT_GT(v.numnb, 3);
  // The rebuilt faces are appended, one per neighbour: 900 faces and a cell with 14 neighbours
  // give 914. The corner count must merely grow, since it follows from the shape of the cell.
  EXPECT_EQ(grid_.interfacesize, facesBefore + v.numnb);
  EXPECT_GT(grid_.dualsize, dualBefore);
  expectLinksInsideArrays(grid_);
  // The neighbours come from the site's nearest candidates, wherever those
  // lie in the array.
  const auto dist = [&](const Vertexx& w) {
    return std::sqrt((w.x - v.x) * (w.x - v.x) + (w.y - v.y) * (w.y - v.y) +
                     (w.z - v.z) * (w.z - v.z));
  };
  for (int k = 0; k < v.numnb; ++k) {
    const double d = dist(*v.nb[k]);
    // Counts the sites closer to vi than neighbour k, leaving out vi itself and second-tier sites.
    // With 49 closer ones the neighbour is the fiftieth candidate and passes; with 50 it lies
    // beyond nbLimit.
    int nearer = 0;
    for (int i = 0; i < grid_.vorosize; ++i) {
      const Vertexx& w = grid_.voroVertex[i];
      nearer += i != vi && !w.surf2Vertex && dist(w) < d;
    }
    EXPECT_LT(nearer, 50) << "neighbour " << k;
  }
  double ctr[3];
  // With the list emptied first, the positive result cannot rest on the corners the rebuild left
  // in it.
  grid_.voroVertex[vi].cellCorners.clear();
  EXPECT_GT(grid_.computeVoroCellCtr(grid_.voroVertex, vi, ctr), 0);
}

TEST_F(GeneratedGrid, NearestTableRowsAreSortedAndStartWithTheSite) {
  // Lowering innervorosize limits the rows to 30, while vorosize is passed as the number of
  // candidate sites. Row vi starts at 50 * vi, so row 2 fills entries 100 to 149.
  grid_.innervorosize = 30;
  std::vector<NeighborCandidate> table(30 * 50);
  const std::string log = run([&] { grid_.buildNearestTable(table.data(), grid_.vorosize); });
  EXPECT_EQ(log, "detn vi=0\n");
  for (int vi = 0; vi < 30; ++vi) {
    EXPECT_EQ(table[50 * vi].index, vi);
    for (int k = 1; k < 50; ++k)
      EXPECT_LE(table[50 * vi + k - 1].distance, table[50 * vi + k].distance);
  }
}

TEST_F(GeneratedGrid, BorderFlagsAndSecondTier) {
  int outside = 0;
  for (int i = 0; i < grid_.vorosize; ++i) outside += radius(grid_.voroVertex[i]) > 0.85 ? 1 : 0;
  std::string log = run([&] { grid_.cleanUpBorder(); });
  EXPECT_EQ(log,
            "clean up border ...\ncleaned up (no of elements = " + std::to_string(outside) + "\n");
  grid_.currentSurface = 1;
  // Sizes set by hand to give round numbers: 5 / 10 is the logged ratio 0.5, and 20 second-tier
  // sites placed after the 10 inner ones make vorosize 30, in slots 10 to 29.
  grid_.innervorosize = 10;
  grid_.strictlyinnervorosize = 5;
  grid_.suvosize = 20;
  log = run([&] { grid_.generateSecondTier(); });
  EXPECT_NE(log.find("ratio strictlyinnervorosize/innervorosize= 0.5\nvorosize after 2nd tier "
                     "generation =30\n"),
            std::string::npos);
  EXPECT_EQ(grid_.vorosize, 30);
  for (int i = 10; i < 30; ++i) {
    EXPECT_NEAR(radius(grid_.voroVertex[i]), 1.02, 1e-12);
    EXPECT_TRUE(grid_.voroVertex[i].surf2Vertex);
  }
}

TEST(SphereGridVariants, TestSiteSets) {
  quorvel::seedRandom15(11);
  VoronoiGrid grid(nullptr);
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    grid.generateRandomSphereGrid();
  }
  EXPECT_NE(log.str().find("allocation successful!\n2allocation successful!\ninnervorosize=" +
                           std::to_string(grid.vorosize) + "\n"),
            std::string::npos);
  EXPECT_EQ(grid.ballSiteCount + grid.shellSiteCount, grid.vorosize);
  EXPECT_EQ(grid.innervorosize, grid.vorosize);
  EXPECT_GT(grid.ballSiteCount, 100);
  for (int i = 0; i < grid.vorosize; ++i) {
    const Vertexx& v = grid.voroVertex[i];
    const double r = radius(v);
    // Subdomain 1 is the ball and 2 the shell; no site may lie between radius 0.95 and 1.0.
    if (v.subdomain == 1) {
      EXPECT_LT(r, 0.95);
    } else {
      EXPECT_EQ(v.subdomain, 2);
      EXPECT_GT(r, 1.0);
      EXPECT_LT(r, 1.95);
    }
  }
  grid.initVoroVertexTestSites();
  ASSERT_GT(grid.vorosize, 0);
  EXPECT_EQ(quorvel::recordCount(grid.voroVertex), 110000);
  for (int i = 0; i < grid.vorosize; ++i) {
    EXPECT_LT(radius(grid.voroVertex[i]), 1.0);
    EXPECT_LT(grid.voroVertex[i].x, -0.4);
  }
}
