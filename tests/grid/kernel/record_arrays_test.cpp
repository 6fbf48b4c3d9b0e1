// Record arrays and the compact corner lists inside them.
#include "grid/kernel/record_arrays.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "grid/kernel/grid_records.h"

using quorvel::allocateRecords;
using quorvel::recordCount;
using quorvel::recordMemoryInUse;
using quorvel::releaseRecords;
using quorvel::releaseRows;

TEST(RecordArrays, ZeroFilledRecordsAreEmptyRecords) {
  Vertexx* sites = allocateRecords<Vertexx>(4);
  ASSERT_NE(sites, nullptr);
  EXPECT_EQ(recordCount(sites), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sites[i].numnb, 0);
    EXPECT_EQ(sites[i].nb[49], nullptr);
    EXPECT_EQ(sites[i].cellCorners.size(), 0);
    EXPECT_EQ(sites[i].cellCorners[0], nullptr);
    EXPECT_EQ(sites[i].surfaceLink, nullptr);
  }
  releaseRecords(sites);
  EXPECT_EQ(sites, nullptr);
}

TEST(RecordArrays, CountsAndBadRequests) {
  EXPECT_EQ(allocateRecords<int>(0), nullptr);
  EXPECT_THROW(allocateRecords<int>(-1), std::bad_alloc);
  EXPECT_THROW(allocateRecords<Vertexx>(INT64_MAX / 16), std::bad_alloc);
  int local = 0;
  EXPECT_EQ(recordCount(&local), 0);  // not a record array
  int* none = nullptr;
  releaseRecords(none);  // nothing to do
}

TEST(RecordArrays, ReleaseRowsFreesEveryRowThatWasMade) {
  const std::size_t before = recordMemoryInUse();
  DualMesh** rows = allocateRecords<DualMesh*>(3);
  rows[0] = allocateRecords<DualMesh>(7);
  rows[2] = allocateRecords<DualMesh>(2);  // row 1 never made
  releaseRows(rows);
  EXPECT_EQ(rows, nullptr);
  EXPECT_EQ(recordMemoryInUse(), before);
}

TEST(CornerList, AppendsUpToItsLimitAndRefusesMore) {
  std::vector<DualMesh> points(quorvel::kMaxCellCorners + 1);
  Vertexx* site = allocateRecords<Vertexx>(1);
  for (int k = 0; k < quorvel::kMaxCellCorners; ++k) {
    ASSERT_TRUE(site->cellCorners.append(&points[k]));
  }
  EXPECT_FALSE(site->cellCorners.append(&points.back()));
  EXPECT_TRUE(site->cellCorners.insertUnique(&points[3]));  // present: no room needed
  EXPECT_FALSE(site->cellCorners.insertUnique(&points.back()));
  EXPECT_EQ(site->cellCorners.size(), quorvel::kMaxCellCorners);
  for (int k = 0; k < quorvel::kMaxCellCorners; ++k) EXPECT_EQ(site->cellCorners[k], &points[k]);
  EXPECT_EQ(site->cellCorners[quorvel::kMaxCellCorners], nullptr);
  releaseRecords(site);
}

TEST(CornerList, AssignAndSetKeepFaceSlotsConsistent) {
  DualMesh p[4];
  InterfaceWIN* face = allocateRecords<InterfaceWIN>(1);
  DualMesh* list[] = {&p[0], &p[1]};
  ASSERT_TRUE(face->corners.assign(list, 2));
  ASSERT_TRUE(face->corners.set(3, &p[3]));  // slot 2 skipped: reads null
  EXPECT_EQ(face->corners.size(), 4);
  EXPECT_EQ(face->corners[1], &p[1]);
  EXPECT_EQ(face->corners[2], nullptr);
  EXPECT_EQ(face->corners[3], &p[3]);
  EXPECT_EQ(face->corners[199], nullptr);
  std::vector<DualMesh*> tooMany(quorvel::kMaxFaceCorners + 1, &p[0]);
  EXPECT_FALSE(face->corners.assign(tooMany.data(), static_cast<int>(tooMany.size())));
  EXPECT_EQ(face->corners.size(), 4);  // unchanged
  EXPECT_FALSE(face->corners.set(quorvel::kMaxFaceCorners, &p[0]));
  releaseRecords(face);
}

// Site arrays are compacted by copying records whole: a copy must keep what
// it held and neither copy may change the other.
TEST(CornerList, WholeRecordCopiesDoNotShareChanges) {
  DualMesh p[6];
  Vertexx* sites = allocateRecords<Vertexx>(3);
  sites[0].cellCorners.append(&p[0]);
  sites[0].cellCorners.append(&p[1]);
  sites[1] = sites[0];
  sites[0].cellCorners.append(&p[2]);
  sites[1].cellCorners.append(&p[3]);
  EXPECT_EQ(sites[0].cellCorners.size(), 3);
  EXPECT_EQ(sites[0].cellCorners[2], &p[2]);
  EXPECT_EQ(sites[1].cellCorners.size(), 3);
  EXPECT_EQ(sites[1].cellCorners[2], &p[3]);

  // A copy made aside and copied back (as compaction does) stays intact
  // while the slot it came from is reused.
  std::vector<Vertexx> aside(sites, sites + 2);
  sites[0] = aside[1];
  sites[1] = Vertexx{};
  sites[1].cellCorners.append(&p[5]);
  sites[0].cellCorners.append(&p[4]);
  EXPECT_EQ(sites[0].cellCorners.size(), 4);
  EXPECT_EQ(sites[0].cellCorners[2], &p[3]);
  EXPECT_EQ(sites[0].cellCorners[3], &p[4]);
  EXPECT_EQ(aside[0].cellCorners.size(), 3);
  EXPECT_EQ(aside[0].cellCorners[2], &p[2]);

  // Reordering one copy leaves the other as it was.
  InterfaceWIN faces[2] = {};
  DualMesh* list[] = {&p[0], &p[1], &p[2]};
  faces[0].corners.assign(list, 3);
  faces[1] = faces[0];
  DualMesh** order = faces[1].corners.mutableData();
  std::swap(order[0], order[2]);
  EXPECT_EQ(faces[0].corners[0], &p[0]);
  EXPECT_EQ(faces[1].corners[0], &p[2]);

  // Clearing a copy empties only that copy.
  sites[2] = sites[0];
  sites[2].cellCorners.clear();
  EXPECT_EQ(sites[0].cellCorners.size(), 4);
  releaseRecords(sites);
}

TEST(CornerList, SlotsGoWithTheirArray) {
  const std::size_t before = recordMemoryInUse();
  DualMesh p;
  InterfaceWIN* faces = allocateRecords<InterfaceWIN>(1000);
  for (int f = 0; f < 1000; ++f) {
    for (int k = 0; k < 6; ++k) faces[f].corners.append(&p);
  }
  EXPECT_GT(recordMemoryInUse(), before + 1000 * sizeof(InterfaceWIN));
  releaseRecords(faces);
  EXPECT_EQ(recordMemoryInUse(), before);
}

// The big records stay small, so that generous capacities stay affordable.
TEST(CornerList, RecordsStayCompact) {
  EXPECT_LE(sizeof(InterfaceWIN), 40u);
  EXPECT_LE(sizeof(Vertexx), 1600u);
  EXPECT_LE(sizeof(quorvel::CornerList<quorvel::kMaxCellCorners>), 16u);
}
