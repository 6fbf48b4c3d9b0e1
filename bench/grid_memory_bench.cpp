// Memory of a spherical grid of about 10,000 sites at the generation's
// capacities, and the speed of the cell routines. The arrays are allocated
// as the generation sizes them, the faces filled with realistic corner counts.
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/random15.h"

#ifdef QUORVEL_HAVE_BENCHMARK
#include <benchmark/benchmark.h>
#endif

using quorvel::allocateRecords;

namespace {

// Measures the resident memory of a hand-filled VoronoiGrid and, when the benchmark library is
// compiled in, times two groups of cell routines. Both versions of main start with reportMemory,
// which samples the process size, lets fillGrid allocate and link the records, and prints the
// figures beside an estimate for inline corner slots. The timed functions build their own small
// inputs and do not use that grid, which is deleted before they run.
constexpr int kSites = 10000;
constexpr int kElementsInCube = 1414;  // gives about 10,000 sites in the unit ball
constexpr int kSurfaces = 2;
constexpr int kSurfaceVertices = 5000;
constexpr int kFacesPerSite = 14;
constexpr int kCornersPerFace = 5;  // 70 dual points per site: within the budget of 75

// statm counts in pages, total size first and resident size second, so the second number times the
// page size gives bytes. If the file cannot be read, the result is 0.
double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The arrays of the spherical generation for kSites sites, each site with
// its faces, dual points and collected cell corners.
void fillGrid(VoronoiGrid& grid) {
  // With 2 surfaces and 1414 elements this gives 104 * 1414 = 147,056 records for each of the two
  // site arrays, of which only 10,000 are filled.
  const long capacity = (2L * kSurfaces + 100) * kElementsInCube;
  grid.voroVertex = allocateRecords<Vertexx>(capacity);
  grid.oldvoroVertex = allocateRecords<Vertexx>(capacity);
  // 400,000 face slots for the 140,000 faces filled below, and 750,000 dual points for 700,000;
  // the running indices are not checked, so larger per-site constants need larger factors here.
  grid.interfaceArray = allocateRecords<InterfaceWIN>(40L * kSites);
  grid.dualmesh = allocateRecords<DualMesh>(75L * kSites);
  grid.NumberOfSurfaces = kSurfaces;
  grid.suvoVertex = allocateRecords<Vertexx*>(kSurfaces);
  grid.surfdualmesh = allocateRecords<DualMesh*>(kSurfaces);
  grid.surfinterfaceArray = allocateRecords<InterfaceWIN*>(kSurfaces);
  for (int s = 0; s < kSurfaces; ++s) {
    grid.suvoVertex[s] = allocateRecords<Vertexx>(kSurfaceVertices);
    grid.surfdualmesh[s] = allocateRecords<DualMesh>(25L * kSurfaceVertices);
    grid.surfinterfaceArray[s] = allocateRecords<InterfaceWIN>(35L * kSurfaceVertices);
  }
  grid.vorosize = kSites;
  for (int i = 0; i < kSites; ++i) {
    Vertexx& site = grid.voroVertex[i];
    site.index = i;
    site.numnb = kFacesPerSite;
    for (int k = 0; k < kFacesPerSite; ++k) {
      InterfaceWIN& face = grid.interfaceArray[grid.interfacesize];
      // The size doubles as the next free slot, so a record's index equals its position in the
      // array.
      face.index = grid.interfacesize++;
      for (int c = 0; c < kCornersPerFace; ++c) {
        DualMesh& p = grid.dualmesh[grid.dualsize];
        p.index = grid.dualsize++;
        p.x = quorvel::random15();
        // The face stores the address of the point, so dualmesh must not be reallocated once faces
        // are linked.
        face.corners.append(&p);
      }
      face.count = kCornersPerFace;
      site.interfaces[k] = &face;
      // Neighbours are the next 14 sites with wrap-around: site 9,999 gets sites 0 to 13, and no
      // site gets itself.
      site.nb[k] = &grid.voroVertex[(i + k + 1) % kSites];
    }
    grid.collectCellCorners(grid.voroVertex, i);
    // Copied last, so that the old site carries its links and count too.
    grid.oldvoroVertex[i] = site;
  }
}

void reportMemory() {
  // Sampled before the grid exists, so that the difference to the next sample is the cost of
  // constructing an empty one.
  const double before = residentMegabytes();
  auto* grid = new VoronoiGrid(nullptr);
  const double tables = residentMegabytes();
  fillGrid(*grid);
  const double mb = 1024.0 * 1024.0;
  const double allocated = quorvel::recordMemoryInUse() / mb;
  const long capacity = (2L * kSurfaces + 100) * kElementsInCube;
  // The same arrays with 500 cell-corner and 200 face-corner slots inline.
  const double inlineVertex = sizeof(Vertexx) - 16 + 500 * 8;
  // Replaces 16 bytes of the record by 200 slots of 8 bytes, which makes each face 1,584 bytes
  // larger.
  const double inlineFace = sizeof(InterfaceWIN) - 16 + 200 * 8;
  // The counts repeat those in fillGrid and must change with them: 304,112 vertices, 750,000 faces
  // and 1,000,000 dual points.
  const double inlineBytes =
      inlineVertex * (2.0 * capacity + kSurfaces * kSurfaceVertices) +
      inlineFace * (40.0 * kSites + kSurfaces * 35.0 * kSurfaceVertices) +
      sizeof(DualMesh) * (75.0 * kSites + kSurfaces * 25.0 * kSurfaceVertices);
  std::printf(
      "sites %d (site capacity %ld per array), sizeof(Vertexx) %zu, "
      "sizeof(InterfaceWIN) %zu\n",
      kSites, capacity, sizeof(Vertexx), sizeof(InterfaceWIN));
  std::printf(
      "grid arrays allocated: %.0f MB (history tables included); inline corner "
      "slots would need %.0f MB for the arrays alone\n",
      allocated, inlineBytes / mb);
  std::printf("resident: %.0f MB before, %.0f MB with the empty grid, %.0f MB filled\n", before,
              tables, residentMegabytes());
  delete grid;
}

}  // namespace

