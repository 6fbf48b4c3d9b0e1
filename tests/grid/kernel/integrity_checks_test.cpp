// Grid integrity checks on small grids built by hand: mutual neighbourhoods,
// face sizes seen from both sides, the filters of the volume check, the exact
// fault lines, and records that do not keep to their limits.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <sstream>
#include <string>

#include "grid/kernel/generation_support.h"
#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"

using quorvel::allocateRecords;

namespace {

const char* const kVolumeStart =
    "STARTING grid integrity check, testing consistency of mutual neighborhoods and area\n";
const char* const kSurfaceStart =
    "SURFACE--------------------------------\n"
    "STARTING surface grid integrity check, testing consistency of mutual neighborhoods and "
    "area\n";

std::string volumeEnd(int neighbourhood, int size) {
  return "Mutual neighborhood inconsistencies=" + std::to_string(neighbourhood) +
         "\n    mututal neighborhood o.k., but areas inconsistent, # of occurences =" +
         std::to_string(size) + "\n";
}

std::string surfaceEnd(int neighbourhood, int size) {
  return "Surface mutual neighborhood inconsistencies=" + std::to_string(neighbourhood) +
         "\n    surface mututal neighborhood o.k., # of occurences of surface edge length "
         "inconsistencies =" +
         std::to_string(size) + "\n";
}

// Sites with positions, each direction of a neighbourhood with a face record
// of its own, so that the two sides' sizes can differ.
class HandSites {
 public:
  HandSites(Vertexx* sites, InterfaceWIN* faces) : sites_(sites), faces_(faces) {}

  Vertexx& site(int i) { return sites_[i]; }

  // i lists j, sharing a face of size `area`; returns the slot.
  int list(int i, int j, double area) {
    Vertexx& a = sites_[i];
    const int k = a.numnb++;
    InterfaceWIN& f = faces_[used_];
    f.index = used_++;
    f.area = area;
    a.nb[k] = &sites_[j];
    a.interfaces[k] = &f;
    return k;
  }
  void link(int i, int j, double area) {
    list(i, j, area);
    list(j, i, area);
  }

 private:
  Vertexx* sites_;
  InterfaceWIN* faces_;
  int used_ = 0;
};

// A volume grid of n sites in subdomain 1, site i at (i, 0, 0).
struct VolumeGrid {
  explicit VolumeGrid(int n) : grid(nullptr) {
    grid.vorosize = n;
    grid.voroVertex = allocateRecords<Vertexx>(n);
    grid.interfaceArray = allocateRecords<InterfaceWIN>(4 * n + 8);
    for (int i = 0; i < n; ++i) {
      grid.voroVertex[i].index = i;
      grid.voroVertex[i].x = i;
      grid.voroVertex[i].subdomain = 1;
    }
  }
  HandSites sites() { return HandSites(grid.voroVertex, grid.interfaceArray); }
  std::string check(int subdomain, int& neighbourhood, int& size) {
    std::ostringstream out;
    quorvel::ScopedLogCapture capture(out);
    neighbourhood = grid.gridIntegrityCheck(subdomain, size);
    return out.str();
  }
  VoronoiGrid grid;
};

// A grid with two surfaces; surface 1 has n vertices at (i, 0, 0), each with
// an inner partner site at (0, 0, i + 1).
struct SurfaceGrid {
  explicit SurfaceGrid(int n) : grid(nullptr) {
    grid.NumberOfSurfaces = 2;
    grid.suvoVertex = allocateRecords<Vertexx*>(2);
    grid.surfinterfaceArray = allocateRecords<InterfaceWIN*>(2);
    grid.suvosizepart = allocateRecords<int>(2);
    grid.suvoVertex[1] = allocateRecords<Vertexx>(n);
    grid.surfinterfaceArray[1] = allocateRecords<InterfaceWIN>(4 * n + 8);
    grid.suvosizepart[1] = n;
    grid.vorosize = n;
    grid.voroVertex = allocateRecords<Vertexx>(n);
    for (int i = 0; i < n; ++i) {
      Vertexx& v = grid.suvoVertex[1][i];
      v.index = i;
      v.x = i;
      v.surfaceVertex = true;
      v.surfaceLink = &grid.voroVertex[i];
      grid.voroVertex[i].z = i + 1;
    }
  }
  HandSites sites() { return HandSites(grid.suvoVertex[1], grid.surfinterfaceArray[1]); }
  std::string check(int surface, int& neighbourhood) {
    std::ostringstream out;
    quorvel::ScopedLogCapture capture(out);
    neighbourhood = grid.surfaceGridIntegrityCheck(surface, 77);
    return out.str();
  }
  VoronoiGrid grid;
};

}  // namespace

