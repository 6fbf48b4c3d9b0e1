// Grid integrity checks: neighbourhoods must be mutual, and the face two
// neighbours share must have the same size seen from either side. Both checks
// read the grid and change nothing; every fault is one line group on the log
// stream.
#include <cmath>
#include <cstdint>
#include <ostream>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"

namespace {

// Two sizes agree when they differ by strictly less than this.
constexpr double kSizeTolerance = 1e-10;

// Which sites take part: the volume check looks only at sites of one
// subdomain that get a cell; the surface check looks at every vertex.
struct SiteFilter {
  bool active = false;
  int subdomain = 0;
  bool accepts(const Vertexx& v) const {
    return !active || (!v.surf2Vertex && v.subdomain == subdomain);
  }
};

struct CheckCounts {
  int neighbourhood = 0;
  int size = 0;
};

// A missing face has no size.
double faceSize(const Vertexx& v, int slot) {
  const InterfaceWIN* f = v.interfaces[slot];
  return f != nullptr ? f->area : 0.0;
}

double distanceFromOrigin(const Vertexx& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Slots a record really has: numnb kept within the record's 50 slots.
int usableSlots(const Vertexx& v) {
  if (v.numnb < 0) return 0;
  return v.numnb > quorvel::kMaxNeighbors ? quorvel::kMaxNeighbors : v.numnb;
}

// Number of sites of an array that exist: `count`, but never more than the
// array holds when it came from allocateRecords.
int existingSites(const Vertexx* sites, int count) {
  if (sites == nullptr || count <= 0) return 0;
  const std::int64_t allocated = quorvel::recordCount(sites);
  if (allocated > 0 && count > allocated) return static_cast<int>(allocated);
  return count;
}

// First slot of b that refers back to a site with a's index and passes the
// filter; -1 when there is none.
int backReference(const Vertexx& a, const Vertexx& b, const SiteFilter& filter) {
  const int slots = usableSlots(b);
  for (int k = 0; k < slots; ++k) {
    const Vertexx* c = b.nb[k];
    if (c != nullptr && filter.accepts(*c) && c->index == a.index) return k;
  }
  return -1;
}

CheckCounts checkNeighbourhoods(const Vertexx* sites, int count, const SiteFilter& filter,
                                std::ostream& out) {
  CheckCounts counts;
  const int n = existingSites(sites, count);
  for (int i = 0; i < n; ++i) {
    const Vertexx& a = sites[i];
    if (!filter.accepts(a)) continue;
    if (a.numnb < 0 || a.numnb > quorvel::kMaxNeighbors) {
      // A record cannot hold more than 50 neighbours: report it and check
      // the slots it has.
      out << "--nb COUNT OUT OF RANGE@" << i << " numnb=" << a.numnb << quorvel::endl;
      ++counts.neighbourhood;
    }
    const int slots = usableSlots(a);
    for (int j = 0; j < slots; ++j) {
      const Vertexx* b = a.nb[j];
      if (b != nullptr && !filter.accepts(*b)) continue;
      // An empty slot inside numnb names no neighbour that could list us.
      const int k = b != nullptr ? backReference(a, *b, filter) : -1;
      if (k < 0) {
        out << "--nb INEQUALITY@" << i << quorvel::endl;
        ++counts.neighbourhood;
        continue;
      }
      const double darea = faceSize(a, j) - faceSize(*b, k);
      if (std::fabs(darea) < kSizeTolerance) continue;
      out << "area inconsistent: vi=" << i << " (" << (a.surfaceVertex ? 1 : 0) << "), nb=" << j
          << " (" << (b->surfaceVertex ? 1 : 0) << "), nb2=" << k << " darea=" << darea
          << " len=" << distanceFromOrigin(a) << quorvel::endl;
      if (a.surfaceLink != nullptr) {
        out << "surflen=" << distanceFromOrigin(*a.surfaceLink) << quorvel::endl;
      }
      ++counts.size;
    }
  }
  return counts;
}

// True when entry s of a per-surface table exists. A table from
// allocateRecords knows its length; any other is taken at its word.
template <class T>
bool hasRow(const T* table, int s) {
  if (table == nullptr || s < 0) return false;
  const std::int64_t rows = quorvel::recordCount(table);
  return rows == 0 || s < rows;
}

}  // namespace

int VoronoiGrid::gridIntegrityCheck(int subdomain, int& areaFaults) {
  std::ostream& out = quorvel::logStream();
  out << "STARTING grid integrity check, testing consistency of mutual neighborhoods and area"
      << quorvel::endl;
  SiteFilter filter;
  filter.active = true;
  filter.subdomain = subdomain;
  const CheckCounts counts = checkNeighbourhoods(voroVertex, vorosize, filter, out);
  out << "Mutual neighborhood inconsistencies=" << counts.neighbourhood << quorvel::endl;
  out << "    mututal neighborhood o.k., but areas inconsistent, # of occurences =" << counts.size
      << quorvel::endl;
  areaFaults = counts.size;
  return counts.neighbourhood;
}

int VoronoiGrid::surfaceGridIntegrityCheck(int surface, int /*ignored*/) {
  std::ostream& out = quorvel::logStream();
  out << "SURFACE--------------------------------" << quorvel::endl;
  out << "STARTING surface grid integrity check, testing consistency of mutual neighborhoods and "
         "area"
      << quorvel::endl;
  // The main window always asks for surface 1, which a grid with one surface
  // (or none yet) does not have: say so instead of reading past the rows.
  const bool exists =
      surface < NumberOfSurfaces && hasRow(suvoVertex, surface) && hasRow(suvosizepart, surface);
  CheckCounts counts;
  if (exists) {
    counts = checkNeighbourhoods(suvoVertex[surface], suvosizepart[surface], SiteFilter{}, out);
  } else {
    out << "No surface grid " << surface << " to check." << quorvel::endl;
  }
  out << "Surface mutual neighborhood inconsistencies=" << counts.neighbourhood << quorvel::endl;
  out << "    surface mututal neighborhood o.k., # of occurences of surface edge length "
         "inconsistencies ="
      << counts.size << quorvel::endl;
  return counts.neighbourhood;
}
