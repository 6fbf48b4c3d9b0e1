// The grid object: defaults, construction and destruction, release of what
// exists, main-window effects, allocation failures.
#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <vector>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"

using quorvel::allocateRecords;
using quorvel::GridAction;
using quorvel::recordMemoryInUse;

namespace {

// Keeps the arguments in call order, so a test can check how often the grid called, with what and
// in which order.
struct RecordingHost : quorvel::GridHost {
  std::vector<GridAction> enabled;
  std::vector<bool> gridPresent;
  std::vector<bool> tetragridPresent;
  void enableGridAction(GridAction action) override { enabled.push_back(action); }
  void setGridPresent(bool present) override { gridPresent.push_back(present); }
  void setTetragridPresent(bool present) override { tetragridPresent.push_back(present); }
};

// Lifts the test allocation limit whatever the test does.
struct ScopedLimit {
  // The limit is on total record memory, not on one request, so callers add their allowance to
  // recordMemoryInUse().
  explicit ScopedLimit(std::size_t bytes) { quorvel::setRecordAllocationLimit(bytes); }
  // Zero means no limit. The earlier value is not restored, so an inner instance would also lift
  // the limit of an outer one.
  ~ScopedLimit() { quorvel::setRecordAllocationLimit(0); }
};

}  // namespace

TEST(GridObject, FreshGridHoldsTheDefaultSettings) {
  RecordingHost host;
  VoronoiGrid grid(&host);
  EXPECT_EQ(grid.mainWindow, &host);
  EXPECT_EQ(grid.NumberOfElementsInCube, 1500);
  EXPECT_EQ(grid.SurfaceAdjustment, 1.2);
  EXPECT_EQ(grid.NumberOfRefinementSteps, 0);
  EXPECT_EQ(grid.NumberOfSurfaces, 1);
  EXPECT_EQ(grid.currentSurface, 1);
  EXPECT_EQ(grid.zmin, 0.0);
  EXPECT_EQ(grid.zmax, 0.0);
  EXPECT_FALSE(grid.tetragridPresent);
  EXPECT_TRUE(grid.skipSubdomainZero);
  EXPECT_EQ(grid.innerRadius, 0.8);
  EXPECT_TRUE(grid.twoSurfaces);
  EXPECT_TRUE(grid.triList.empty());
  EXPECT_TRUE(grid.baseTriList.empty());
  EXPECT_TRUE(grid.subTriList.empty());
  // Construction must not call the host; it is told of a grid once one is marked present.
  EXPECT_TRUE(host.enabled.empty());
  EXPECT_TRUE(host.gridPresent.empty());
  EXPECT_TRUE(host.tetragridPresent.empty());
}

TEST(GridObject, FreshGridHasNoArraysAndZeroCounts) {
  VoronoiGrid grid(nullptr);
  // Converting to const void* lets one loop check pointers of unrelated types. A new array member
  // needs an entry here to be covered.
  const void* arrays[] = {grid.qhullRegions,   grid.icoVertex,        grid.icoTriangles,
                          grid.voroVertex,     grid.oldvoroVertex,    grid.suvoVertex,
                          grid.suvoVertexAlt,  grid.bgPoints,         grid.dualmesh,
                          grid.qhullVertices,  grid.tetragrid,        grid.surftrigrid,
                          grid.surfdualmesh,   grid.interfaceArray,   grid.surfinterfaceArray,
                          grid.markerPoints,   grid.surftrisizepart,  grid.conctimex,
                          grid.conctimex_surf, grid.surfaceSites,     grid.surfMinSpacing,
                          grid.suvosizepart,   grid.surfdualsizepart, grid.surfinterfacesizepart,
                          grid.surfCenter,     grid.surfRadius,       grid.DomainSize};
  for (const void* p : arrays) EXPECT_EQ(p, nullptr);
  // These counts go with the arrays above: a nonzero count beside a null array would send a loop
  // through a null pointer.
  const int counts[] = {grid.siteCounter,
                        grid.vorosize,
                        grid.innervorosize,
                        grid.strictlyinnervorosize,
                        grid.ballSiteCount,
                        grid.shellSiteCount,
                        grid.dualsize,
                        grid.qhullVertexCount,
                        grid.qhullRegionCount,
                        grid.interfacesize,
                        grid.suvosize,
                        grid.surfdualcounter,
                        grid.surfinterfacecounter,
                        grid.tetrasize,
                        grid.lastsurftrisize,
                        grid.numberoftimesteps,
                        grid.nbLimit,
                        grid.bgPointCount,
                        grid.numIntersectionLines,
                        grid.intersectionLinesPresent,
                        grid.datasetIndex};
  for (int c : counts) EXPECT_EQ(c, 0);
  EXPECT_TRUE(grid.siteNodeList.empty());
  EXPECT_TRUE(grid.tetraNodeList.empty());
  EXPECT_TRUE(grid.edgeNodeList.empty());
  EXPECT_TRUE(grid.triNodeList.empty());
}