TEST(IntegrityChecks, GridWithoutSitesPrintsOnlyTheFrameLines) {
  VoronoiGrid grid(nullptr);
  std::ostringstream out;
  int size = -1;
  int neighbourhood = -1;
  {
    quorvel::ScopedLogCapture capture(out);
    neighbourhood = grid.gridIntegrityCheck(1, size);
  }
  EXPECT_EQ(out.str(), kVolumeStart + volumeEnd(0, 0));
  EXPECT_EQ(neighbourhood, 0);
  EXPECT_EQ(size, 0);

  VolumeGrid other(3);  // sites, but none in subdomain 2
  other.sites().link(0, 1, 1.0);
  EXPECT_EQ(other.check(2, neighbourhood, size), kVolumeStart + volumeEnd(0, 0));
}

TEST(IntegrityChecks, SurfaceWithoutVerticesPrintsOnlyTheFrameLines) {
  SurfaceGrid s(0);
  int neighbourhood = -1;
  EXPECT_EQ(s.check(1, neighbourhood), kSurfaceStart + surfaceEnd(0, 0));
  EXPECT_EQ(neighbourhood, 0);
}

// The main window asks for surface 1 whatever the grid holds; a grid with one
// surface, or none yet, must not be read past its rows.
TEST(IntegrityChecks, MissingSurfaceIsReportedNotRead) {
  VoronoiGrid fresh(nullptr);
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    EXPECT_EQ(fresh.surfaceGridIntegrityCheck(1, 0), 0);
  }
  const std::string missing =
      std::string(kSurfaceStart) + "No surface grid 1 to check.\n" + surfaceEnd(0, 0);
  EXPECT_EQ(out.str(), missing);

  SurfaceGrid one(3);
  one.grid.NumberOfSurfaces = 1;  // rows 0 only
  int neighbourhood = -1;
  EXPECT_EQ(one.check(1, neighbourhood), missing);
  one.grid.NumberOfSurfaces = 5;  // more surfaces claimed than rows exist
  EXPECT_EQ(one.check(3, neighbourhood),
            std::string(kSurfaceStart) + "No surface grid 3 to check.\n" + surfaceEnd(0, 0));
  EXPECT_EQ(one.check(-1, neighbourhood),
            std::string(kSurfaceStart) + "No surface grid -1 to check.\n" + surfaceEnd(0, 0));
}

TEST(IntegrityChecks, MutualNeighbourhoodsWithEqualFacesAreSound) {
  VolumeGrid v(3);
  HandSites s = v.sites();
  s.link(0, 1, 0.25);
  s.link(1, 2, 0.5);
  s.link(0, 2, 1e-3);
  int neighbourhood = -1, size = -1;
  EXPECT_EQ(v.check(1, neighbourhood, size), kVolumeStart + volumeEnd(0, 0));
  EXPECT_EQ(neighbourhood, 0);
  EXPECT_EQ(size, 0);
}

