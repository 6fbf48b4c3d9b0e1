// The volume iteration on hand-placed sites without surfaces: the Lloyd
// step's bound on where a site may move, the mean movement it reports, the
// message for faces past their corner capacity; and the limits of the cell
// records the iteration stores.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/kernel/voronoi_cell_construction.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"

using quorvel::allocateRecords;

namespace {

// Iterations write their R files to the working directory: a fresh one.
class VolumeIteration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    previous_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    quorvel::setGridSeedClock([] { return 7u; });
  }
  void TearDown() override {
    quorvel::setGridSeedClock(nullptr);
    quorvel::seedRandom15(1);
    QDir::setCurrent(previous_);
  }
  // A grid without surfaces holding the given sites, all in subdomain 0.
  static void placeSites(VoronoiGrid& g, const std::vector<std::array<double, 3>>& at) {
    g.NumberOfSurfaces = 0;
    const int n = static_cast<int>(at.size());
    g.voroVertex = allocateRecords<Vertexx>(n);
    g.oldvoroVertex = allocateRecords<Vertexx>(n);
    for (int i = 0; i < n; ++i) {
      Vertexx& v = g.voroVertex[i];
      v.index = i;
      v.x = at[i][0];
      v.y = at[i][1];
      v.z = at[i][2];
    }
    g.vorosize = n;
  }
  static std::string iterate(VoronoiGrid& g) {
    std::ostringstream log;
    quorvel::ScopedLogCapture capture(log);
    g.iterateVolumeGrid(1);
    return log.str();
  }

  QTemporaryDir dir_;
  QString previous_;
};

double norm(const double* p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

// The value after the last "centroids have moved on average: ".
double reportedMean(const std::string& log) {
  const std::string key = "centroids have moved on average: ";
  const std::size_t at = log.rfind(key);
  if (at == std::string::npos) return -1;
  return std::stod(log.substr(at + key.size()));
}

// A jittered lattice of spacing 0.1 whose sites lie between 0.8 and 1.4
// from the origin along x: its cells' centroids fall on both sides of 1.11.
TEST_F(VolumeIteration, SitesMoveToCentroidsNearerThanTheBoundAndTheMeanCountsEverySite) {
  quorvel::seedRandom15(3);
  std::vector<std::array<double, 3>> at;
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 7; ++y)
      for (int z = 0; z < 7; ++z) {
        const auto jitter = [] { return 0.03 * (quorvel::random15() / 32767.0 - 0.5); };
        at.push_back(
            {0.8 + 0.1 * x + jitter(), -0.3 + 0.1 * y + jitter(), -0.3 + 0.1 * z + jitter()});
      }
  VoronoiGrid g(nullptr);
  placeSites(g, at);
  const std::string log = iterate(g);
  ASSERT_EQ(g.vorosize, static_cast<int>(at.size()));
  int inside = 0, outside = 0;
  double moved = 0;
  for (int i = 0; i < g.vorosize; ++i) {
    const Vertexx& before = g.oldvoroVertex[i];
    const Vertexx& after = g.voroVertex[i];
    ASSERT_EQ(before.x, at[i][0]);  // the copy holds the position the cell was built from
    double ctr[3];
    g.computeVoroCellCtr(g.oldvoroVertex, i, ctr);
    const double r = norm(ctr);
    const double to[3] = {r < 1.11 ? ctr[0] : before.x, r < 1.11 ? ctr[1] : before.y,
                          r < 1.11 ? ctr[2] : before.z};
    EXPECT_NEAR(after.x, to[0], 1e-12) << i << " centroid at " << r;
    EXPECT_NEAR(after.y, to[1], 1e-12) << i;
    EXPECT_NEAR(after.z, to[2], 1e-12) << i;
    if (r >= 1.1 && r < 1.11) ++inside;
    if (r >= 1.11 && r < 1.12) ++outside;
    const double d[3] = {after.x - before.x, after.y - before.y, after.z - before.z};
    moved += norm(d);
  }
  // Centroids within 0.01 on either side of the bound.
  EXPECT_GT(inside, 1);
  EXPECT_GT(outside, 1);
  // The mean is over all sites, whether or not they moved.
  EXPECT_NEAR(reportedMean(log), moved / g.vorosize, 2e-6 * moved / g.vorosize);
}

