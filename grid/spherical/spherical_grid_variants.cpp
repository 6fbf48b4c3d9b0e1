// Variants of the spherical volume grid that no command invokes: three
// iteration passes, the cell of one site with neighbours it missed, the
// border flags, a table of nearest sites, and two test site sets.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/kernel/voronoi_cell_construction.h"
#include "grid/spherical/spherical_generation.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/point_distance.h"
#include "platform/random15.h"

using quorvel::allocateRecords;
using quorvel::endl;
using quorvel::GridLimitError;
using quorvel::kMaxNeighbors;
using quorvel::logStream;
using quorvel::recordCount;
using quorvel::releaseRecords;

namespace {

using quorvel::norm3;

// Moves a site record's links from the old dual point and face arrays to
// the new ones.
void relink(Vertexx& v, const DualMesh* oldDual, std::int64_t dualCount, DualMesh* newDual,
            const InterfaceWIN* oldFaces, std::int64_t faceCount, InterfaceWIN* newFaces) {
  // A link keeps its index: a pointer to record 7 of the old array becomes one to record 7 of the
  // new array. Null pointers and pointers outside the old array stay as they are.
  for (int k = 0; k < kMaxNeighbors; ++k) {
    const InterfaceWIN* f = v.interfaces[k];
    if (f != nullptr && f >= oldFaces && f < oldFaces + faceCount) {
      v.interfaces[k] = newFaces + (f - oldFaces);
    }
  }
  // The translated pointers are gathered apart first, because cellCorners is still being read
  // while they are made.
  std::vector<DualMesh*> corners;
  for (DualMesh* c : v.cellCorners) {
    corners.push_back(
        c != nullptr && c >= oldDual && c < oldDual + dualCount ? newDual + (c - oldDual) : c);
  }
  v.cellCorners.assign(corners.data(), static_cast<int>(corners.size()));
}

// Gives the dual point and face arrays room for `extraDual` and `extraFaces`
// more records, moving every link into them along.
void growCellArrays(VoronoiGrid& g, int extraDual, int extraFaces) {
  // These are the allocated records, while dualsize and interfacesize count the used ones. With
  // 1000 dual records and dualsize 990, ten more corners fit without any move; eleven make both
  // arrays move.
  const std::int64_t dualCount = recordCount(g.dualmesh);
  const std::int64_t faceCount = recordCount(g.interfaceArray);
  if (g.dualsize + static_cast<std::int64_t>(extraDual) <= dualCount &&
      g.interfacesize + static_cast<std::int64_t>(extraFaces) <= faceCount) {
    return;
  }
  const std::int64_t newDualCount = g.dualsize + static_cast<std::int64_t>(extraDual);
  const std::int64_t newFaceCount = g.interfacesize + static_cast<std::int64_t>(extraFaces);
  if (newDualCount > INT32_MAX || newFaceCount > INT32_MAX) {
    throw GridLimitError("The grid would have more dual points or faces than it can count.");
  }
  // The maximum keeps an array at its old size when only the other one ran short.
  DualMesh* dual = allocateRecords<DualMesh>(std::max<std::int64_t>(newDualCount, dualCount));
  InterfaceWIN* faces = nullptr;
  // Nothing in g has changed yet, so if the second allocation fails, dropping the first leaves the
  // grid as it was.
  try {
    faces = allocateRecords<InterfaceWIN>(std::max<std::int64_t>(newFaceCount, faceCount));
  } catch (...) {
    releaseRecords(dual);
    throw;
  }
  for (int k = 0; k < g.dualsize; ++k) dual[k] = g.dualmesh[k];
  for (int k = 0; k < g.interfacesize; ++k) {
    // A face's corners point into the old dual array, so they are redirected by offset while the
    // other fields are copied.
    const InterfaceWIN& old = g.interfaceArray[k];
    InterfaceWIN& f = faces[k];
    f.index = old.index;
    f.count = old.count;
    f.area = old.area;
    std::vector<DualMesh*> corners;
    for (DualMesh* c : old.corners) {
      corners.push_back(c != nullptr && c >= g.dualmesh && c < g.dualmesh + dualCount
                            ? dual + (c - g.dualmesh)
                            : c);
    }
    f.corners.assign(corners.data(), static_cast<int>(corners.size()));
  }
  // The position copies carry links into the same arrays as the sites, so both site arrays have to
  // be relinked.
  for (Vertexx* sites : {g.voroVertex, g.oldvoroVertex}) {
    const std::int64_t n = std::min<std::int64_t>(g.vorosize, recordCount(sites));
    for (std::int64_t i = 0; i < n; ++i) {
      relink(sites[i], g.dualmesh, dualCount, dual, g.interfaceArray, faceCount, faces);
    }
  }
  // The old arrays go last, since the copying above reads them and the offsets are taken from
  // their addresses.
  releaseRecords(g.dualmesh);
  releaseRecords(g.interfaceArray);
  g.dualmesh = dual;
  g.interfaceArray = faces;
}

// Replaces the site arrays by empty ones of `capacity` records. What points
// into the old sites (cells, partner links of surface vertices, tetrahedra)
// goes with them.
void replaceSites(VoronoiGrid& g, int capacity) {
  Vertexx* sites = nullptr;
  Vertexx* copies = nullptr;
  // The new pair is allocated before anything is released, so a throw here leaves the old grid
  // whole.
  quorvel::sphere::allocateSitePair(capacity, sites, copies);
  releaseRecords(g.dualmesh);
  releaseRecords(g.interfaceArray);
  g.dualsize = 0;
  g.interfacesize = 0;
  releaseRecords(g.tetragrid);
  g.tetrasize = 0;
  // The surface vertices themselves stay; only their links to sites are cut, before the sites are
  // released.
  for (int s = 0; g.suvoVertex != nullptr && s < recordCount(g.suvoVertex); ++s) {
    for (int k = 0; k < recordCount(g.suvoVertex[s]); ++k) {
      g.suvoVertex[s][k].surfaceLink = nullptr;
      g.suvoVertex[s][k].outerLink = nullptr;
    }
  }
  releaseRecords(g.voroVertex);
  releaseRecords(g.oldvoroVertex);
  g.voroVertex = sites;
  g.oldvoroVertex = copies;
  // The site count stays zero until the caller has filled the new arrays and sets it.
  g.vorosize = 0;
}

// Maps one draw linearly onto a shift around zero: a draw of 0 gives -amplitude and one of 32767
// gives +amplitude.
double jitter(double amplitude) { return amplitude * (2.0 * quorvel::random15() / 32767.0 - 1.0); }

}  // namespace

