// The spherical volume grid: the whole generation with its surfaces and
// subdomains, the jittered initial lattice, and the volume report.
//
// A generation builds into fresh arrays. When a count or an allocation
// cannot be met it ends with one line and puts the previous grid back.
#include <climits>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "grid/grid_arrays.h"
#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/spherical/spherical_generation.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/point_distance.h"
#include "platform/random15.h"

using quorvel::allocateRecords;
using quorvel::endl;
using quorvel::GridLimitError;
using quorvel::logStream;
using quorvel::recordCount;
using quorvel::releaseRecords;
using quorvel::releaseRows;

namespace {

// Everything a spherical generation replaces.
struct SphericalState {
  // Holds the arrays themselves, not copies, so while a state exists outside the grid it is the
  // sole holder of them. They must end either in putState or in arrays.release().
  quorvel::GridArrays arrays;
  int vorosize = 0, dualsize = 0, interfacesize = 0, suvosize = 0, siteCounter = 0;
  int NumberOfSurfaces = 1, currentSurface = 1, surfdualcounter = 0, surfinterfacecounter = 0;
  double InitialGridSpacing = 0, latticeSpacing = 0, meanSiteSpacing = 0;
};

// Works for any field whose default value means empty: an int count of 7 is returned as 7 and left
// at 0.
template <class T>
T takeField(T& field) {
  T value = field;
  field = T();
  return value;
}

// Moves the state out of the grid, leaving null arrays and zero counts (the
// settings stay).
SphericalState takeState(VoronoiGrid& g) {
  // The array swap hands the fresh, empty GridArrays to the grid. Counts are zeroed in the same
  // step because a nonzero vorosize beside a null voroVertex would send later loops through a null
  // pointer.
  SphericalState s;
  s.arrays.swapWith(g);
  s.vorosize = takeField(g.vorosize);
  s.dualsize = takeField(g.dualsize);
  s.interfacesize = takeField(g.interfacesize);
  s.suvosize = takeField(g.suvosize);
  s.siteCounter = takeField(g.siteCounter);
  s.NumberOfSurfaces = g.NumberOfSurfaces;
  s.currentSurface = g.currentSurface;
  s.surfdualcounter = takeField(g.surfdualcounter);
  s.surfinterfacecounter = takeField(g.surfinterfacecounter);
  s.InitialGridSpacing = g.InitialGridSpacing;
  s.latticeSpacing = g.latticeSpacing;
  s.meanSiteSpacing = g.meanSiteSpacing;
  return s;
}

// Puts s back into a grid whose state was taken out.
void putState(VoronoiGrid& g, SphericalState& s) {
  // This is a swap, so whatever the grid holds at this moment ends up in s. The grid must be
  // emptied by takeState first, or its arrays would be left in s with nobody releasing them.
  s.arrays.swapWith(g);
  g.vorosize = s.vorosize;
  g.dualsize = s.dualsize;
  g.interfacesize = s.interfacesize;
  g.suvosize = s.suvosize;
  g.siteCounter = s.siteCounter;
  g.NumberOfSurfaces = s.NumberOfSurfaces;
  g.currentSurface = s.currentSurface;
  g.surfdualcounter = s.surfdualcounter;
  g.surfinterfacecounter = s.surfinterfacecounter;
  g.InitialGridSpacing = s.InitialGridSpacing;
  g.latticeSpacing = s.latticeSpacing;
  g.meanSiteSpacing = s.meanSiteSpacing;
}

// The steps of the generation after the log lines of its first step.
void buildSphericalGrid(VoronoiGrid& g) {
  std::ostream& out = logStream();
  const int N = g.NumberOfElementsInCube;
  quorvel::sphere::generateInitialSphericalGrid(g);

  // Surfaces are numbered from the inside out: with two, surface 0 has innerRadius and surface 1
  // has radius 1. The subdomain loop further down depends on this order.
  g.NumberOfSurfaces = g.twoSurfaces ? 2 : 1;
  const int ns = g.NumberOfSurfaces;
  g.surfRadius = allocateRecords<double>(ns);
  g.surfCenter = allocateRecords<double>(3 * ns);
  if (ns == 2) {
    g.surfRadius[0] = g.innerRadius;
    g.surfRadius[1] = 1.0;
  } else {
    g.surfRadius[0] = 1.0;
  }
  out << "NumberOfSurfaces=" << ns << endl;

  quorvel::sphere::ensureSurfaceTables(g);
  out << "NNumberOfElementsInCube=" << N << endl;
  // takeState left this count at zero, so it has to be set again before the surfaces are
  // generated.
  g.suvosize = 5000;

  for (int s = 0; s < ns; ++s) {
    const double centre[3] = {g.surfCenter[3 * s], g.surfCenter[3 * s + 1],
                              g.surfCenter[3 * s + 2]};
    quorvel::sphere::generateSurface(g, s, g.surfRadius[s], centre);
  }
  for (int s = 0; s < ns; ++s) quorvel::sphere::surfinnerVoro(g, s, 5);
  out << "after surfinnervoro\n" << std::flush;
  out << "after initial calling.\n" << std::flush;

  // The partner sites come on top of the lattice sites in every pass.
  long long partners = 0;
  // Two extra sites are reserved per surface vertex: surfaces of 3000 and 5000 vertices add 16000.
  // The sum needs suvosizepart, so it can only be formed once the surfaces exist.
  for (int s = 0; s < ns; ++s) partners += 2LL * g.suvosizepart[s];
  quorvel::sphere::ensureSiteCapacity(g, g.vorosize + partners);

  g.DomainSize = allocateRecords<int>(ns);
  // Runs from the outermost surface inwards so that the innermost enclosing one wins. With radii
  // 0.4 and 1, a site at distance 0.3 from a shared centre first gets 1 and then 0, while one at
  // 0.7 keeps 1. A site inside neither keeps the -1 from the lattice step.
  for (int s = ns - 1; s >= 0; --s) {
    const double* c = g.surfCenter + 3 * s;
    for (int i = 0; i < g.vorosize; ++i) {
      Vertexx& v = g.voroVertex[i];
      const double dx = v.x - c[0], dy = v.y - c[1], dz = v.z - c[2];
      if (std::sqrt(dx * dx + dy * dy + dz * dz) < g.surfRadius[s]) {
        v.subdomain = static_cast<std::int16_t>(s);
      }
    }
  }
  for (int i = 0; i < g.vorosize; ++i) {
    const int d = g.voroVertex[i].subdomain;
    if (d >= 0 && d < ns) ++g.DomainSize[d];
  }
  out << "NumberOfSurfaces ... =" << ns << endl;
  for (int k = 0; k < ns; ++k) out << "DomainSize[" << k << "]=" << g.DomainSize[k] << endl;

  // Needs the enlarged site arrays and the subdomain numbers, so it comes after both.
  quorvel::sphere::iterateVolumeGrid(g, 1);

  int withCells = 0;
  for (int i = 0; i < g.vorosize; ++i) {
    if (!g.voroVertex[i].surf2Vertex) ++withCells;
  }
  out << "Numberofelements in grid (excluding surf2Vertex) : " << withCells << endl;
}

}  // namespace