TEST(GridObject, HistoryTablesAreZeroFilledAndIndexedByRowAndColumn) {
  VoronoiGrid grid(nullptr);
  EXPECT_EQ(grid.historyA.rows(), 2000);
  EXPECT_EQ(grid.historyA.columns(), 5000);
  EXPECT_EQ(grid.conchistory.rows(), 60000);
  EXPECT_EQ(grid.conchistory.columns(), 50);
  EXPECT_EQ(grid.measuringSeries.rows(), 100);
  EXPECT_EQ(grid.historyTime.size(), 5000);
  EXPECT_EQ(grid.rkTestResults.rows(), 3);
  EXPECT_EQ(grid.rkTestResults.columns(), 20000);
  // The last row and column are read to show that the table reaches its full extent and is zeroed
  // to the end.
  EXPECT_EQ(grid.historyA[1999][4999], 0.0);
  EXPECT_EQ(grid.concseries[0][0], 0.0);
  EXPECT_EQ(grid.conchistory[59999][49], 0.0);
  grid.historyB[3][7] = 2.5;
  // Storage runs row by row, so with 5000 columns the element [3][7] sits at 3 * 5000 + 7 = 15007.
  EXPECT_EQ(grid.historyB.data()[3 * 5000 + 7], 2.5);
  // The object itself stays small: the tables live on the heap.
  EXPECT_LT(sizeof(VoronoiGrid), 64u * 1024u);
}

TEST(GridObject, DestructorReleasesExactlyTheRowsThatExist) {
  // The baseline is taken outside the inner scope, so it holds nothing of this grid; the closing
  // brace runs the destructor before the figure is compared.
  const std::size_t before = recordMemoryInUse();
  {
    VoronoiGrid grid(nullptr);
    grid.NumberOfSurfaces = 2;
    grid.voroVertex = allocateRecords<Vertexx>(10);
    grid.dualmesh = allocateRecords<DualMesh>(10);
    grid.interfaceArray = allocateRecords<InterfaceWIN>(10);
    // The per-surface arrays have two levels: a table of row pointers, then one separate
    // allocation per surface. Both levels must be released, rows first, since the table holds the
    // only pointers to them.
    grid.suvoVertex = allocateRecords<Vertexx*>(2);
    grid.surfdualmesh = allocateRecords<DualMesh*>(2);
    grid.surfinterfaceArray = allocateRecords<InterfaceWIN*>(2);
    for (int s = 0; s < 2; ++s) {
      grid.suvoVertex[s] = allocateRecords<Vertexx>(5);
      grid.surfdualmesh[s] = allocateRecords<DualMesh>(5);
      grid.surfinterfaceArray[s] = allocateRecords<InterfaceWIN>(5);
    }
    // The sizes are left unfilled although the rows hold five records each, so the release cannot
    // depend on them.
    grid.suvosizepart = allocateRecords<int>(2);
    grid.surfdualsizepart = allocateRecords<int>(2);
    grid.surfinterfacesizepart = allocateRecords<int>(2);
    grid.oldvoroVertex = allocateRecords<Vertexx>(10);
    grid.tetragrid = allocateRecords<Tetra>(4);
    grid.surftrigrid = allocateRecords<SurfTri*>(2);
    // Row 0 is left as allocateRecords made it, so the destructor also meets a table with a
    // missing row.
    grid.surftrigrid[1] = allocateRecords<SurfTri>(3);
    // Corner slots belong to the arrays too.
    grid.interfaceArray[0].corners.append(&grid.dualmesh[0]);
    // Both corner lists name the same dual mesh record. They do not own it: releasing a list must
    // free its slots but not the record, which goes once, with dualmesh.
    grid.voroVertex[0].cellCorners.append(&grid.dualmesh[0]);
    // A later operation lowered the count: the rows made for two surfaces
    // must still all go.
    grid.NumberOfSurfaces = 1;
  }
  EXPECT_EQ(recordMemoryInUse(), before);
}

