// Explicit diffusion from a point source, on the Voronoi cells of the grid
// and on a cubic lattice inside the unit ball, with the radial profiles of
// their snapshots written as R vector files. Experimental operations that no
// command starts.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "grid/files/r_vector_file.h"
#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/simulation/reaction_diffusion.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/point_distance.h"

using quorvel::endl;
using quorvel::logStream;

namespace {

// The Voronoi test's source cell and the cubic test's.
constexpr int kVoronoiSource = 566;
constexpr int kCubicSource = 250;
constexpr int kVoronoiSteps = 5000;
// The run takes a snapshot every 1000 steps, so 22000 steps fill columns 0 to 21, which covers
// column 20, the highest one writeProfileFiles reads.
constexpr int kCubicSteps = 22000;
constexpr int kCubicSites = 80000;
constexpr double kRate = 0.01;
// Serves both as the smallest face area that counts and as the smallest flux term that is added.
constexpr double kNegligible = 1e-15;

// Prints every value followed by one blank and keeps it in snapshot column k.
void printSnapshot(VoronoiGrid& g, const std::vector<double>& c, int k) {
  std::ostream& out = logStream();
  // A snapshot beyond the history's columns, or a cell beyond its rows, is still printed but not
  // stored.
  const bool keep = k >= 0 && k < quorvel::kConcHistoryColumns;
  for (std::size_t i = 0; i < c.size(); ++i) {
    out << c[i] << " ";
    if (keep && static_cast<std::int64_t>(i) < g.conchistory.rows()) g.conchistory[i][k] = c[i];
  }
  out << "\n";
}

void printMass(double mass) {
  std::ostream& out = logStream();
  out << "total mass=" << mass << "\n";
  out << endl;
}

// The neighbour behind slot j of cell i when it lies among cells 0..n-1 and
// the slot has a face; else -1.
int neighbourOf(const Vertexx* cells, int n, int i, int j) {
  // Callers dereference nb[j] and interfaces[j] only after this returned a value of 0 or more,
  // which guarantees both are non-null. The result is the neighbour's own index field and is used
  // to address the concentration vector, so index must equal the position in cells.
  const Vertexx* w = cells[i].nb[j];
  if (w == nullptr || cells[i].interfaces[j] == nullptr) return -1;
  if (w < cells || w >= cells + n) return -1;
  const int k = w->index;
  return k >= 0 && k < n ? k : -1;
}

void refuseProfiles(int n) {
  logStream() << "The radial profiles need the source site and at most " << n
              << " sites with snapshots." << endl;
}

// Writes the five distance and concentration file pairs of the snapshots for
// the given sites (positions below n) around site initindex.
void writeProfileFiles(VoronoiGrid& g, const Vertexx* sites, int n, const std::vector<int>& rows,
                       int initindex);

// Drops everything that points into the volume sites before they are
// replaced: tetrahedra, surface links and the per-surface site lists.
void detachVolumeSites(VoronoiGrid& g) {
  // Must run while voroVertex still holds the old array, because its address range decides which
  // surface links are cut. Links that point elsewhere are kept.
  g.resetTetraGrid();
  const Vertexx* lo = g.voroVertex;
  const Vertexx* hi = g.voroVertex + quorvel::recordCount(g.voroVertex);
  const auto inside = [&](const Vertexx* p) { return p != nullptr && p >= lo && p < hi; };
  const std::int64_t rows = quorvel::recordCount(g.suvoVertex);
  for (std::int64_t s = 0; s < rows; ++s) {
    Vertexx* row = g.suvoVertex[s];
    const std::int64_t n = quorvel::recordCount(row);
    for (std::int64_t i = 0; i < n; ++i) {
      if (inside(row[i].surfaceLink)) row[i].surfaceLink = nullptr;
      if (inside(row[i].outerLink)) row[i].outerLink = nullptr;
      if (inside(row[i].partnerLink)) row[i].partnerLink = nullptr;
    }
  }
  quorvel::releaseRows(g.surfaceSites);
  quorvel::releaseRecords(g.dualmesh);
  quorvel::releaseRecords(g.interfaceArray);
  g.dualsize = 0;
  g.interfacesize = 0;
}

}  // namespace

