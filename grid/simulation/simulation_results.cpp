// VoronoiGrid: loading the simulator's results for a saved grid, with the
// diagnostics that let a user check the grid and the data belong together.
#include "grid/simulation/simulation_results.h"

#include <QFile>
#include <cmath>

#include "grid/kernel/grid_records.h"
#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"

using quorvel::endl;
using quorvel::kConcTimeSteps;
using quorvel::logStream;

namespace {

// Factors that turn concentration times a site's volume field into the printed molecule numbers,
// the first for volume sites and the second for sites of surface 1.
constexpr double kMoleculesPerVolumeUnit = 7.5e10;
constexpr double kMoleculesPerAreaUnit = 1.4999999999999998e16;
constexpr double kNearestSearchStart = 100.0;
constexpr double kElementReportHeight = 0.95;

struct Nearest {
  int position = -1;  // -1: nothing within the start distance
  double distance = kNearestSearchStart;
};

// The first of the sites nearest to the origin.
Nearest nearestToOrigin(const Vertexx* sites, int n) {
  // The search starts at distance 100, so sites at or beyond it are not found and an empty array
  // gives position -1. The strict comparison keeps the first of equals: distances 0.5, 0.2, 0.2
  // give position 1.
  Nearest best;
  for (int k = 0; k < n; ++k) {
    const Vertexx& v = sites[k];
    const double d = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (d < best.distance) {
      best.distance = d;
      best.position = k;
    }
  }
  return best;
}

// The last line of a file's load. A file that cannot be opened leaves its
// table at 0, which must not pass for a simulation that computed nothing.
void reportLoad(const char* what, bool opened, const QString& path) {
  if (opened) {
    logStream() << what << " loaded." << endl;
  } else {
    logStream() << what << " not loaded: \"" << path.toStdString() << "\" cannot be opened."
                << endl;
  }
}

void printNearest(const Nearest& n) {
  logStream() << "minindex=" << n.position << " mindist=" << n.distance << endl;
  logStream() << " done, now loading simulation data." << endl;
}

void trackIndex(const Vertexx* v, int& maxIndex, int& minIndex) {
  if (v == nullptr) return;
  if (v->index > maxIndex) maxIndex = v->index;
  if (v->index < minIndex) minIndex = v->index;
}

}  // namespace

// Rows of surface 1, or 0 when the grid has no second surface.
static int surfaceOneSize(const VoronoiGrid& g) {
  // The tests run from the outer arrays inwards, so entry 1 is read after it is known to exist.
  // Callers rely on a positive result before they touch suvoVertex[1].
  if (g.NumberOfSurfaces < 2 || g.suvoVertex == nullptr || g.suvosizepart == nullptr) return 0;
  if (quorvel::recordCount(g.suvosizepart) < 2 || g.suvoVertex[1] == nullptr) return 0;
  return g.suvosizepart[1];
}

static void printSubdomainCensus(VoronoiGrid& g) {
  // The counts belong to the grid and this census runs twice in one load, so they restart at 0
  // instead of adding up.
  for (int& c : g.DomainCount) c = 0;
  int jumps = 0;
  int previous = 0;
  for (int k = 0; k < g.vorosize; ++k) {
    const int s = g.voroVertex[k].subdomain;
    // Counts changes of subdomain along the array, starting from 0: subdomains 0, 0, 1, 1, 0 give
    // 2 jumps, and 1, 1 gives 1. A subdomain outside the table can cause a jump but enters no
    // count.
    if (s != previous) {
      ++jumps;
      previous = s;
    }
    if (s >= 0 && s < quorvel::kDomainCounts) ++g.DomainCount[s];
  }
  for (int s = 0; s < quorvel::kDomainCounts; ++s) {
    logStream() << "DomainCount " << s << " =" << g.DomainCount[s] << endl;
  }
  logStream() << "Jumpcounts=" << jumps << endl;
}

