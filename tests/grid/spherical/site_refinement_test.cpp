// Site refinement and repair routines on small hand-made grids.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "grid/kernel/record_arrays.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"

using quorvel::allocateRecords;

namespace {

// A grid of n sites at (k, 0, 0) with room for `room` sites, and face and
// dual-point arrays to wire cells by hand.
struct HandGrid {
  // The first n of the room slots are in use, the rest are free for insertion. Tests that insert
  // need room above n. Only x is set, so sites differ in y or z only where a test says so.
  HandGrid(int n, int room) : grid(nullptr) {
    grid.voroVertex = allocateRecords<Vertexx>(room);
    grid.vorosize = n;
    for (int k = 0; k < n; ++k) {
      grid.voroVertex[k].index = k;
      grid.voroVertex[k].x = k;
    }
    // Fixed capacity of 20 faces and 40 corners, which corner and link do not check. The arrays
    // are not enlarged here, so pointers handed out stay valid while a test wires its cells.
    grid.interfaceArray = allocateRecords<InterfaceWIN>(20);
    grid.dualmesh = allocateRecords<DualMesh>(40);
  }
  Vertexx& site(int k) { return grid.voroVertex[k]; }
  DualMesh* corner(double x, double y, double z) {
    DualMesh* c = &grid.dualmesh[grid.dualsize];
    // Takes the next free slot; the index is stored before the count goes up, so it equals the
    // position in the array.
    c->index = grid.dualsize++;
    c->x = x;
    c->y = y;
    c->z = z;
    return c;
  }
  // Gives site a a face towards b with the given corners.
  InterfaceWIN* link(int a, int b, std::initializer_list<DualMesh*> corners) {
    InterfaceWIN* f = &grid.interfaceArray[grid.interfacesize];
    f->index = grid.interfacesize++;
    // The list's own elements are const, so the pointers are copied to a vector to get a writable
    // array for assign. An empty list gives a face without corners.
    std::vector<DualMesh*> list(corners);
    f->corners.assign(list.data(), static_cast<int>(list.size()));
    f->count = static_cast<int>(list.size());
    Vertexx& s = site(a);
    // Neighbour and face share the slot numnb, which goes up only after both are set. Nothing is
    // entered at b: a two-way connection takes a second call with the sites exchanged.
    s.nb[s.numnb] = &site(b);
    s.interfaces[s.numnb] = f;
    ++s.numnb;
    return f;
  }
  // Calls one grid routine without arguments and returns what it logged. Routines that take
  // arguments are called on the grid directly.
  std::string run(void (VoronoiGrid::*op)()) {
    std::ostringstream log;
    quorvel::ScopedLogCapture capture(log);
    (grid.*op)();
    return log.str();
  }
  VoronoiGrid grid;
};

}  // namespace

TEST(SiteRefinement, RemoveFlaggedSitesKeepsUnflaggedSitesInOrder) {
  struct Case {
    // Either flag is enough for removal, but the log prints surfaceVertex alone: site 2 of the
    // second case shows as 0 and is removed all the same.
    std::vector<std::pair<bool, bool>> flags;  // surfaceVertex, surf2Vertex
    std::string log;
    // HandGrid sets x to the original position, so x still identifies a site after it has been
    // renumbered.
    std::vector<double> kept;  // x of the kept sites
  } cases[] = {
      {{{false, false}, {false, false}, {false, false}},
       "BEFORE removal:\n0 0 0 \nAFTER removal:\n0 0 0 \n",
       {0, 1, 2}},
      {{{false, false}, {true, false}, {false, true}, {true, true}, {false, false}},
       "BEFORE removal:\n0 1 0 1 0 \nAFTER removal:\n0 0 \n",
       {0, 4}},
  };
  for (const Case& c : cases) {
    HandGrid h(static_cast<int>(c.flags.size()), 10);
    for (std::size_t k = 0; k < c.flags.size(); ++k) {
      h.site(static_cast<int>(k)).surfaceVertex = c.flags[k].first;
      h.site(static_cast<int>(k)).surf2Vertex = c.flags[k].second;
    }
    EXPECT_EQ(h.run(&VoronoiGrid::removeFlaggedSites), c.log);
    // Stops on a wrong count, because the loop below uses it to index kept.
    ASSERT_EQ(h.grid.vorosize, static_cast<int>(c.kept.size()));
    for (int k = 0; k < h.grid.vorosize; ++k) {
      EXPECT_EQ(h.site(k).x, c.kept[k]);
      EXPECT_EQ(h.site(k).index, k);  // renumbered to its new position
    }
  }
}