void VoronoiGrid::runVoronoiDiffusionTest(Vertexx* cells, int n) {
  std::ostream& out = logStream();
  if (n > 0) n = quorvel::existingRecords(cells, n);
  // The source cell and the per-step table fix the cell count.
  if (cells == nullptr || n <= kVoronoiSource || n > quorvel::kHistoryCells) {
    out << "The Voronoi diffusion test needs between " << kVoronoiSource + 1 << " and "
        << quorvel::kHistoryCells << " cells." << endl;
    return;
  }
  // Cells 100 or farther from the origin are never chosen; if no cell is nearer, center stays 0.
  // On a tie the lower position wins.
  double best = 100.0;
  int center = 0;
  for (int i = 0; i < n; ++i) {
    const double r =
        std::sqrt(cells[i].x * cells[i].x + cells[i].y * cells[i].y + cells[i].z * cells[i].z);
    if (r < best) {
      best = r;
      center = i;
    }
  }
  out << "Index of Voronoivertex closest to center=" << cells[center].index << endl;
  // The centre is only compared and logged. A mismatch does not stop the run, and the source stays
  // at kVoronoiSource either way.
  const int computed = indexClosestToCenter();
  if (computed != cells[center].index) {
    out << "error in centerindex calc!\n" << std::flush;
  } else {
    out << "initindex=" << computed << endl;
  }

  std::vector<double> c(static_cast<std::size_t>(n), 0.0);
  std::vector<double> inc(static_cast<std::size_t>(n), 0.0);
  c[kVoronoiSource] = quorvel::pointSourceStrength(innervorosize, n);
  out << "initial concentration distribution:\n";
  for (int i = 0; i < n; ++i) out << c[i] << " ";
  out << std::flush;

  int snapshot = 0;
  for (int s = 0; s < kVoronoiSteps; ++s) {
    // Changes are gathered in inc from the old concentrations and applied in a second loop.
    // Updating c in place would make the result depend on the order of the cells.
    std::fill(inc.begin(), inc.end(), 0.0);
    double mass = 0;
    for (int i = 0; i < n; ++i) {
      const Vertexx& v = cells[i];
      // A surf2Vertex cell exchanges nothing in either direction: it is skipped here as the
      // receiver and below as the neighbour, so its concentration stays at its starting value.
      if (v.surf2Vertex) continue;
      const int slots = v.numnb < quorvel::kMaxNeighbors ? v.numnb : quorvel::kMaxNeighbors;
      for (int j = 0; j < slots; ++j) {
        const int k = neighbourOf(cells, n, i, j);
        if (k < 0 || v.nb[j]->surf2Vertex) continue;
        const double a = v.interfaces[j]->area;
        const double d = quorvel::pointDistance(v, *v.nb[j]);
        // Written as a negated comparison so that a NaN area is skipped too, not just one near
        // zero.
        if (!(std::fabs(a) > kNegligible)) {
          out << "area ...\n" << std::flush;
          continue;
        }
        const double term = (c[k] - c[i]) * a / d;
        // Flux is concentration difference times face area over centre distance, positive when the
        // neighbour holds more. The neighbour computes the opposite term in its own turn, so total
        // mass holds when both sides store the same area. A NaN term fails the comparison and is
        // dropped.
        if (std::fabs(term) > kNegligible) inc[i] += kRate * term;
      }
    }
    for (int i = 0; i < n; ++i) {
      c[i] += inc[i];
      mass += c[i];
      concseries[i][s] = c[i];
    }
    // Snapshots follow the update, so column 0 is the state after the first step, not the initial
    // one. Column k belongs to s = 100 * k: column 20 is taken at s = 2000.
    if (s % 100 == 0) {
      out << "timestep: " << s << "\n";
      printSnapshot(*this, c, snapshot++);
      printMass(mass);
    }
    for (int m = 0; m < quorvel::kMeasuringPoints; ++m) {
      // A measuring point without a valid cell records 0, so its series has a value for every
      // step.
      const int site = measuringLine[m].site;
      measuringSeries[m][s] = site >= 0 && site < n ? c[site] : 0.0;
    }
  }
  writeRadialProfiles(cells, n, kVoronoiSource);
}