#ifdef QUORVEL_HAVE_BENCHMARK

namespace {

// One cube cell per site: order its shuffled faces, then its volume.
void BM_CellVolume(benchmark::State& state) {
  VoronoiGrid grid(nullptr);
  Vertexx* sites = allocateRecords<Vertexx>(1);
  InterfaceWIN* faces = allocateRecords<InterfaceWIN>(6);
  DualMesh* points = allocateRecords<DualMesh>(24);
  const int quad[6][4][3] = {
      {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 1, 1}, {1, 0, 1}, {0, 1, 1}},
      {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {1, 1, 1}, {1, 1, 0}, {0, 1, 1}},
      {{0, 0, 0}, {0, 1, 1}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 1, 1}, {1, 1, 0}, {1, 0, 1}}};
  for (int f = 0; f < 6; ++f) {
    for (int c = 0; c < 4; ++c) {
      // Each face gets its own four points, so a cube corner exists as three separate records with
      // equal coordinates.
      DualMesh& p = points[4 * f + c];
      p.x = quad[f][c][0];
      p.y = quad[f][c][1];
      p.z = quad[f][c][2];
      faces[f].corners.append(&p);
    }
    faces[f].count = 4;
    sites[0].interfaces[f] = &faces[f];
  }
  sites[0].numnb = 6;
  double ctr[3];
  for (auto _ : state) {
    // Emptied so that no round starts with corners left by the one before.
    sites[0].cellCorners.clear();
    grid.orderFaceCornersByAngle(sites, 0);
    benchmark::DoNotOptimize(grid.computeVoroCellCtr(sites, 0, ctr));
  }
  quorvel::releaseRecords(sites);
  quorvel::releaseRecords(faces);
  quorvel::releaseRecords(points);
}
BENCHMARK(BM_CellVolume);

// Quickselect of the 51 nearest of 10,000 candidates, then their sort.
void BM_Select51(benchmark::State& state) {
  std::vector<NeighborCandidate> list(kSites), work(kSites);
  for (int k = 0; k < kSites; ++k) {
    list[k].index = k;
    list[k].distance = quorvel::random15() / 32767.0;
  }
  for (auto _ : state) {
    // Both routines reorder the array in place, so each round needs a fresh unsorted copy; the
    // time of copying is included in the result.
    work = list;
    // Position 50 counts from zero: the 51 smallest end up in 0 to 50, and the sort then touches
    // only those.
    VoronoiGrid::selectKthSmallest(work.data(), 50, kSites);
    VoronoiGrid::quicksortByKey(work.data(), 0, 50);
    benchmark::DoNotOptimize(work[50].distance);
  }
}
BENCHMARK(BM_Select51);

}  // namespace

int main(int argc, char** argv) {
  // Runs before the benchmarks so that their allocations cannot enter the resident figures.
  reportMemory();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

#else

int main() {
  reportMemory();
  return 0;
}

#endif
