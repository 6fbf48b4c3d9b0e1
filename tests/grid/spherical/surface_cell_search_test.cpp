// A surface cell's nearest vertices from a bucket search against the search
// of all vertices: the same corners bit for bit, on a generated sphere
// surface and on a symmetric one whose vertices have equal distances to
// several others (where the order of the search would matter).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

#include "grid/kernel/voronoi_cell_construction.h"
#include "grid/spherical/spherical_generation.h"
#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"

namespace {

std::uint64_t bitsOf(double v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Every vertex's corners both ways; returns how many vertices have two
// nearest candidates at the same distance.
int compareSearches(VoronoiGrid& g) {
  const int n = g.suvosizepart[0];
  const quorvel::SiteBuckets buckets(g.suvoVertex[0], n);
  quorvel::sphere::SurfaceCellWork all, near;
  int ties = 0;
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    quorvel::sphere::surfaceCellCorners(g, 0, i, all);
    quorvel::sphere::surfaceCellCorners(g, 0, i, near, &buckets);
    for (int k = 1; k <= 20; ++k) ties += all.list[k].distance == all.list[k - 1].distance;
    EXPECT_EQ(near.points.size(), all.points.size());
    if (near.points.size() != all.points.size()) return ties;
    for (std::size_t k = 0; k < all.points.size(); ++k) {
      EXPECT_EQ(bitsOf(near.points[k].x), bitsOf(all.points[k].x)) << "corner " << k;
      EXPECT_EQ(bitsOf(near.points[k].y), bitsOf(all.points[k].y)) << "corner " << k;
      EXPECT_EQ(bitsOf(near.points[k].z), bitsOf(all.points[k].z)) << "corner " << k;
      EXPECT_EQ(near.points[k].sites[0], all.points[k].sites[0]) << "corner " << k;
      EXPECT_EQ(near.points[k].sites[1], all.points[k].sites[1]) << "corner " << k;
    }
  }
  return ties;
}

}  // namespace

TEST(SurfaceCellSearch, BucketsGiveTheCornersOfTheFullSearch) {
  quorvel::seedRandom15(3);
  VoronoiGrid g(nullptr);
  g.NumberOfSurfaces = 1;
  g.InitialGridSpacing = 1.2 / std::pow(1500, 0.3333333333333333);
  const double centre[3] = {0.1, -0.2, 0.05};
  std::ostringstream log;
  quorvel::ScopedLogCapture capture(log);
  g.GenerateSurface(0, 1.0, centre);
  ASSERT_GT(g.suvosizepart[0], 500);
  compareSearches(g);
  if (HasFailure()) return;

  // Rings of equally spaced vertices, mirrored at the equator: each vertex
  // has pairs of candidates at exactly the same distance.
  const int perRing = 24;
  const int rings = g.suvosizepart[0] / perRing;
  int k = 0;
  for (int r = 0; r < rings; ++r) {
    const double theta = 3.141592653589793 * (r + 0.5) / rings;
    for (int j = 0; j < perRing; ++j, ++k) {
      const double phi = 2 * 3.141592653589793 * j / perRing;
      Vertexx& v = g.suvoVertex[0][k];
      v.x = std::sin(theta) * std::cos(phi);
      v.y = std::sin(theta) * std::sin(phi);
      v.z = std::cos(theta);
    }
  }
  g.suvosizepart[0] = k;
  g.surfCenter[0] = g.surfCenter[1] = g.surfCenter[2] = 0;
  EXPECT_GT(compareSearches(g), 0);
}