void VoronoiGrid::runCubicDiffusionTest() {
  std::ostream& out = logStream();
  out << "sizeof(Vertexx)=" << sizeof(Vertexx) << endl;
  out << "sizeof(double)=" << sizeof(double) << endl;
  Vertexx* sites = nullptr;
  Vertexx* copies = nullptr;
  // Both arrays are allocated before the current grid is touched, so a failed allocation returns
  // with the grid as it was. If the second one fails, the first is released before the exception
  // travels on.
  const bool allocated = quorvel::runGridStep("the cubic diffusion test", [&] {
    sites = quorvel::allocateRecords<Vertexx>(kCubicSites);
    out << "allocation successful!\n" << std::flush;
    try {
      copies = quorvel::allocateRecords<Vertexx>(kCubicSites);
    } catch (...) {
      quorvel::releaseRecords(sites);
      throw;
    }
    out << "2allocation successful!\n" << std::flush;
  });
  if (!allocated) return;

  // About 0.2188, which puts 10 positions on each axis from -1.05 up. At most 1000 sites can
  // arise, far below kCubicSites.
  const double h = 1.0 / std::pow(100.0, 0.33);
  int count = 0;
  for (double z = -1.05; z < 1.05; z += h) {
    for (double y = -1.05; y < 1.05; y += h) {
      for (double x = -1.05; x < 1.05; x += h) {
        if (std::sqrt(x * x + y * y + z * z) >= 1.0 || count >= kCubicSites) continue;
        Vertexx& v = sites[count];
        v.index = count;
        v.x = x;
        v.y = y;
        v.z = z;
        ++count;
      }
    }
  }
  detachVolumeSites(*this);
  quorvel::releaseRecords(voroVertex);
  quorvel::releaseRecords(oldvoroVertex);
  voroVertex = sites;
  oldvoroVertex = copies;
  vorosize = count;
  out << "cubic vorosize=" << vorosize << endl;

  innervorosize = 0;
  for (int i = 0; i < vorosize; ++i) {
    Vertexx& v = voroVertex[i];
    for (int j = 0; j < vorosize && v.numnb < 6; ++j) {
      // The coordinates come from repeated addition of h, so distances match only up to rounding.
      // The tolerance still excludes the diagonal neighbours at about 0.309, leaving at most the
      // six along the axes.
      if (std::fabs(quorvel::pointDistance(v, voroVertex[j]) - h) < 1e-10)
        v.nb[v.numnb++] = &voroVertex[j];
    }
    // Six neighbours make an inner site. One with fewer lies at the edge of the ball and is
    // flagged, which keeps it out of the exchange and the profiles.
    if (v.numnb == 6) {
      ++innervorosize;
    } else {
      v.surfaceVertex = true;
    }
  }
  out << " cubic innervorosize = " << innervorosize << endl;
  out << "begin finite volume on cubic grid ...\n" << std::flush;

  // The lattice has already replaced the volume sites here, so this return skips the diffusion run
  // but does not bring the former grid back.
  if (vorosize <= kCubicSource) {
    out << "The cubic lattice has no site " << kCubicSource << "." << endl;
    return;
  }
  std::vector<double> c(static_cast<std::size_t>(vorosize), 0.0);
  std::vector<double> inc(static_cast<std::size_t>(vorosize), 0.0);
  if (voroVertex[kCubicSource].surfaceVertex) out << "is surfaceVertex!\n" << std::flush;
  // With this amount, an even spread over the inner sites gives each a concentration of 1.
  c[kCubicSource] = static_cast<double>(innervorosize);

  int snapshot = 0;
  for (int l = 0; l < kCubicSteps; ++l) {
    std::fill(inc.begin(), inc.end(), 0.0);
    double mass = 0;
    for (int i = 0; i < vorosize; ++i) {
      const Vertexx& v = voroVertex[i];
      if (v.surfaceVertex) continue;
      for (int j = 0; j < v.numnb; ++j) {
        const Vertexx* w = v.nb[j];
        if (w->surfaceVertex) continue;
        // Face area h^2 over distance h.
        const double term = h * (c[w->index] - c[i]);
        // An inner site has six faces, so one step moves at most 6 * 0.01 * 0.2188, about 1.3
        // percent, of its content, which keeps the explicit scheme stable.
        if (std::fabs(term) > kNegligible) inc[i] += kRate * term;
      }
    }
    for (int i = 0; i < vorosize; ++i) {
      c[i] += inc[i];
      mass += c[i];
    }
    if (l % 1000 == 0) {
      out << "timestep: " << l << "\n";
      printSnapshot(*this, c, snapshot++);
      printMass(mass);
    }
  }
  // The inner sites lie scattered among the boundary ones: the profiles
  // take them by their flag, not the first innervorosize positions.
  std::vector<int> inner;
  for (int i = 0; i < vorosize; ++i) {
    if (!voroVertex[i].surfaceVertex) inner.push_back(i);
  }
  out << "initindex=" << kCubicSource << endl;
  writeProfileFiles(*this, voroVertex, vorosize, inner, kCubicSource);
}

