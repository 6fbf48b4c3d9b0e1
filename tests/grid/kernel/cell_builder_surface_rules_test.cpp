// The cell builder's rules for the cells next to a surface, on the unit cube
// cell of a site at the origin with its six axis neighbours at distance 1:
// triples of surface-layer candidates skipped, points and neighbours given
// from outside, and faces that take each place once.
#include <gtest/gtest.h>

#include <vector>

#include "grid/kernel/voronoi_cell_construction.h"

using quorvel::BuiltCell;
using quorvel::CellBuildSettings;
using quorvel::CellCandidate;
using quorvel::CellExtras;
using quorvel::VoronoiCellBuilder;

namespace {

const double kOrigin[3] = {0, 0, 0};

CellCandidate candidate(int index, double x, double y, double z) {
  CellCandidate c;
  c.index = index;
  c.p[0] = x;
  c.p[1] = y;
  c.p[2] = z;
  return c;
}

// Candidates 1..6: +x, -x, +y, -y, +z, -z.
std::vector<CellCandidate> axes() {
  return {candidate(1, 1, 0, 0),  candidate(2, -1, 0, 0), candidate(3, 0, 1, 0),
          candidate(4, 0, -1, 0), candidate(5, 0, 0, 1),  candidate(6, 0, 0, -1)};
}

PlaneTriplePoint given(double x, double y, double z, int first) {
  PlaneTriplePoint X;
  X.x = x;
  X.y = y;
  X.z = z;
  X.sites[0] = first;
  X.sites[1] = 7;
  X.sites[2] = -1;
  return X;
}

const quorvel::BuiltFace* faceOf(const BuiltCell& cell, int neighbour) {
  for (const quorvel::BuiltFace& f : cell.faces) {
    if (f.neighbour == neighbour) return &f;
  }
  return nullptr;
}

TEST(CellBuilderSurfaceRules, TriplesOfSurfaceLayerCandidatesFormNoPoint) {
  std::vector<CellCandidate> c = axes();
  for (int k : {0, 2, 4}) c[k].surfaceVertex = 1;  // +x, +y, +z
  struct Case {
    bool skip;
    int points;
  } cases[] = {{false, 8}, {true, 7}};  // only the corner (1/2, 1/2, 1/2) needs all three
  for (const Case& t : cases) {
    CellBuildSettings s;
    s.skipSurfaceVertexTriples = t.skip;
    VoronoiCellBuilder builder(s);
    BuiltCell cell;
    builder.build(kOrigin, c.data(), 6, cell);
    EXPECT_EQ(cell.pointCount, t.points) << t.skip;
    int positive = 0;
    for (const PlaneTriplePoint& X : builder.points()) positive += X.x > 0 && X.y > 0 && X.z > 0;
    EXPECT_EQ(positive, t.skip ? 0 : 1);
  }
  // Two of three flagged: every corner stays.
  c[4].surfaceVertex = 0;
  CellBuildSettings s;
  s.skipSurfaceVertexTriples = true;
  VoronoiCellBuilder builder(s);
  BuiltCell cell;
  builder.build(kOrigin, c.data(), 6, cell);
  EXPECT_EQ(cell.pointCount, 8);
}

TEST(CellBuilderSurfaceRules, PointsFormedWithAnOuterPartnersPlaneAreCounted) {
  std::vector<CellCandidate> c = axes();
  c[0].surf2Vertex = 1;
  VoronoiCellBuilder builder;
  BuiltCell cell;
  builder.build(kOrigin, c.data(), 6, cell);
  // +x with one of +-y and one of +-z; the other triples with +x are parallel.
  EXPECT_EQ(cell.surfacePlanePoints, 4);
}

TEST(CellBuilderSurfaceRules, GivenPointsJoinTheFacesButNameNoNeighbour) {
  CellExtras extras;
  extras.points.push_back(given(0.5, 0.5, 0.5, -99));  // at a corner of the cube
  extras.points.push_back(given(0.5, 0.0, 0.0, -98));  // inside face +x
  extras.points.push_back(given(0.5, 0.0, 0.0, -99));  // the same place again
  struct Case {
    bool distinct;
    int cornersOfPlusX;
  } cases[] = {{false, 7}, {true, 5}};
  for (const Case& t : cases) {
    CellBuildSettings s;
    s.distinctFaceCorners = t.distinct;
    VoronoiCellBuilder builder(s);
    BuiltCell cell;
    const std::vector<CellCandidate> c = axes();
    builder.build(kOrigin, c.data(), 6, extras, cell);
    EXPECT_EQ(cell.pointCount, 8 + 3);
    ASSERT_EQ(cell.faces.size(), 6u);  // the given points' site 7 is no neighbour
    const quorvel::BuiltFace* plusX = faceOf(cell, 1);
    ASSERT_NE(plusX, nullptr);
    EXPECT_EQ(plusX->count, t.cornersOfPlusX) << t.distinct;
    EXPECT_EQ(faceOf(cell, 2)->count, 4);
  }
}

TEST(CellBuilderSurfaceRules, GivenNeighboursFollowWhileSlotsAreFree) {
  const std::vector<CellCandidate> c = axes();
  CellExtras extras;
  extras.neighbours.push_back(candidate(3, 0, 1, 0));  // already a neighbour
  extras.neighbours.push_back(candidate(9, 1, 1, 1));  // meets the cell in one corner
  extras.points.push_back(given(0.5, 0.5, 0.5, -99));
  VoronoiCellBuilder builder;
  BuiltCell cell;
  builder.build(kOrigin, c.data(), 6, extras, cell);
  ASSERT_EQ(cell.faces.size(), 7u);
  EXPECT_EQ(cell.faces[6].neighbour, 9);
  // The corner (1/2, 1/2, 1/2) from the triple and the given one.
  EXPECT_EQ(cell.faces[6].count, 2);
  EXPECT_EQ(cell.neighboursLeftOut, 0);

  // 6 + 44 fill the 50 slots; the 45th finds none.
  for (int n : {44, 45}) {
    CellExtras many;
    for (int k = 0; k < n; ++k) many.neighbours.push_back(candidate(100 + k, 5 + k, 5, 5));
    builder.build(kOrigin, c.data(), 6, many, cell);
    EXPECT_EQ(cell.faces.size(), 50u) << n;
    EXPECT_EQ(cell.neighboursLeftOut, n - 44);
  }
}

}  // namespace