// Loads the grid first, because the concentration rows are sized by its vorosize, then the volume
// data, then the surface data if there is a second surface. The reports at the end use what these
// steps left in the object.
void VoronoiGrid::loadSimulationData(const QString& simulationName, const QString& gridName) {
  QString name = gridName;      // loadvoro extends its argument
  if (!loadvoro(name)) return;  // the grid load has said why; its data would not fit
  runGuarded("loadSimulationData", [&] {
    logStream() << "vorosize=" << vorosize << endl;
    printSubdomainCensus(*this);
    printNearest(nearestToOrigin(voroVertex, vorosize));

    quorvel::releaseRows(conctimex);
    conctimex = quorvel::allocateConcentrationRows(vorosize);
    maxconc = 0;
    QFile file(simulationName);
    quorvel::ConcentrationRead read;
    const bool opened = file.open(QIODevice::ReadOnly);
    if (opened) {
      quorvel::BigEndianReader in(file);
      read = quorvel::readConcentrationSteps(in, conctimex, vorosize, &logStream());
    }
    maxconc = read.maximum;
    logStream() << "numberoftimesteps=" << read.stepsRead << endl;
    // With a second surface, loadSurfaceSimulationData sets this again, and the molecule reports
    // below then run over the surface file's columns.
    numberoftimesteps = read.columns;
    logStream() << "maximum timestep : " << read.lastTime << endl;
    logStream() << "maxconc=" << maxconc << endl;
    reportLoad("simulation data", opened, simulationName);

    printSubdomainCensus(*this);
    const int surfaceRows = surfaceOneSize(*this);
    if (surfaceRows > 0) {
      loadSurfaceSimulationData(simulationName);
    } else {
      logStream() << "The grid has no second surface: no surface simulation data loaded." << endl;
    }

    logStream() << "Volume data:" << endl;
    for (int j = 0; j < vorosize; ++j) {
      logStream() << j << " : ";
      for (int t = 0; t < 50; ++t) logStream() << conctimex[j][t] << ' ';
      logStream() << endl;
    }
    logStream() << "end volume data" << endl << endl;

    logStream() << "Printing tetragrid indices:" << endl;
    // These starting values are what gets printed when there are no sites to track: 0 for the
    // maximum and 100000 for the minimum.
    int maxIndex = 0;
    int minIndex = 100000;
    for (int k = 0; tetragrid != nullptr && k < tetrasize; ++k) {
      for (const Vertexx* v : tetragrid[k].sites) trackIndex(v, maxIndex, minIndex);
    }
    logStream() << "maxindex=" << maxIndex << endl;
    logStream() << "minindex=" << minIndex << endl;

    logStream() << "Printing surftrigrid indices:" << endl;
    maxIndex = 0;
    minIndex = 100000;
    // The loop tests this flag before it reads surftrisizepart[1], so a grid without surface
    // triangles reads neither array and prints the starting values.
    const bool haveTriangles = surfaceRows > 0 && surftrigrid != nullptr &&
                               surftrisizepart != nullptr &&
                               quorvel::recordCount(surftrisizepart) >= 2 &&
                               quorvel::recordCount(surftrigrid) >= 2 && surftrigrid[1] != nullptr;
    for (int k = 0; haveTriangles && k < surftrisizepart[1]; ++k) {
      for (const Vertexx* v : surftrigrid[1][k].corners) trackIndex(v, maxIndex, minIndex);
    }
    logStream() << "surf maxindex=" << maxIndex << endl;
    logStream() << "surf minindex=" << minIndex << endl;

    printMoleculeCounts(1, numberoftimesteps);

    int element = -1;
    for (int k = 0; k < surfaceRows; ++k) {
      // The first element in array order above this height is reported, not the highest one.
      if (suvoVertex[1][k].y > kElementReportHeight) {
        element = k;
        break;
      }
    }
    if (element < 0) {
      logStream() << "No surface element above y=0.95: no element report." << endl;
      return;
    }
    // The report addresses the element by its position, so this tells whether the index stored in
    // the site agrees with it.
    logStream() << (suvoVertex[1][element].index == element ? "o.k." : "Inequal") << endl;
    logStream() << "elementindex=" << element << endl;
    printSurfaceElementMolecules(element, numberoftimesteps);
  });
}