// Clears the neighbour and face links, then runs three passes. Each pass clears every site's links
// again at its start, cell corners included.
void VoronoiGrid::iterateVolumeGridThreeTimes() {
  for (int i = 0; voroVertex != nullptr && i < vorosize; ++i) {
    for (int k = 0; k < kMaxNeighbors; ++k) {
      voroVertex[i].nb[k] = nullptr;
      voroVertex[i].interfaces[k] = nullptr;
    }
    voroVertex[i].numnb = 0;
  }
  iterateVolumeGrid(3);
}

// Rebuilds the cell of site vi from its nearest sites, with the missed ones worked in, and stores
// it behind the records already in the dual point and face arrays. The site's earlier records stay
// in those arrays, but the site no longer links to them.
void VoronoiGrid::computeSingleVoronoiCell(int vi, const int* missed, int missedCount) {
  std::ostream& out = logStream();
  out << "in computeSingleVoronoiCell for element vi: " << vi << " numberofmissednb=" << missedCount
      << endl;
  out << "     missednb:     ";
  for (int k = 0; k < missedCount && missed != nullptr; ++k) out << missed[k] << " ";
  out << endl;
  if (voroVertex == nullptr || vi < 0 || vi >= vorosize) {
    out << "computeSingleVoronoiCell: there is no site " << vi << "." << endl;
    return;
  }
  // This sets the grid's own member, so the value 50 outlasts the call.
  nbLimit = 50;
  quorvel::runGridStep("computeSingleVoronoiCell", [&] {
    Vertexx& site = voroVertex[vi];
    const double p[3] = {site.x, site.y, site.z};
    std::vector<NeighborCandidate> list;
    for (int k = 0; k < vorosize; ++k) {
      const Vertexx& w = voroVertex[k];
      const double d = norm3(w.x - p[0], w.y - p[1], w.z - p[2]);
      // Sites with surf2Vertex set count only for a surface site and only close by: at distance
      // 0.01 such a site enters the list, at 0.03 it does not.
      if (w.surf2Vertex && !(site.surfaceVertex && d < 0.022)) continue;
      NeighborCandidate c;
      c.index = k;
      c.distance = d;
      list.push_back(c);
    }
    const int n = static_cast<int>(list.size());
    // Returning here leaves the site's present cell untouched, since its links are cleared only
    // further down.
    if (n == 0) return;
    // The nearest candidates, as every other cell construction takes them:
    // the first sites in array order are not the neighbours of the cell.
    const int last = std::min(nbLimit, n - 1);
    selectKthSmallest(list.data(), nbLimit, n);
    // Sorting by distance puts the site itself, listed at distance 0, at the front and the
    // farthest candidates at the end, where they are replaced first.
    quicksortByKey(list.data(), 0, last);
    // The missed neighbours take the last used entries, each once.
    int slot = std::min(last, nbLimit - 1);
    for (int k = 0; k < missedCount && missed != nullptr && slot >= 1; ++k) {
      const int m = missed[k];
      // Indices out of range and the site's own index are passed over without using up a slot.
      if (m < 0 || m >= vorosize || m == vi) continue;
      bool present = false;
      for (int e = 0; e <= last; ++e) present = present || list[e].index == m;
      if (present) continue;
      const Vertexx& w = voroVertex[m];
      list[slot].index = m;
      list[slot].distance = norm3(w.x - p[0], w.y - p[1], w.z - p[2]);
      --slot;
    }
    for (int k = 0; k < kMaxNeighbors; ++k) {
      site.nb[k] = nullptr;
      site.interfaces[k] = nullptr;
    }
    site.numnb = 0;
    site.cellCorners.clear();
    std::vector<quorvel::CellCandidate> used;
    // At most entries 0 to 49 are used, and the site itself is left out because it cannot bound
    // its own cell.
    for (int k = 0; k <= std::min(last, nbLimit - 1); ++k) {
      if (list[k].index != vi) used.push_back(quorvel::cellCandidateOf(voroVertex, list[k].index));
    }
    quorvel::CellBuildSettings settings;
    settings.maxPoints = 500000;
    settings.filterTolerance = 1e-8;
    settings.farLimit = 2.0;
    settings.equidistance = 1e-8;
    quorvel::VoronoiCellBuilder builder(settings);
    quorvel::BuiltCell cell;
    builder.build(p, used.data(), static_cast<int>(used.size()), cell);
    // Room has to exist before the cell is stored. Growing may move both arrays, so their
    // addresses and record counts are read afresh in the store call below.
    growCellArrays(*this, static_cast<int>(cell.corners.size()),
                   static_cast<int>(cell.faces.size()));
    quorvel::storeBuiltCell(voroVertex, vi, cell, dualmesh, dualsize,
                            static_cast<int>(recordCount(dualmesh)), interfaceArray, interfacesize,
                            static_cast<int>(recordCount(interfaceArray)));
    // This works on the faces linked to the site, so it has to follow the store.
    orderFaceCornersByAngle(voroVertex, vi);
  });
}

