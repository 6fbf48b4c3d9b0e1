// "Generate Grid" at the default settings, then "Compute TetraGrid", "&Save
// Grid" and "&Load Grid" on it: the time of each step, the sizes written and
// peak resident memory. The load runs the redundancy check over every surface
// triangle (each saved three times). Files go to a temporary directory.
//   grid_file_bench [NumberOfElementsInCube] [SurfaceAdjustment]
#include <sys/resource.h>
#include <unistd.h>

#include <QFileInfo>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "grid/kernel/generation_support.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"

namespace {

double timed(const std::function<void()>& body) {
  const auto t0 = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  char dir[] = "/tmp/grid_file_benchXXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) return 1;
  quorvel::setGridSeedClock([] { return 1u; });
  quorvel::seedRandom15(1);
  VoronoiGrid grid(nullptr);
  if (argc > 1) grid.NumberOfElementsInCube = std::atoi(argv[1]);
  if (argc > 2) grid.SurfaceAdjustment = std::atof(argv[2]);
  VoronoiGrid loaded(nullptr);
  std::ostringstream sink;
  double generate = 0, tetra = 0, save = 0, load = 0;
  bool ok = true;
  {
    quorvel::ScopedLogCapture capture(sink);
    generate = timed([&] { grid.generateSphericalGrid(); });
    tetra = timed([&] { grid.computeDualTetraGrid(); });
    QString name = "bench.grid";
    save = timed([&] { ok = grid.savevoro(name) && ok; });
    name = "bench.grid";
    load = timed([&] { ok = loaded.loadvoro(name) && ok; });
    loaded.computeDualTetraGrid();
  }
  int triangles = 0;
  for (int s = 0; s < grid.NumberOfSurfaces; ++s) triangles += grid.surftrisizepart[s];
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("NumberOfElementsInCube %d, SurfaceAdjustment %g\n", grid.NumberOfElementsInCube,
              grid.SurfaceAdjustment);
  std::printf("sites %d, dual points %d, faces %d, tetrahedra %d, surface triangles %d\n",
              grid.vorosize, grid.dualsize, grid.interfacesize, grid.tetrasize, triangles);
  std::printf("grid file %lld bytes, tetra file %lld bytes, save and load %s\n",
              static_cast<long long>(QFileInfo("bench.grid").size()),
              static_cast<long long>(QFileInfo("bench.grid.tetra").size()), ok ? "ok" : "FAILED");
  // The file holds the moved sites, not the positions their cells were built
  // from; computed again after the load, the tetrahedra come from the faces.
  std::printf("tetrahedra computed again after the load: %d\n", loaded.tetrasize);
  std::printf("generation %.2f s, tetra grid %.3f s, save %.3f s, load %.3f s\n", generate, tetra,
              save, load);
  std::printf("peak resident %.1f MB\n", usage.ru_maxrss / 1024.0);
  return ok ? 0 : 1;
}
