// "Generate Grid" at the default settings: sites, time per generation (one
// pass of the volume iteration) and peak resident memory. Progress lines go
// to a discarded stream; the R files are written to a temporary directory.
//   spherical_grid_bench [NumberOfElementsInCube] [SurfaceAdjustment]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "grid/generation_support.h"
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
  return 0;
}