// Flags each site farther than 0.85 from the origin as a surface vertex. Sites further in keep the
// flag they have, and the reported count includes sites that were flagged already.
void VoronoiGrid::cleanUpBorder() {
  std::ostream& out = logStream();
  out << "clean up border ...\n" << std::flush;
  int count = 0;
  for (int i = 0; voroVertex != nullptr && i < vorosize; ++i) {
    Vertexx& v = voroVertex[i];
    if (norm3(v.x, v.y, v.z) > 0.85) {
      v.surfaceVertex = true;
      ++count;
    }
  }
  out << "cleaned up (no of elements = " << count << endl;
}

// Fills one row of 50 entries per inner site with its nearest among the first n sites, nearest
// first. The caller's table must hold 50 times the smaller of innervorosize and vorosize; the row
// of site 3 is entries 150 to 199. A site with an index below n finds itself in its row at
// distance 0.
void VoronoiGrid::buildNearestTable(NeighborCandidate* table, int n) {
  if (table == nullptr || voroVertex == nullptr) return;
  if (n > vorosize) n = vorosize;
  const int rows = std::min(innervorosize, vorosize);
  std::vector<NeighborCandidate> list(static_cast<std::size_t>(n > 0 ? n : 0));
  for (int vi = 0; vi < rows; ++vi) {
    if (vi % 1000 == 0) logStream() << "detn vi=" << vi << endl;
    const Vertexx& v = voroVertex[vi];
    // The list is refilled for every site because selecting and sorting reorder it.
    for (int k = 0; k < n; ++k) {
      const Vertexx& w = voroVertex[k];
      list[k].index = k;
      list[k].distance = norm3(w.x - v.x, w.y - v.y, w.z - v.z);
      list[k].flag = 0;
    }
    // With n = 30, entries 30 to 49 of the row become default records. With n = 200, entries 0 to
    // 50 are sorted and the first 50 copied.
    const int kept = std::min(50, n);
    if (n > 0) {
      selectKthSmallest(list.data(), 50, n);
      quicksortByKey(list.data(), 0, std::min(50, n - 1));
    }
    for (int k = 0; k < 50; ++k) {
      table[50 * static_cast<std::int64_t>(vi) + k] = k < kept ? list[k] : NeighborCandidate();
    }
  }
}