// Site 0 lists 1 and 2; only 2 lists it back. Site 2 also lists 1 without
// being listed. Each one-sided slot is one fault at the listing site.
TEST(IntegrityChecks, OneSidedNeighbourhoodsAreReportedAtTheListingSite) {
  VolumeGrid v(3);
  HandSites s = v.sites();
  s.list(0, 1, 1.0);
  s.link(0, 2, 1.0);
  s.list(2, 1, 1.0);
  s.list(2, 1, 1.0);  // listed twice: two one-sided slots
  int neighbourhood = -1, size = -1;
  EXPECT_EQ(v.check(1, neighbourhood, size),
            kVolumeStart +
                std::string("--nb INEQUALITY@0\n--nb INEQUALITY@2\n--nb INEQUALITY@2\n") +
                volumeEnd(3, 0));
  EXPECT_EQ(neighbourhood, 3);
  EXPECT_EQ(size, 0);
}

TEST(IntegrityChecks, SizeDifferenceAtTheToleranceIsAFault) {
  struct Case {
    double mine, theirs;
    bool fault;
  };
  const Case cases[] = {
      {0.0, 1e-10, true},      // exactly the tolerance
      {0.0, 0.99e-10, false},  // just inside it
      {1e-10, 0.0, true},
      {2.0, 2.0, false},
  };
  for (const Case& c : cases) {
    VolumeGrid v(2);
    HandSites s = v.sites();
    s.list(0, 1, c.mine);
    s.list(1, 0, c.theirs);
    int neighbourhood = -1, size = -1;
    v.check(1, neighbourhood, size);
    EXPECT_EQ(neighbourhood, 0);
    // Both sides see the mismatch.
    EXPECT_EQ(size, c.fault ? 2 : 0) << c.mine << " vs " << c.theirs;
  }
}

// The fault line: array position, both surface flags, both slots, the signed
// difference (own minus neighbour's), the site's distance from the origin,
// and the distance of its surface vertex when it has one.
TEST(IntegrityChecks, SizeFaultLinesCarryPositionsSlotsAndSignedDifference) {
  VolumeGrid v(4);
  HandSites s = v.sites();
  s.link(3, 0, 1.0);  // slot 0 of site 3: sound
  s.list(3, 2, 0.75);
  s.list(2, 1, 1.0);  // site 2: slot 0 one-sided
  s.list(2, 3, 1.25);
  Vertexx& three = v.grid.voroVertex[3];
  three.surfaceVertex = true;
  three.y = 4;  // at (3, 4, 0): distance 5
  Vertexx surfacePoint;
  surfacePoint.x = 0.5;
  three.surfaceLink = &surfacePoint;
  int neighbourhood = -1, size = -1;
  EXPECT_EQ(v.check(1, neighbourhood, size),
            kVolumeStart +
                std::string("--nb INEQUALITY@2\n"
                            "area inconsistent: vi=2 (0), nb=1 (1), nb2=1 darea=0.5 "
                            "len=2\n"
                            "area inconsistent: vi=3 (1), nb=1 (0), nb2=1 darea=-0.5 "
                            "len=5\n"
                            "surflen=0.5\n") +
                volumeEnd(1, 2));
  EXPECT_EQ(neighbourhood, 1);
  EXPECT_EQ(size, 2);
}

TEST(IntegrityChecks, NeighbourListingTheSiteTwiceIsMatchedAtItsFirstSlot) {
  VolumeGrid v(2);
  HandSites s = v.sites();
  s.list(0, 1, 2.0);
  s.list(1, 0, 3.0);  // first back-reference: compared
  s.list(1, 0, 2.0);  // second: never looked at from site 0
  int neighbourhood = -1, size = -1;
  const std::string text = v.check(1, neighbourhood, size);
  EXPECT_NE(text.find("area inconsistent: vi=0 (0), nb=0 (0), nb2=0 darea=-1 len=0\n"),
            std::string::npos)
      << text;
  // Site 1's two slots both find site 0's one slot.
  EXPECT_NE(text.find("area inconsistent: vi=1 (0), nb=0 (0), nb2=0 darea=1 len=1\n"),
            std::string::npos);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(neighbourhood, 0);
}