TEST(GridObject, ConstructAndDestroyWithNothingGenerated) {
  const std::size_t before = recordMemoryInUse();
  // Several rounds, so that anything left behind by one grid adds up in the figure.
  for (int k = 0; k < 3; ++k) {
    auto* grid = new VoronoiGrid(nullptr);
    delete grid;
  }
  EXPECT_EQ(recordMemoryInUse(), before);
}

TEST(GridObject, MainWindowEffectsGoThroughTheHost) {
  RecordingHost host;
  VoronoiGrid grid(&host);
  grid.enableHostAction(GridAction::SaveGrid);
  grid.enableHostAction(GridAction::ComputeTetraGrid);
  grid.markGridPresent();
  grid.markTetragridPresent();
  // Comparing whole vectors checks the order and also that no extra call was made.
  EXPECT_EQ(host.enabled,
            (std::vector<GridAction>{GridAction::SaveGrid, GridAction::ComputeTetraGrid}));
  EXPECT_EQ(host.gridPresent, std::vector<bool>{true});
  EXPECT_EQ(host.tetragridPresent, std::vector<bool>{true});

  VoronoiGrid orphan(nullptr);  // no main window: nothing to tell, nothing fails
  orphan.enableHostAction(GridAction::GenerateVolumeGrid);
  orphan.markGridPresent();
  orphan.markTetragridPresent();
}

TEST(GridObject, AllocationFailureEndsTheOperationWithOneLine) {
  VoronoiGrid grid(nullptr);
  grid.voroVertex = allocateRecords<Vertexx>(3);
  grid.vorosize = 3;
  // Kept to show later that the grid still holds this very array, not a new one of the same size.
  Vertexx* previous = grid.voroVertex;
  std::ostringstream out;
  quorvel::ScopedLogCapture capture(out);
  bool finished = true;
  {
    // 4096 bytes above current use leaves room for small requests but not for a million records.
    ScopedLimit limit(recordMemoryInUse() + 4096);
    // The order inside the operation is what keeps the old grid: the new array is allocated first,
    // so a failure leaves before anything is released. Releasing first would lose the sites when
    // the allocation then failed. runGuarded turns the exception into a false result and one log
    // line with the name given here.
    finished = grid.runGuarded("generateSphericalGrid", [&] {
      Vertexx* fresh = allocateRecords<Vertexx>(1000000);  // refused by the limit
      quorvel::releaseRecords(grid.voroVertex);
      grid.voroVertex = fresh;
    });
  }
  EXPECT_FALSE(finished);
  EXPECT_EQ(grid.voroVertex, previous);
  EXPECT_EQ(grid.vorosize, 3);
  EXPECT_EQ(out.str(),
            "Not enough memory for generateSphericalGrid; the operation was stopped and the "
            "previous grid is kept.\n");
  // The limit is gone by now, and an operation that runs to its end returns true, even one that
  // does nothing.
  EXPECT_TRUE(grid.runGuarded("nothing", [] {}));
}

TEST(GridObject, ConstructionWithoutMemoryForTheTablesThrows) {
  // One extra megabyte is 1,048,576 bytes, while historyA alone has 2000 * 5000 = 10,000,000
  // entries, so the tables cannot fit.
  ScopedLimit limit(recordMemoryInUse() + 1024 * 1024);
  // The constructor does not catch the failure as runGuarded does: std::bad_alloc reaches the
  // caller and no grid object exists afterwards.
  EXPECT_THROW(VoronoiGrid grid(nullptr), std::bad_alloc);
}
