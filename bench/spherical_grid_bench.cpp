// "Generate Grid": sites, wall time of a generation (one pass of the volume
// iteration), the time of each step and peak resident memory. The steps are
// told apart by the generation's own progress lines, each stamped as it
// arrives, so the same program measures any version of the generation. The R
// files are written to a temporary directory.
//   spherical_grid_bench [NumberOfElementsInCube] [SurfaceAdjustment]
// bench/spherical_grid_compare.sh runs two builds of it side by side.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/voronoi_cell_construction.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps every line written to it with the time its end arrived.
class StampedLines : public std::streambuf {
 public:
  std::vector<std::pair<double, std::string>> lines;
  Clock::time_point start = Clock::now();

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    if (c == '\n') {
      lines.emplace_back(std::chrono::duration<double>(Clock::now() - start).count(), current_);
      current_.clear();
    } else {
      current_.push_back(static_cast<char>(c));
    }
    return c;
  }

 private:
  std::string current_;
};

}  // namespace

int main(int argc, char** argv) {
  char dir[] = "/tmp/spherical_grid_benchXXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
  quorvel::setGridSeedClock([] { return 1u; });
  quorvel::seedRandom15(1);
  VoronoiGrid grid(nullptr);
  if (argc > 1) grid.NumberOfElementsInCube = std::atoi(argv[1]);
  if (argc > 2) grid.SurfaceAdjustment = std::atof(argv[2]);
  StampedLines stamped;
  std::ostream sink(&stamped);
  double seconds = 0;
  {
    quorvel::ScopedLogCapture capture(sink);
    stamped.start = Clock::now();
    grid.generateSphericalGrid();
    seconds = std::chrono::duration<double>(Clock::now() - stamped.start).count();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);

  // Each step ends at the first line that starts with its mark, looked for
  // after the previous step's end.
  const std::pair<const char*, const char*> steps[] = {
      {"lattice and surfaces", "after initial calling."},
      {"surface refit", "0vorosize="},
      {"surface-layer sites", "3vorosize="},
      {"cells (candidates, build, store)", "Finished dualmesh computation!"},
      {"Lloyd step", "centroids have moved on average: "},
  };
  bool big = false;
  for (const auto& line : stamped.lines) big = big || line.second == "isacounter BIG.";
  int withCells = 0;
  for (int i = 0; i < grid.vorosize; ++i) withCells += grid.voroVertex[i].surf2Vertex ? 0 : 1;
  std::printf("NumberOfElementsInCube %d, SurfaceAdjustment %g, %d cores\n",
              grid.NumberOfElementsInCube, grid.SurfaceAdjustment,
              static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
  std::printf("sites %d (with cells %d), surface vertices %d + %d\n", grid.vorosize, withCells,
              grid.suvosizepart ? grid.suvosizepart[0] : 0,
              grid.NumberOfSurfaces > 1 && grid.suvosizepart ? grid.suvosizepart[1] : 0);
  std::printf("dual points %d, faces %d, isacounter BIG: %s\n", grid.dualsize, grid.interfacesize,
              big ? "yes" : "no");
  // A fingerprint of the records, to tell two builds produce the same grid.
  std::uint64_t hash = 1469598103934665603ULL;
  auto mix = [&](const void* data, std::size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k < n; ++k) hash = (hash ^ b[k]) * 1099511628211ULL;
  };
  for (int i = 0; i < grid.vorosize; ++i) {
    const Vertexx& v = grid.voroVertex[i];
    const double values[4] = {v.x, v.y, v.z, v.volume};
    mix(values, sizeof values);
    mix(&v.numnb, sizeof v.numnb);
    for (int k = 0; k < v.numnb && k < 50; ++k) {
      const long long nb = v.nb[k] - grid.voroVertex;
      const long long face = v.interfaces[k] ? v.interfaces[k]->index : -1;
      mix(&nb, sizeof nb);
      mix(&face, sizeof face);
    }
  }
  for (int d = 0; d < grid.dualsize; ++d) {
    const double values[3] = {grid.dualmesh[d].x, grid.dualmesh[d].y, grid.dualmesh[d].z};
    mix(values, sizeof values);
  }
  for (int f = 0; f < grid.interfacesize; ++f) {
    const InterfaceWIN& face = grid.interfaceArray[f];
    mix(&face.area, sizeof face.area);
    mix(&face.count, sizeof face.count);
    for (int c = 0; c < face.count; ++c) {
      const long long corner = face.corners[c] - grid.dualmesh;
      mix(&corner, sizeof corner);
    }
  }
  for (int s = 0; s < grid.NumberOfSurfaces; ++s) {
    for (int k = 0; k < grid.suvosizepart[s]; ++k) {
      const Vertexx& v = grid.suvoVertex[s][k];
      const double values[4] = {v.x, v.y, v.z, v.volume};
      mix(values, sizeof values);
    }
  }
  for (const auto& line : stamped.lines) mix(line.second.data(), line.second.size());
  std::printf("records and output lines: fingerprint %016llx\n",
              static_cast<unsigned long long>(hash));
  std::size_t at = 0;
  double from = 0;
  for (const auto& step : steps) {
    const std::string mark = step.second;
    while (at < stamped.lines.size() &&
           stamped.lines[at].second.compare(0, mark.size(), mark) != 0) {
      ++at;
    }
    if (at == stamped.lines.size()) break;
    std::printf("step %-34s %8.3f s\n", step.first, stamped.lines[at].first - from);
    from = stamped.lines[at].first;
    ++at;
  }
  std::printf("step %-34s %8.3f s\n", "volumes and the rest", seconds - from);
  std::printf("generation (one volume pass) %.3f s, peak resident %.1f MB\n", seconds,
              usage.ru_maxrss / 1024.0);

  // The cell builder alone, on one core, in the processor time of this
  // thread (less disturbed by a busy machine than wall time): every cell of
  // the final sites from its 49 nearest candidates of the same subdomain.
  const quorvel::SiteBuckets buckets(grid.voroVertex, grid.vorosize);
  std::vector<NeighborCandidate> list;
  std::vector<quorvel::CellCandidate> used;
  std::vector<std::vector<quorvel::CellCandidate>> inputs;
  std::vector<int> sites;
  for (int i = 0; i < grid.vorosize; ++i) {
    const Vertexx& v = grid.voroVertex[i];
    if (v.surf2Vertex) continue;
    const double p[3] = {v.x, v.y, v.z};
    list.clear();
    buckets.gather(p, v.subdomain, 50, list);
    const int n = static_cast<int>(list.size());
    if (n <= 50) continue;
    VoronoiGrid::selectKthSmallest(list.data(), 50, n);
    VoronoiGrid::quicksortByKey(list.data(), 0, 50);
    used.clear();
    for (int k = 0; k <= 50 && used.size() < 49; ++k) {
      if (list[k].index != i)
        used.push_back(quorvel::cellCandidateOf(grid.voroVertex, list[k].index));
    }
    inputs.push_back(used);
    sites.push_back(i);
  }
  quorvel::VoronoiCellBuilder builder;
  quorvel::BuiltCell cell;
  long long corners = 0;
  timespec t0{}, t1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  for (std::size_t s = 0; s < sites.size(); ++s) {
    const Vertexx& v = grid.voroVertex[sites[s]];
    const double p[3] = {v.x, v.y, v.z};
    builder.build(p, inputs[s].data(), static_cast<int>(inputs[s].size()), cell);
    corners += static_cast<long long>(cell.corners.size());
  }
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  const double cpu = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) * 1e-9;
  std::printf("cell builder alone: %zu cells, %lld corners, %.1f us per cell (one core)\n",
              sites.size(), corners, sites.empty() ? 0.0 : 1e6 * cpu / sites.size());
  return 0;
}