TEST(SiteRefinement, SharedCornerMovesTowardTheFirstSurfaceNeighbourOnce) {
  HandGrid h(3, 3);
  // Site 0 is the one inner site; sites 1 and 2 serve as its surface neighbours.
  h.grid.innervorosize = 1;
  h.site(1).surfaceVertex = true;
  h.site(2).surfaceVertex = true;
  h.site(2).y = 2;
  // Lies on both faces of site 0. The first face moves it by (0.5, 0, 0) to (1.0, 0.5, 0). A
  // second move, by half of (2, 2, 0), would take it to (2.0, 1.5, 0).
  DualMesh* shared = h.corner(0.5, 0.5, 0);
  DualMesh* own = h.corner(0.5, -0.5, 0);
  h.link(0, 1, {shared, own});
  h.link(0, 2, {shared});
  EXPECT_EQ(h.run(&VoronoiGrid::adjust2surface), "adjust2surface ...\n");
  // Site 1 - site 0 = (1, 0, 0): half of it, once.
  EXPECT_DOUBLE_EQ(shared->x, 1.0);
  EXPECT_DOUBLE_EQ(shared->y, 0.5);
  EXPECT_DOUBLE_EQ(own->x, 1.0);
  // The flag marks a corner as moved, and so keeps the second face from moving it again.
  EXPECT_EQ(shared->flag, 1);
}

TEST(SiteRefinement, RefinementInsertsOneSiteForCornersCloseTogether) {
  HandGrid h(2, 10);
  h.grid.InitialGridSpacing = 1.0;  // corners within 0.35 of an inserted site are skipped
  h.site(0).refinementLevel = 3;
  // The corner at y=0 becomes site 2. The one at y=0.2 is only 0.2 from it and is skipped, and the
  // one at y=2 becomes site 3. Site 1 is 1.0 from the point, outside the radius of 0.5.
  h.link(0, 1, {h.corner(0.5, 0, 0), h.corner(0.5, 0.2, 0), h.corner(0.5, 2, 0)});
  const double point[3] = {0, 0, 0};
  h.grid.refineNearPointInSubdomain(0, point, 0.5);
  ASSERT_EQ(h.grid.vorosize, 4);
  EXPECT_EQ(h.site(2).index, 2);
  EXPECT_DOUBLE_EQ(h.site(2).y, 0.0);
  EXPECT_DOUBLE_EQ(h.site(3).y, 2.0);
  // One more than the level 3 of site 0, whose faces supplied the corners.
  EXPECT_EQ(h.site(2).refinementLevel, 4);
  EXPECT_EQ(h.site(3).subdomain, 0);
  // Nothing near the point in another subdomain, or too far away.
  h.grid.refineNearPointInSubdomain(1, point, 0.5);
  // The nearest site is 9 away, far beyond the radius.
  const double far[3] = {10, 0, 0};
  h.grid.refineNearPointInSubdomain(0, far, 0.5);
  EXPECT_EQ(h.grid.vorosize, 4);
}

TEST(SiteRefinement, RefinementStopsAtTheEndOfTheSiteArray) {
  // One free slot for two corners: the first takes it, the second meets the full array.
  HandGrid h(2, 3);
  // Keeps the spacing rule out of the way, so that the corner 1.0 from the inserted site is
  // refused for lack of room and not for closeness.
  h.grid.InitialGridSpacing = 0.01;
  h.link(0, 1, {h.corner(0.5, 0, 0), h.corner(0.5, 1, 0)});
  const double point[3] = {0, 0, 0};
  std::ostringstream log;
  {
    quorvel::ScopedLogCapture capture(log);
    h.grid.refineNearPointInSubdomain(0, point, 0.5);
  }
  EXPECT_EQ(h.grid.vorosize, 3);
  EXPECT_EQ(log.str(), "The site array is full; no more sites are inserted.\n");
}

