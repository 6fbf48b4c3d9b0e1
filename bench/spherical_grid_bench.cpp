// "Generate Grid" at the default settings: sites, time per generation (one
// pass of the volume iteration) and peak resident memory. Progress lines go
// to a discarded stream; the R files are written to a temporary directory.
//   spherical_grid_bench [NumberOfElementsInCube] [SurfaceAdjustment]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/voronoi_cell_construction.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"

int main(int argc, char** argv) {
  char dir[] = "/tmp/spherical_grid_benchXXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
  quorvel::setGridSeedClock([] { return 1u; });
  quorvel::seedRandom15(1);
  VoronoiGrid grid(nullptr);
  if (argc > 1) grid.NumberOfElementsInCube = std::atoi(argv[1]);
  if (argc > 2) grid.SurfaceAdjustment = std::atof(argv[2]);
  std::ostringstream sink;
  double seconds = 0;
  {
    quorvel::ScopedLogCapture capture(sink);
    const auto t0 = std::chrono::steady_clock::now();
    grid.generateSphericalGrid();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const std::string log = sink.str();
  const bool big = log.find("isacounter BIG.") != std::string::npos;
  int withCells = 0;
  for (int i = 0; i < grid.vorosize; ++i) withCells += grid.voroVertex[i].surf2Vertex ? 0 : 1;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("NumberOfElementsInCube %d, SurfaceAdjustment %g\n", grid.NumberOfElementsInCube,
              grid.SurfaceAdjustment);
  std::printf("sites %d (with cells %d), surface vertices %d + %d\n", grid.vorosize, withCells,
              grid.suvosizepart ? grid.suvosizepart[0] : 0,
              grid.NumberOfSurfaces > 1 && grid.suvosizepart ? grid.suvosizepart[1] : 0);
  std::printf("dual points %d, faces %d, isacounter BIG: %s\n", grid.dualsize, grid.interfacesize,
              big ? "yes" : "no");
  std::printf("generation (one volume pass) %.2f s, peak resident %.1f MB\n", seconds,
              usage.ru_maxrss / 1024.0);

  // The candidate search alone, on the final sites: the bucket search
  // against a scan of all sites of the subdomain per site.
  auto timeSearch = [&](bool scan) {
    const auto t0 = std::chrono::steady_clock::now();
    quorvel::SiteBuckets buckets(grid.voroVertex, grid.vorosize);
    std::vector<NeighborCandidate> list;
    long long checksum = 0;
    for (int i = 0; i < grid.vorosize; ++i) {
      const Vertexx& v = grid.voroVertex[i];
      if (v.surf2Vertex) continue;
      const double p[3] = {v.x, v.y, v.z};
      list.clear();
      if (scan) {
        for (int k = 0; k < grid.vorosize; ++k) {
          const Vertexx& w = grid.voroVertex[k];
          if (w.subdomain != v.subdomain) continue;
          NeighborCandidate c;
          c.index = k;
          c.distance = std::sqrt((w.x - p[0]) * (w.x - p[0]) + (w.y - p[1]) * (w.y - p[1]) +
                                 (w.z - p[2]) * (w.z - p[2]));
          list.push_back(c);
        }
      } else {
        buckets.gather(p, v.subdomain, 50, list);
      }
      const int n = static_cast<int>(list.size());
      if (n > 50) {
        VoronoiGrid::selectKthSmallest(list.data(), 50, n);
        VoronoiGrid::quicksortByKey(list.data(), 0, 50);
        for (int k = 0; k <= 50; ++k) checksum += list[k].index;
      }
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return std::make_pair(s, checksum);
  };
  const auto scanned = timeSearch(true);
  const auto bucketed = timeSearch(false);
  std::printf("candidate search per pass: scan of the subdomain %.3f s, buckets %.3f s, %s\n",
              scanned.first, bucketed.first,
              scanned.second == bucketed.second ? "same candidates" : "DIFFERENT candidates");
  return 0;
}