// Replaces the sites by a jittered cubic lattice, split into an inner ball and a shell around it.
// The step is about 0.219, which gives 19 values per axis and at most 6859 points, well below the
// capacity.
void VoronoiGrid::generateRandomSphereGrid() {
  std::ostream& out = logStream();
  out << "sizeof(Vertexx)=" << sizeof(Vertexx) << endl;
  out << "sizeof(double)=" << sizeof(double) << endl;
  const bool ok = quorvel::runGridStep("generateRandomSphereGrid", [&] {
    replaceSites(*this, 150000);
    out << "allocation successful!\n" << std::flush;
    out << "2allocation successful!\n" << std::flush;
  });
  if (!ok) return;
  const double s = 1.0 / std::pow(100.0, 0.33);
  ballSiteCount = 0;
  shellSiteCount = 0;
  int count = 0;
  const int capacity = static_cast<int>(recordCount(voroVertex));
  for (double z = -2.05; z <= 2.05; z += s) {
    for (double y = -2.05; y <= 2.05; y += s) {
      for (double x = -2.05; x <= 2.05; x += s) {
        // The three draws come before the tests, so a dropped point uses up random numbers too.
        const double px = x + jitter(0.2 * s);
        const double py = y + jitter(0.2 * s);
        const double pz = z + jitter(0.2 * s);
        const double r = norm3(px, py, pz);
        int subdomain = 0;
        // Radii from 0.95 to 1.0 belong to neither part, which leaves a gap between ball and
        // shell: a point at 0.97 is dropped.
        if (r > 0 && r < 0.95) {
          subdomain = 1;
        } else if (r > 1.0 && r < 1.95) {
          subdomain = 2;
        } else {
          continue;
        }
        if (count >= capacity) continue;
        Vertexx& v = quorvel::sphere::freshSite(voroVertex, count, px, py, pz);
        v.subdomain = static_cast<std::int16_t>(subdomain);
        (subdomain == 1 ? ballSiteCount : shellSiteCount) += 1;
        ++count;
      }
    }
  }
  innervorosize = vorosize = strictlyinnervorosize = count;
  out << "innervorosize=" << innervorosize << endl;
  // The spacing is the edge 2 of a cube divided by the sites per edge: 1000 sites give 0.2.
  meanSiteSpacing = 2.0 / std::pow(static_cast<double>(count), 1.0 / 3.0);
}

// Fills only one corner region of the unit ball, where all three lattice coordinates lie between
// -1.05 and -0.5. The step is about 0.033, so there are 17 values per axis and at most 4913 points
// before the radius test.
void VoronoiGrid::initVoroVertexTestSites() {
  std::ostream& out = logStream();
  out << "sizeof(Vertexx)=" << sizeof(Vertexx) << endl;
  out << "sizeof(double)=" << sizeof(double) << endl;
  const bool ok =
      quorvel::runGridStep("initVoroVertexTestSites", [&] { replaceSites(*this, 110000); });
  if (!ok) return;
  out << "allocation successful!\n" << std::flush;
  out << "allocation oldvoroVertex successful!\n" << std::flush;
  const double step = 0.15 / std::pow(100.0, 0.33);
  // The amplitude is 4/3 of the step, so neighbouring lattice points can swap places.
  const double amplitude = 0.2 / std::pow(100.0, 0.33);
  int count = 0;
  const int capacity = static_cast<int>(recordCount(voroVertex));
  for (double x = -1.05; x < -0.5; x += step) {
    for (double y = -1.05; y < -0.5; y += step) {
      for (double z = -1.05; z < -0.5; z += step) {
        const double px = x + jitter(amplitude);
        const double py = y + jitter(amplitude);
        const double pz = z + jitter(amplitude);
        const double r = norm3(px, py, pz);
        // The lattice corner at -1.05 on each axis has radius 1.82 and drops out; the opposite
        // one, near -0.525, has 0.91 and stays unless jitter carries it past 1.
        if (!(r > 0 && r < 1) || count >= capacity) continue;
        quorvel::sphere::freshSite(voroVertex, count, px, py, pz);
        ++count;
      }
    }
  }
  innervorosize = vorosize = count;
  out << "Number of Vertices=" << count << endl;
  meanSiteSpacing = 2.0 / std::pow(static_cast<double>(count), 1.0 / 3.0);
}