// The sites of surface row 1 near the point get a site at each corner of
// their faces, unless one inserted by this call lies close by; surface-layer
// sites, sites far off and sites outside the row take no part.
TEST(SiteRefinement, RefinementNearAPointOfASurfaceRow) {
  HandGrid h(5, 12);
  h.grid.InitialGridSpacing = 1.0;  // corners within 0.35 of an inserted site are skipped
  h.site(0).refinementLevel = 3;
  // Of these three corners, y=0 and y=2 yield sites, while y=0.2 is too close to the first. The y
  // values 5, 7 and 9 below mark the sites that must contribute nothing.
  h.link(0, 1, {h.corner(0.5, 0, 0), h.corner(0.5, 0.2, 0), h.corner(0.5, 2, 0)});
  h.site(1).x = 0.1;  // near, but on the surface layer
  h.site(1).surfaceVertex = true;
  h.link(1, 0, {h.corner(0.1, 5, 0)});
  h.link(2, 0, {h.corner(2, 7, 0)});  // in the row, but beyond the radius
  h.site(3).x = 0.2;                  // near, but not in the row
  h.link(3, 0, {h.corner(0.2, 9, 0)});
  h.grid.surfaceSites = allocateRecords<Vertexx**>(2);
  // Three entries are used and three are spare, because the routine appends each new site to the
  // row as well.
  h.grid.surfaceSites[1] = allocateRecords<Vertexx*>(6);
  for (int k = 0; k < 3; ++k) h.grid.surfaceSites[1][k] = &h.site(k);
  h.grid.DomainSize = allocateRecords<int>(2);
  h.grid.DomainSize[1] = 3;
  const double point[3] = {0, 0, 0};
  h.grid.refineNearPointOnSurface(1, point, 0.5);
  ASSERT_EQ(h.grid.vorosize, 7);
  // The row grows by the same two sites as the grid, from 3 to 5.
  ASSERT_EQ(h.grid.DomainSize[1], 5);
  const double ys[2] = {0.0, 2.0};
  for (int k = 0; k < 2; ++k) {
    const Vertexx& v = h.site(5 + k);
    // Compares addresses: the row points into the site array and holds no copies.
    EXPECT_EQ(h.grid.surfaceSites[1][3 + k], &v);
    EXPECT_EQ(v.index, 5 + k);
    EXPECT_DOUBLE_EQ(v.x, 0.5);
    EXPECT_DOUBLE_EQ(v.y, ys[k]);
    // The subdomain is the number of the row passed in.
    EXPECT_EQ(v.subdomain, 1);
    EXPECT_EQ(v.refinementLevel, 4);
  }
  quorvel::releaseRows(h.grid.surfaceSites);
}

TEST(SiteRefinement, SurfaceRefinementProjectsOntoTheSphere) {
  VoronoiGrid grid(nullptr);
  grid.NumberOfSurfaces = 1;
  grid.InitialGridSpacing = 1.0;
  grid.suvoVertex = allocateRecords<Vertexx*>(1);
  grid.suvoVertex[0] = allocateRecords<Vertexx>(5);
  grid.suvosizepart = allocateRecords<int>(1);
  grid.suvosizepart[0] = 2;
  grid.surfCenter = allocateRecords<double>(3);
  // The sphere is centred at (0, 0, 1) with radius 2, so the row's vertices (0, 0, 3) and (2, 0,
  // 1) both lie on it.
  grid.surfCenter[2] = 1.0;
  grid.surfRadius = allocateRecords<double>(1);
  grid.surfRadius[0] = 2.0;
  grid.surfdualmesh = allocateRecords<DualMesh*>(1);
  grid.surfdualmesh[0] = allocateRecords<DualMesh>(4);
  grid.surfinterfaceArray = allocateRecords<InterfaceWIN*>(1);
  grid.surfinterfaceArray[0] = allocateRecords<InterfaceWIN>(2);
  Vertexx* row = grid.suvoVertex[0];
  row[0].z = 3.0;
  row[1].x = 2.0;
  row[1].z = 1.0;
  DualMesh* d = grid.surfdualmesh[0];
  // Two corners near the sphere, 0.05 apart: the second is not inserted.
  d[0].x = 1.4;
  d[0].z = 1.0 + 1.4;
  d[1].x = 1.4;
  d[1].y = 0.05;
  d[1].z = 1.0 + 1.4;
  InterfaceWIN* e = grid.surfinterfaceArray[0];
  DualMesh* c0[2] = {&d[0], &d[1]};
  // The second face names the same corners in reverse, so each is met twice; still only one vertex
  // may be added.
  DualMesh* c1[2] = {&d[1], &d[0]};
  e[0].corners.assign(c0, 2);
  e[0].count = 2;
  e[1].corners.assign(c1, 2);
  e[1].count = 2;
  row[0].nb[0] = &row[1];
  row[0].interfaces[0] = &e[0];
  row[0].nb[1] = &row[1];
  row[0].interfaces[1] = &e[1];
  row[0].numnb = 2;
  const double point[3] = {0, 0, 3};
  grid.refineSurfaceNearPoint(0, point, 0.5);
  ASSERT_EQ(grid.suvosizepart[0], 3);
  const Vertexx& w = row[2];
  EXPECT_EQ(w.index, 2);
  EXPECT_TRUE(w.surfaceVertex);
  // The distance from the centre must be the radius. The next check, x equal to z - 1, shows that
  // the projection kept the direction.
  EXPECT_NEAR(std::hypot(w.x, w.y, w.z - 1.0), 2.0, 1e-12);
  EXPECT_NEAR(w.x, w.z - 1.0, 1e-12);
}