// Assigning a whole default record clears flags and values left from earlier use of the slot.
// There is no bounds check: the caller must make sure that at is below the array's capacity.
Vertexx& quorvel::sphere::freshSite(Vertexx* sites, int at, double x, double y, double z) {
  Vertexx& v = sites[at];
  v = Vertexx();
  v.index = at;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

// Neither output pointer changes until its allocation has succeeded, and sites is set last. If the
// second allocation throws, the first array is released and the caller still has its old pointers.
void quorvel::sphere::allocateSitePair(std::int64_t n, Vertexx*& sites, Vertexx*& copies) {
  Vertexx* a = allocateRecords<Vertexx>(n);
  try {
    copies = allocateRecords<Vertexx>(n);
  } catch (...) {
    releaseRecords(a);
    throw;
  }
  sites = a;
}

// Both arrays are checked, since they must be able to hold the same sites. The new pair is
// allocated before the old one is released, so a throw leaves the grid as it was. Growth moves the
// records: pointers and references into voroVertex are invalid afterwards, and the contents of
// oldvoroVertex are not carried over.
void quorvel::sphere::ensureSiteCapacity(VoronoiGrid& g, long long sites) {
  if (sites > INT_MAX) throw GridLimitError("The grid would have more sites than it can count.");
  if (recordCount(g.voroVertex) >= sites && recordCount(g.oldvoroVertex) >= sites) return;
  Vertexx* grown = nullptr;
  Vertexx* grownOld = nullptr;
  allocateSitePair(sites, grown, grownOld);
  // Called before any cell exists: the records hold no links to copy.
  for (int i = 0; i < g.vorosize; ++i) grown[i] = g.voroVertex[i];
  releaseRecords(g.voroVertex);
  releaseRecords(g.oldvoroVertex);
  g.voroVertex = grown;
  g.oldvoroVertex = grownOld;
}

void quorvel::sphere::generateInitialSphericalGrid(VoronoiGrid& g) {
  std::ostream& out = logStream();
  const int N = g.NumberOfElementsInCube;
  out << "Setting initial cubic grid vertices: " << N << endl;
  out << "sizeof(Vertexx)=" << sizeof(Vertexx) << endl;
  // Computed in long long so the product cannot overflow before it is compared with INT_MAX. With
  // one surface the factor is 102, so N = 1000 gives room for 102000 sites and the largest
  // accepted N is 21053761.
  const long long capacity = (2LL * g.NumberOfSurfaces + 100) * static_cast<long long>(N);
  if (N < 1 || capacity > INT_MAX) {
    throw GridLimitError("NumberOfElementsInCube must lie between 1 and " +
                         std::to_string(INT_MAX / (2LL * g.NumberOfSurfaces + 100)) + ".");
  }
  // For the spacing set by generateSphericalGrid, N = 1000 gives 1.2 / 10 = 0.12 and a = 0.084.
  // The unit sphere then takes about 4.19 / 0.084^3, or roughly 7000 sites: about seven per unit
  // of N, well below the capacity.
  const double a = 0.7 * g.InitialGridSpacing;
  // The negated test also catches NaN. A zero or negative step would keep the lattice loops below
  // from ever ending.
  if (!(a > 0) || !std::isfinite(a)) {
    throw GridLimitError("The initial grid spacing must be a positive number.");
  }
  releaseRecords(g.voroVertex);
  releaseRecords(g.oldvoroVertex);
  // Zeroed before allocating, so that a throw does not leave a count describing released records.
  g.vorosize = 0;
  g.voroVertex = allocateRecords<Vertexx>(capacity);
  out << "allocation of " << capacity << " voroVertex elements successful!\n" << std::flush;
  g.oldvoroVertex = allocateRecords<Vertexx>(capacity);
  out << "2allocation successful!\n" << std::flush;

  g.latticeSpacing = a;
  g.siteCounter = 0;
  out << "NumberOfRefinementSteps=" << g.NumberOfRefinementSteps << endl;
  // The lattice starts slightly outside the unit sphere because jitter can carry an outer point
  // inside. Loop order fixes the site indices.
  for (double z0 = 1.05; z0 > -1.05; z0 -= a) {
    out << "spacing = " << a << endl;
    for (double y0 = -1.05; y0 < 1.05; y0 += a) {
      for (double x0 = -1.05; x0 <= 1.05; x0 += a) {
        // Maps a draw of 0 to -0.2a and 32767 to +0.2a, so neighbouring points, a apart, cannot
        // meet. The three draws are made even for points rejected below, and as separate
        // statements they keep a fixed order, which makes the lattice repeatable for a given
        // random sequence.
        const double dx = 0.2 * a * (2.0 * quorvel::random15() / 32767.0 - 1.0);
        const double dy = 0.2 * a * (2.0 * quorvel::random15() / 32767.0 - 1.0);
        const double dz = 0.2 * a * (2.0 * quorvel::random15() / 32767.0 - 1.0);
        Vertexx probe;
        probe.x = x0 + dx;
        probe.y = y0 + dy;
        probe.z = z0 + dz;
        const double r = quorvel::norm3(probe.x, probe.y, probe.z);
        // Drops the exact centre, points on or beyond the unit sphere, and NaN.
        if (!(r > 0 && r < 1)) continue;
        if (g.siteCounter >= capacity) {
          throw GridLimitError("The initial lattice has more sites than the site arrays hold.");
        }
        Vertexx& v = freshSite(g.voroVertex, g.siteCounter, probe.x, probe.y, probe.z);
        v.surfaceVertex = false;
        v.surf2Vertex = false;
        // No subdomain yet; buildSphericalGrid assigns it once the surface radii are known.
        v.subdomain = -1;
        v.refinementLevel = 3;
        ++g.siteCounter;
      }
    }
  }
  const int count = g.siteCounter;
  // Edge of a cell when a cube of side 2 is shared equally among the sites: 8000 sites give 0.1.
  g.meanSiteSpacing = 2.0 / std::pow(static_cast<double>(count), 1.0 / 3.0);
  g.vorosize = count;
  out << "Structured initial spherical mesh generation number of vertices=" << count << endl;
}

void VoronoiGrid::generateInitialSphericalGrid() {
  // Run alone, this step replaces the site arrays in place and keeps no earlier state to return
  // to.
  quorvel::runGridStep("generateInitialSphericalGrid",
                       [&] { quorvel::sphere::generateInitialSphericalGrid(*this); });
}

void VoronoiGrid::generateSphericalGrid() {
  std::ostream& out = logStream();
  // Taken aside first, so that a failed generation puts back the old
  // spacing as well.
  SphericalState previous = takeState(*this);
  out << "generate inital grid ...\n" << std::flush;
  out << "NumberOfElementsInCube=" << NumberOfElementsInCube << endl;
  // An element count of zero or less gives infinity or NaN here; the range check in the lattice
  // step rejects it before the spacing is used.
  InitialGridSpacing =
      1.2 / std::pow(static_cast<double>(NumberOfElementsInCube), 0.3333333333333333);
  out << "InitialGridSpacing=" << InitialGridSpacing << endl;

  std::string failure;
  try {
    buildSphericalGrid(*this);
  } catch (const GridLimitError& e) {
    failure = e.what();
  } catch (const std::bad_alloc&) {
    failure = "Not enough memory for the grid.";
  } catch (const std::length_error&) {
    failure = "Not enough memory for the grid.";
  }
  if (!failure.empty()) {
    // The half-built arrays are taken out and released first, which leaves the grid empty as
    // putState requires.
    SphericalState partial = takeState(*this);
    partial.arrays.release();
    putState(*this, previous);
    out << failure << " The grid was not generated; the previous grid is kept." << endl;
    return;
  }
  // Old and new arrays exist together until this point, so a generation needs memory for both. The
  // failure path returns earlier and therefore keeps the derived data below, which still matches
  // the restored sites.
  previous.arrays.release();
  // What was built on the previous sites goes with them.
  releaseRecords(tetragrid);
  tetrasize = 0;
  releaseRows(surftrigrid);
  releaseRecords(surftrisizepart);
  releaseRows(surfaceSites);
  tetragridPresent = false;

  enableHostAction(quorvel::GridAction::SaveGrid);
  enableHostAction(quorvel::GridAction::ComputeTetraGrid);
  markGridPresent();
  out << "final done!\n" << std::flush;
  computeVolume();
}

// Only adds up volumes already stored in the records, so it is meaningful after the volume
// iteration. Without sites it reports zeros.
void VoronoiGrid::computeVolume() {
  std::ostream& out = logStream();
  out << "Computing Volume ...\n" << std::flush;
  const int ns = NumberOfSurfaces > 0 ? NumberOfSurfaces : 0;
  std::vector<double> sums(static_cast<std::size_t>(ns), 0.0);
  double total = 0;
  for (int i = 0; voroVertex != nullptr && i < vorosize; ++i) {
    const Vertexx& v = voroVertex[i];
    // Sites outside the outermost surface have no cell.
    if (v.surf2Vertex) continue;
    total += v.volume;
    // A site without a valid subdomain counts in the total alone, so the ratios may add up to less
    // than 1. Subdomain volumes of 1 and 3 with no such site give 0.25 and 0.75.
    if (v.subdomain >= 0 && v.subdomain < ns) sums[v.subdomain] += v.volume;
  }
  out << "=================================\n" << std::flush;
  out << "TotalVolume=" << total << endl;
  for (int k = 0; k < ns; ++k) {
    out << "Subdomain #" << k << " :volume=" << sums[k] << endl;
    out << "ratio curr. domain / totalvolume =" << (total != 0 ? sums[k] / total : 0.0) << endl;
  }
  out << "=================================\n" << std::flush;
}