// Sites outside the outermost surface or in another subdomain take no part:
// as listing site, as listed neighbour, and as back-reference.
TEST(IntegrityChecks, VolumeCheckSkipsOtherSubdomainsAndOuterSites) {
  VolumeGrid v(5);
  HandSites s = v.sites();
  v.grid.voroVertex[1].surf2Vertex = true;
  v.grid.voroVertex[2].subdomain = 0;
  s.list(0, 1, 1.0);  // outer neighbour, one-sided: not checked
  s.list(0, 2, 1.0);  // other subdomain, one-sided: not checked
  s.list(1, 0, 9.0);  // outer site listing 0: not checked
  s.list(2, 3, 9.0);  // site of subdomain 0: not checked
  // Site 4 lists 3; 3 lists back only through a record whose index is 4 but
  // that sits outside the surface: no sound back-reference (and from site 3's
  // side that record is not checked at all).
  s.list(4, 3, 1.0);
  Vertexx impostor = v.grid.voroVertex[4];
  impostor.surf2Vertex = true;
  v.grid.voroVertex[3].nb[0] = &impostor;
  v.grid.voroVertex[3].interfaces[0] = v.grid.voroVertex[4].interfaces[0];
  v.grid.voroVertex[3].numnb = 1;
  int neighbourhood = -1, size = -1;
  EXPECT_EQ(v.check(1, neighbourhood, size),
            kVolumeStart + std::string("--nb INEQUALITY@4\n") + volumeEnd(1, 0));
  EXPECT_EQ(size, 0);
}

TEST(IntegrityChecks, SurfaceCheckFiltersNothingAndMatchesOnIndexAlone) {
  SurfaceGrid g(3);
  HandSites s = g.sites();
  Vertexx* row = g.grid.suvoVertex[1];
  row[0].surf2Vertex = true;
  row[1].subdomain = 7;
  s.link(0, 1, 0.5);
  s.list(1, 2, 0.25);
  s.list(2, 1, 0.375);
  int neighbourhood = -1;
  EXPECT_EQ(g.check(1, neighbourhood),
            kSurfaceStart +
                std::string("area inconsistent: vi=1 (1), nb=1 (1), nb2=0 "
                            "darea=-0.125 len=1\n"
                            "surflen=2\n"
                            "area inconsistent: vi=2 (1), nb=0 (1), nb2=1 "
                            "darea=0.125 len=2\n"
                            "surflen=3\n") +
                surfaceEnd(0, 2));
  EXPECT_EQ(neighbourhood, 0);

  s.list(0, 2, 1.0);  // one-sided
  EXPECT_EQ(g.check(1, neighbourhood).find("--nb INEQUALITY@0\n"), std::strlen(kSurfaceStart));
  EXPECT_EQ(neighbourhood, 1);
}

// Records that break their limits are reported, never read past.
TEST(IntegrityChecks, BrokenRecordsAreReportedWithoutReadingPastThem) {
  VolumeGrid v(3);
  HandSites s = v.sites();
  s.link(0, 1, 1.0);
  v.grid.voroVertex[0].numnb = 60;  // slots 1..49 hold no neighbour
  s.list(1, 2, 1.0);                // site 2 lists nobody
  v.grid.voroVertex[2].numnb = -4;
  v.grid.vorosize = 50;  // more than the array holds
  int neighbourhood = -1, size = -1;
  std::string text = v.check(1, neighbourhood, size);
  EXPECT_EQ(text.find(kVolumeStart), 0u);
  EXPECT_NE(text.find("--nb COUNT OUT OF RANGE@0 numnb=60\n"), std::string::npos);
  EXPECT_NE(text.find("--nb COUNT OUT OF RANGE@2 numnb=-4\n"), std::string::npos);
  // Site 0: 49 empty slots; site 1: its slot to 2; two counts out of range.
  EXPECT_EQ(neighbourhood, 49 + 1 + 2);
  EXPECT_EQ(size, 0);

  // A missing face reads as size 0 on that side.
  VolumeGrid w(2);
  HandSites t = w.sites();
  t.link(0, 1, 0.5);
  w.grid.voroVertex[1].interfaces[0] = nullptr;
  text = w.check(1, neighbourhood, size);
  EXPECT_NE(text.find("area inconsistent: vi=0 (0), nb=0 (0), nb2=0 darea=0.5 len=0\n"),
            std::string::npos);
  EXPECT_EQ(size, 2);
}