TEST(SiteRefinement, MutualNeighbourhoodsGetTheSharedFace) {
  HandGrid h(3, 3);
  InterfaceWIN* f01 = h.link(0, 1, {h.corner(0.5, 0, 0)});
  h.link(1, 0, {h.corner(0.5, 0, 0)});
  // Site 2 has no link back to site 0. The routine adds one and reuses this very face, which the
  // pointer comparison below confirms.
  InterfaceWIN* f02 = h.link(0, 2, {h.corner(1, 1, 0)});
  h.run(&VoronoiGrid::makeNeighborhoodsMutual);
  EXPECT_EQ(h.site(0).numnb, 2);
  EXPECT_EQ(h.site(1).numnb, 1);  // already mutual: unchanged
  EXPECT_EQ(h.site(0).interfaces[0], f01);
  ASSERT_EQ(h.site(2).numnb, 1);
  EXPECT_EQ(h.site(2).nb[0], &h.site(0));
  EXPECT_EQ(h.site(2).interfaces[0], f02);
}

TEST(SiteRefinement, SubdomainsGrowByOneStepAndCountEachSiteOnce) {
  HandGrid h(4, 4);
  h.grid.NumberOfSurfaces = 2;
  // Here -1 stands for a site without a subdomain yet.
  const short start[4] = {0, -1, -1, 1};
  for (int k = 0; k < 4; ++k) h.site(k).subdomain = start[k];
  // The faces have no corners, since growth follows the neighbour lists alone. Site 1 gets 0 from
  // site 0 and site 2 gets 1 from site 3; site 2 must not get 0 by way of the newly assigned site
  // 1.
  h.link(0, 1, {});
  h.link(1, 2, {});
  h.link(3, 2, {});
  h.run(&VoronoiGrid::growSubdomains);
  EXPECT_EQ(h.site(1).subdomain, 0);
  EXPECT_EQ(h.site(2).subdomain, 1);  // not reached from subdomain 0 in one step
  // Sites 0 and 1 make two in subdomain 0, sites 2 and 3 two in subdomain 1.
  EXPECT_EQ(h.grid.DomainSize[0], 2);
  EXPECT_EQ(h.grid.DomainSize[1], 2);
}

TEST(SiteRefinement, NormalisedFlagsLeaveNoSubdomainZero) {
  HandGrid h(4, 4);
  const short sub[4] = {0, 1, 1, 2};
  for (int k = 0; k < 4; ++k) {
    h.site(k).subdomain = sub[k];
    // Every flag starts set, so a false result shows that the routine cleared it.
    h.site(k).surfaceVertex = true;
    h.site(k).surf2Vertex = true;
  }
  // The only link joins subdomains 1 and 2. Both its ends stay flagged, site 3 too, although it
  // has no link of its own; sites 0 and 1 have no neighbour and lose the flag.
  h.link(2, 3, {});
  h.run(&VoronoiGrid::normalizeSubdomainFlags);
  const bool flagged[4] = {false, false, true, true};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NE(h.site(k).subdomain, 0);
    EXPECT_EQ(h.site(k).surfaceVertex, flagged[k]) << k;
  }
  EXPECT_EQ(h.site(0).subdomain, 1);
}

TEST(SiteRefinement, DatasetIndexIsStored) {
  VoronoiGrid grid(nullptr);
  grid.setDatasetIndex(7);
  EXPECT_EQ(grid.datasetIndex, 7);
}