// Sites on one sphere: every triple of their bisector planes meets at its
// centre, so each face collects far more than 200 copies of that corner.
TEST_F(VolumeIteration, FacesPastTheirCornerCapacityAreReported) {
  std::vector<std::array<double, 3>> at;
  const double golden = M_PI * (3.0 - std::sqrt(5.0));
  for (int k = 0; k < 30; ++k) {
    const double z = 1.0 - 2.0 * (k + 0.5) / 30.0;
    const double r = std::sqrt(1.0 - z * z);
    at.push_back({0.5 * r * std::cos(golden * k), 0.5 * r * std::sin(golden * k), 0.5 * z});
  }
  VoronoiGrid g(nullptr);
  placeSites(g, at);
  const std::string log = iterate(g);
  EXPECT_NE(log.find("A face of site 0 has more than 200 corners; the others are left out.\n"),
            std::string::npos);
  for (int i = 0; i < g.vorosize; ++i) {
    for (int k = 0; k < g.oldvoroVertex[i].numnb; ++k) {
      EXPECT_LE(g.oldvoroVertex[i].interfaces[k]->count, quorvel::kMaxFaceCorners);
    }
  }
}

// Stored cells: 50 neighbours fit, 51 are refused and leave the site and the
// arrays' counts alone.
TEST(CellRecords, MoreThanFiftyNeighboursAreRefused) {
  for (int faces : {50, 51}) {
    Vertexx* sites = allocateRecords<Vertexx>(60);
    DualMesh* dual = allocateRecords<DualMesh>(60);
    InterfaceWIN* records = allocateRecords<InterfaceWIN>(60);
    std::vector<quorvel::BuiltFace> built(static_cast<std::size_t>(faces));
    for (int f = 0; f < faces; ++f) built[f].neighbour = f + 1;
    quorvel::BuiltCorner corner;
    built[0].count = 1;
    sites[0].numnb = 3;
    int dualsize = 0, interfacesize = 0;
    std::string message;
    try {
      quorvel::storeBuiltCell(sites, 0, built.data(), faces, &corner, 1, dual, dualsize, 60,
                              records, interfacesize, 60);
    } catch (const quorvel::GridLimitError& e) {
      message = e.what();
    }
    if (faces == 50) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(sites[0].numnb, 50);
      EXPECT_EQ(sites[0].nb[49], &sites[50]);
      EXPECT_EQ(interfacesize, 50);
    } else {
      EXPECT_EQ(message, "The cell of site 0 has more than 50 neighbours.");
      EXPECT_EQ(sites[0].numnb, 3);
      EXPECT_EQ(dualsize, 0);
      EXPECT_EQ(interfacesize, 0);
    }
    quorvel::releaseRecords(sites);
    quorvel::releaseRecords(dual);
    quorvel::releaseRecords(records);
  }
}

// Every neighbour whose face has no corner goes, the others keep their
// order; a list longer than the limit is cut to it first.
TEST(CellRecords, CornerlessFacesAreRemovedWithTheirNeighbours) {
  Vertexx sites[8];
  DualMesh corner;
  InterfaceWIN faces[7];
  const bool hasCorner[7] = {true, false, true, true, false, true, true};
  Vertexx& v = sites[0];
  for (int k = 0; k < 7; ++k) {
    if (hasCorner[k]) {
      faces[k].corners.append(&corner);
      faces[k].count = 1;
    }
    v.nb[k] = &sites[k + 1];
    v.interfaces[k] = k == 3 ? nullptr : &faces[k];  // slot 3: no face at all
  }
  v.numnb = 7;
  quorvel::removeCornerlessFaces(v, 6);  // slot 6 lies past the limit
  ASSERT_EQ(v.numnb, 3);
  EXPECT_EQ(v.nb[0], &sites[1]);
  EXPECT_EQ(v.nb[1], &sites[3]);
  EXPECT_EQ(v.nb[2], &sites[6]);
  EXPECT_EQ(v.interfaces[2], &faces[5]);
  for (int k = 3; k < 6; ++k) {
    EXPECT_EQ(v.nb[k], nullptr) << k;
    EXPECT_EQ(v.interfaces[k], nullptr) << k;
  }
}

}  // namespace