// Fills the rows of surface 1 from the companion file, then checks the links between surface and
// volume sites. Without a second surface the pointer is null and rows is 0, so the loops over
// sites do not run.
void VoronoiGrid::loadSurfaceSimulationData(const QString& simulationName) {
  const int rows = surfaceOneSize(*this);
  Vertexx* surface = rows > 0 ? suvoVertex[1] : nullptr;
  printNearest(nearestToOrigin(surface, rows));

  // Rows kept from before are reused only when they fit surface 1.
  const bool reuse = surfconcAllocated && conctimex_surf != nullptr &&
                     quorvel::recordCount(conctimex_surf) == rows;
  if (reuse) {
    // Reused rows are set to 0 throughout, because a shorter or unopened file would otherwise
    // leave values of the previous simulation in the later columns. A row that is missing is
    // allocated on its own.
    for (int k = 0; k < rows; ++k) {
      if (conctimex_surf[k] == nullptr)
        conctimex_surf[k] = quorvel::allocateRecords<double>(kConcTimeSteps);
      for (int t = 0; t < kConcTimeSteps; ++t) conctimex_surf[k][t] = 0;
    }
  } else {
    quorvel::releaseRows(conctimex_surf);
    conctimex_surf = quorvel::allocateConcentrationRows(rows);
  }
  maxconc_surf = 0;

  // The surface results sit beside the volume file under an extended name: "run1" leads to
  // "run1_surface".
  QFile file(simulationName + "_surface");
  quorvel::ConcentrationRead read;
  const bool opened = file.open(QIODevice::ReadOnly);
  if (opened) {
    quorvel::BigEndianReader in(file);
    read = quorvel::readConcentrationSteps(in, conctimex_surf, rows, nullptr);
  }
  maxconc_surf = read.maximum;
  numberoftimesteps = read.columns;
  logStream() << "maximum timestep : " << read.lastTime << endl;
  logStream() << "maxconc_surf=" << maxconc_surf << endl;
  reportLoad("simulation surface data", opened, file.fileName());
  logStream() << "SURFACE DATA:" << endl;
  logStream() << "Checking for surface-volume consistency." << endl;
  // Follows each surface site's link to its partner and back, and expects to return to the same
  // index. A null link at either step counts as inconsistent. The result is a log line; the loaded
  // data stay in place.
  for (int i = 0; i < rows; ++i) {
    const Vertexx* inner = surface[i].surfaceLink;
    const Vertexx* back = inner != nullptr ? inner->surfaceLink : nullptr;
    if (back == nullptr || back->index != surface[i].index) {
      logStream() << "Inconsistency @ si=" << i << endl;
    }
  }
  logStream() << "check over." << endl;
}

// Columns the tables hold for steps: no more than were allocated.
static int stepsInTable(int steps) {
  // Limits a requested step count to the table's columns: -3 becomes 0, and a count above
  // kConcTimeSteps becomes kConcTimeSteps.
  return steps < 0 ? 0 : (steps > kConcTimeSteps ? kConcTimeSteps : steps);
}

// Logs one line per step with the volume molecules of the given subdomain and those of the whole
// of surface 1, which is not split by subdomain. A table that is absent or too short contributes 0
// and the lines are still printed.
void VoronoiGrid::printMoleculeCounts(int subdomain, int steps) {
  const int n = stepsInTable(steps);
  const int rows = surfaceOneSize(*this);
  // Sites the arrays really hold: an import may have changed vorosize alone.
  const bool volumeRows = conctimex != nullptr && quorvel::recordCount(conctimex) >= vorosize &&
                          quorvel::recordCount(voroVertex) >= vorosize;
  const bool surfaceRowsPresent =
      conctimex_surf != nullptr && quorvel::recordCount(conctimex_surf) >= rows;
  for (int t = 0; t < n; ++t) {
    double volumeCount = 0;
    for (int k = 0; volumeRows && k < vorosize; ++k) {
      if (voroVertex[k].subdomain != subdomain || conctimex[k] == nullptr) continue;
      // A concentration of 2 in a site of volume 0.001 adds 2 * 0.001 * 7.5e10 = 1.5e8.
      volumeCount += conctimex[k][t] * voroVertex[k].volume * kMoleculesPerVolumeUnit;
    }
    double surfaceCount = 0;
    for (int k = 0; surfaceRowsPresent && k < rows; ++k) {
      if (conctimex_surf[k] == nullptr) continue;
      surfaceCount += conctimex_surf[k][t] * suvoVertex[1][k].volume * kMoleculesPerAreaUnit;
    }
    logStream() << "Number of Molecules at t= " << t << " is " << volumeCount
                << "  and # of molecules in surface =" << surfaceCount << endl;
  }
}

void VoronoiGrid::printSurfaceElementMolecules(int element, int steps) {
  const int rows = surfaceOneSize(*this);
  if (element < 0 || element >= rows) {
    logStream() << "Surface element " << element << " is not on surface 1." << endl;
    return;
  }
  const Vertexx& v = suvoVertex[1][element];
  logStream() << "surface element coordinates = " << v.x << ' ' << v.y << ' ' << v.z << endl;
  // Checked once ahead of the loop, from the table down to the row. If the row is missing, the
  // steps are still listed, with 0 molecules.
  const bool haveRow = conctimex_surf != nullptr &&
                       quorvel::recordCount(conctimex_surf) > element &&
                       conctimex_surf[element] != nullptr;
  const int n = stepsInTable(steps);
  for (int t = 0; t < n; ++t) {
    const double c = haveRow ? conctimex_surf[element][t] : 0.0;
    // The volume figure is a fixed 0, since a single surface element has no volume part; the line
    // keeps the wording of printMoleculeCounts.
    logStream() << "Number of Molecules at t= " << t << " is " << 0
                << "  and # of molecules in surface =" << c * v.volume * kMoleculesPerAreaUnit
                << endl;
  }
}