TEST(IntegrityChecks, ChecksChangeNothing) {
  VolumeGrid v(3);
  HandSites s = v.sites();
  s.link(0, 1, 1.0);
  s.list(1, 2, 2.0);
  s.list(2, 1, 3.0);
  Vertexx before[3];
  for (int i = 0; i < 3; ++i) before[i] = v.grid.voroVertex[i];
  int neighbourhood = 0, size = 0;
  v.check(1, neighbourhood, size);
  v.check(1, neighbourhood, size);
  EXPECT_EQ(size, 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::memcmp(&before[i], &v.grid.voroVertex[i], sizeof(Vertexx)), 0);
  }
  EXPECT_EQ(v.grid.interfaceArray[2].area, 2.0);
}

namespace {

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

// On a generated spherical grid every neighbourhood is mutual, every size
// fault has its line, and a back-reference taken away shows as one fault at
// the site that lost it.
TEST(IntegrityChecks, GeneratedGridHasMutualNeighbourhoods) {
  QTemporaryDir dir;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(dir.path());
  quorvel::setGridSeedClock([] { return 3u; });
  quorvel::seedRandom15(3);
  VoronoiGrid grid(nullptr);
  grid.NumberOfElementsInCube = 60;
  {
    std::ostringstream log;
    quorvel::ScopedLogCapture capture(log);
    grid.generateSphericalGrid();
  }
  quorvel::setGridSeedClock(nullptr);
  QDir::setCurrent(previous);
  ASSERT_GT(grid.vorosize, 0);
  ASSERT_EQ(grid.NumberOfSurfaces, 2);

  std::ostringstream out;
  int size = -1;
  int neighbourhood = -1;
  int surface0 = -1;
  int surface1 = -1;
  {
    quorvel::ScopedLogCapture capture(out);
    neighbourhood = grid.gridIntegrityCheck(1, size);
    surface0 = grid.surfaceGridIntegrityCheck(0, 0);
    surface1 = grid.surfaceGridIntegrityCheck(1, 0);
  }
  EXPECT_EQ(neighbourhood, 0);
  EXPECT_EQ(surface0, 0);
  EXPECT_EQ(surface1, 0);
  EXPECT_EQ(countOf(out.str(), "--nb"), 0);
  EXPECT_EQ(countOf(out.str(), "No surface grid"), 0);
  EXPECT_EQ(countOf(out.str(), "area inconsistent: vi="), size);

  // Site i's neighbour b stops listing it: b's slot now names b itself,
  // which b's own check finds sound.
  int lost = -1;
  for (int i = 0; i < grid.vorosize && lost < 0; ++i) {
    Vertexx& a = grid.voroVertex[i];
    if (a.surf2Vertex || a.subdomain != 1) continue;
    for (int j = 0; j < a.numnb && lost < 0; ++j) {
      Vertexx* b = a.nb[j];
      if (b->surf2Vertex || b->subdomain != 1) continue;
      int backs = 0;
      int slot = -1;
      for (int k = 0; k < b->numnb; ++k) {
        if (b->nb[k] == &a) {
          ++backs;
          slot = k;
        }
      }
      if (backs != 1) continue;
      b->nb[slot] = b;
      lost = i;
    }
  }
  ASSERT_GE(lost, 0);
  std::ostringstream again;
  int sizeAgain = -1;
  {
    quorvel::ScopedLogCapture capture(again);
    EXPECT_EQ(grid.gridIntegrityCheck(1, sizeAgain), 1);
  }
  EXPECT_NE(again.str().find("--nb INEQUALITY@" + std::to_string(lost) + "\n"), std::string::npos);
}