void VoronoiGrid::writeRadialProfiles(Vertexx* sites, int n, int initindex) {
  logStream() << "initindex=" << initindex << endl;
  if (n > 0) n = quorvel::existingRecords(sites, n);
  // The first innervorosize positions are taken as the inner sites, so the array must list those
  // first. The bound keeps the rows within n.
  if (innervorosize < 0 || innervorosize > n) {
    refuseProfiles(n);
    return;
  }
  std::vector<int> rows;
  for (int i = 0; i < innervorosize; ++i) rows.push_back(i);
  writeProfileFiles(*this, sites, n, rows, initindex);
}

namespace {

void writeProfileFiles(VoronoiGrid& g, const Vertexx* sites, int n, const std::vector<int>& rows,
                       int initindex) {
  bool fits = sites != nullptr && initindex >= 0 && initindex < n;
  // Every row is checked before the first file is opened, so a refused call writes nothing.
  for (int i : rows) fits = fits && i >= 0 && i < n && i < g.conchistory.rows();
  if (!fits) {
    refuseProfiles(n);
    return;
  }
  struct Pair {
    const char* distanceFile;
    const char* distanceHead;
    const char* concentrationFile;
    const char* concentrationHead;
    int column;
  };
  // The number in the R vector's name counts the pairs from 0 to 4, while the file name carries
  // the snapshot column: distance3 belongs to column 10.
  static const Pair pairs[] = {
      {"distancesH01_tp0s.R", "distance0<-c(", "concentrationsH01_tp0s.R", "concentration0<-c(", 0},
      {"distancesH01_tp1s.R", "distance1<-c(", "concentrationsH01_tp1s.R", "concentration1<-c(", 1},
      {"distancesH01_tp2s.R", "distance2<-c(", "concentrationsH01_tp2s.R", "concentration2<-c(", 2},
      {"distancesH01_tp10s.R", "distance3<-c(", "concentrationsH01_tp10s.R", "concentration3<-c(",
       10},
      {"distancesH01_tp20s.R", "distance4<-c(", "concentrationsH01_tp20s.R", "concentration4<-c(",
       20},
  };
  for (const Pair& p : pairs) {
    quorvel::RVectorFile distances(p.distanceFile, p.distanceHead, ", ");
    quorvel::RVectorFile concentrations(p.concentrationFile, p.concentrationHead, ", ");
    // Both files are filled in the same row order, so entry m of the distances belongs to entry m
    // of the concentrations.
    for (int i : rows) {
      distances.append(quorvel::pointDistance(sites[i], sites[initindex]));
      concentrations.append(g.conchistory[i][p.column]);
    }
    distances.close(false);
    concentrations.close(false);
  }
}

}  // namespace
