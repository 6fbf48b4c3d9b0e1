/*
 * Checks how track locations get a region label and a distance to a surface, and how labelled rows
 * are classified, summed and printed. The labelling tests combine FlatMesh, whose distances can be
 * worked out by hand, with a small voxel volume that says what is inside; at builds their
 * locations. The classification tests skip that stage, as row puts labels and distances straight
 * into a table. Messages go to a string stream so that their exact text can be compared.
 */
#include "tracking/cell_track_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>

namespace {

// A flat square of 3 x 3 vertices 50 um apart at realZ 20, as a fan of eight
// triangles around the centre vertex 4, which is every triangle's first corner.
struct FlatMesh {
  // Vertices and triangles point at each other by address, so neither vector may grow after
  // construction, and a copy of the mesh would still point into the first one.
  std::vector<TesselationVertex> v{9};
  std::vector<TesselationTriangle> t{8};
  FlatMesh() {
    for (int i = 0; i < 9; ++i) {
      v[i].index = i;
      // Column and row come from the index: vertex 5 has column 2 and row 1 and lies at (100, 50).
      v[i].realX = 50.0 * (i % 3);
      v[i].realY = 50.0 * (i / 3);
      v[i].realZ = 20.0;
      v[i].x = v[i].realX / 100;
    }
    // The outer vertices in order around the centre. The modulo closes the fan: k = 7 joins vertex
    // 3 to vertex 0.
    const int ring[8] = {0, 1, 2, 5, 8, 7, 6, 3};
    for (int k = 0; k < 8; ++k) {
      TesselationTriangle& tri = t[k];
      tri.index = k;
      tri.interior = true;
      tri.corners = {&v[4], &v[ring[k]], &v[ring[(k + 1) % 8]]};
      // Each triangle is registered with its corners as well, so the centre ends up with eight
      // triangles and each outer vertex with two.
      for (TesselationVertex* c : tri.corners) c->triangles[c->triangleCount++] = &tri;
    }
  }
};

TrackLocation at(double x, double y, double z, int ix = 1, int iy = 1, int iz = 1) {
  TrackLocation t;
  t.trackId = 1;
  t.x = 0.5;  // present
  t.realX = x;
  t.realY = y;
  t.realZ = z;
  t.ix = ix;
  t.iy = iy;
  t.iz = iz;
  return t;
}

TEST(CellTrackAnalysis, RegionsAndDistancesNearAFlatMesh) {
  FlatMesh mesh;
  quorvel::Volume<unsigned char> volume(10, 10, 10, 0);
  volume.at(2, 2, 2) = 1;  // the inside voxel
  volume.at(9, 3, 3) = 1;
  // Label 1 means closer than 10 to the surface on either side. From there on it is 0 outside and
  // 2 inside, where the distance is negative. The limit itself is no longer near: 9.99 gives 1 and
  // 10.0 gives 0.
  struct Case {
    const char* what;
    TrackLocation loc;
    int label;
    double distance;
  };
  // The 15.0 is the length from (0, 0, 25) to (10, 10, 20), the root of 100 + 100 + 25. In the
  // last case ix is clamped from 1000 to 9 and meets the inside voxel (9, 3, 3), whereas a depth
  // of 1000 is not pulled back in and counts as outside.
  const Case cases[] = {
      {"9.99 above, outside", at(50, 50, 29.99), 1, 9.99},
      {"10.0 above, outside", at(50, 50, 30.0), 0, 10.0},
      {"8 below, inside", at(50, 50, 12.0, 2, 2, 2), 1, -8.0},
      {"25 below, inside", at(50, 50, -5.0, 2, 2, 2), 2, -25.0},
      // Near vertex 0, which is only ever a second or third corner: the
      // nearest sample is 0.8 of the way from the centre, (10, 10, 20).
      {"above an unsampled corner", at(0, 0, 25.0), 0, 15.0},
      {"left of the volume", at(50, 50, 40.0, -3, 2, 2), 0, 20.0},
      {"beyond its depth", at(50, 50, 40.0, 2, 2, 1000), 0, 20.0},
      {"clamped into the last column", at(50, 50, 40.0, 1000, 3, 3), 2, -20.0},
  };
  TrackTable table(2);
  table[0].resize(1);  // row 0: no track
  for (const Case& c : cases) table[1].push_back(c.loc);
  TrackRegionInput in;
  in.binaryVolume = &volume;
  in.xrange = 10;
  in.yrange = 10;
  in.vertices = mesh.v.data();
  in.vertexCount = 9;
  std::ostringstream os;
  // The number after the table is the highest row index, not the number of rows; the next one is
  // the number of steps.
  labelTrackLocations(table, 1, int(table[1].size()), in, os);
  EXPECT_EQ(os.str(), "");
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].what);
    EXPECT_EQ(table[1][k].RegionLabel, cases[k].label);
    EXPECT_NEAR(table[1][k].DistanceToSurface, cases[k].distance, 1e-9);
  }
  // The clamped index is written back into the location.
  EXPECT_EQ(table[1][7].ix, 9);
  // A location that is not part of a track keeps its initial label.
  EXPECT_EQ(table[0][0].RegionLabel, -1);
}

// Extents from a file: with no column there is nothing to clamp to, and the
// smallest int must not be stepped below.
TEST(CellTrackAnalysis, ExtentsWithoutColumnsLeaveTheIndicesToTheVolume) {
  FlatMesh mesh;
  quorvel::Volume<unsigned char> volume(4, 4, 4, 1);
  // Clamping to extent - 1 with an extent of 0 would turn the first location's ix from 2 into -1
  // and put it outside. For the smallest int that subtraction would overflow.
  const int extents[] = {0, -1, std::numeric_limits<int>::min()};
  for (int extent : extents) {
    SCOPED_TRACE(extent);
    TrackTable table(2);
    table[1] = {at(50, 50, 40.0, 2, 3, 1), at(50, 50, 40.0, 7, -2, 1)};
    TrackRegionInput in;
    in.binaryVolume = &volume;
    in.xrange = extent;
    in.yrange = extent;
    in.vertices = mesh.v.data();
    in.vertexCount = 9;
    std::ostringstream os;
    labelTrackLocations(table, 1, 2, in, os);
    EXPECT_EQ(table[1][0].ix, 2);
    EXPECT_EQ(table[1][0].iy, 3);
    EXPECT_EQ(table[1][0].RegionLabel, 2);  // inside the volume, 20 below the mesh
    EXPECT_EQ(table[1][1].ix, 7);
    EXPECT_EQ(table[1][1].iy, -2);
    // All voxels are 1, so this 0 can only come from the indices lying outside the volume.
    EXPECT_EQ(table[1][1].RegionLabel, 0);
  }
}

TEST(CellTrackAnalysis, NearestVertexSkipsVerticesOnBoundaryTriangles) {
  FlatMesh mesh;
  const std::array<double, 3> p = {50, 50, 25};
  EXPECT_EQ(nearestInteriorVertex(mesh.v.data(), 9, p), &mesh.v[4]);
  // One boundary triangle is enough to exclude a vertex, even the centre with seven interior
  // triangles left. Vertex 1 would have been as near as 3, 5 and 7.
  mesh.t[0].interior = false;  // (4, 0, 1): the centre, 0 and 1 drop out
  // 3, 5 and 7 are equally near: the first wins.
  EXPECT_EQ(nearestInteriorVertex(mesh.v.data(), 9, p), &mesh.v[3]);
  TesselationVertex lone;  // without triangles it qualifies
  lone.realZ = 25;
  EXPECT_EQ(nearestInteriorVertex(&lone, 1, {0, 0, 0}), &lone);
  // Without triangles there is nothing to sample, and the starting value of the search comes back.
  EXPECT_EQ(sampledSurfaceDistance(lone, {0, 0, 0}), kFarDistance);
  EXPECT_EQ(nearestInteriorVertex(mesh.v.data(), 0, p), nullptr);
}

TEST(CellTrackAnalysis, WithoutSurfaceTheDistanceIsTheSearchStart) {
  quorvel::Volume<unsigned char> volume(4, 4, 4, 0);
  volume.at(1, 1, 1) = 1;
  TrackTable table(1);
  table[0] = {at(5, 5, 5, 1, 1, 1), at(5, 5, 5, 0, 0, 0)};
  TrackRegionInput in;
  in.binaryVolume = &volume;
  // No vertices are set, so there is no surface to measure against. The voxel still decides the
  // sign, and a distance this large can never give label 1.
  in.xrange = in.yrange = 4;
  std::ostringstream os;
  labelTrackLocations(table, 0, 2, in, os);
  EXPECT_EQ(table[0][0].RegionLabel, 2);
  EXPECT_EQ(table[0][0].DistanceToSurface, -kFarDistance);
  EXPECT_EQ(table[0][1].RegionLabel, 0);
  EXPECT_EQ(table[0][1].DistanceToSurface, kFarDistance);
}

TEST(CellTrackAnalysis, RowThirtyAnnouncesItself) {
  quorvel::Volume<unsigned char> volume(4, 4, 4, 0);
  // 31 rows make index 30 valid. The rows before it hold one empty location each and print
  // nothing.
  TrackTable table(31, std::vector<TrackLocation>(1));
  table[30][0] = at(1, 1, 1);
  table[30][0].trackId = 30;
  TrackRegionInput in;
  in.binaryVolume = &volume;
  std::ostringstream os;
  labelTrackLocations(table, 30, 1, in, os);
  EXPECT_EQ(os.str(), "30\n");
}

TEST(CellTrackAnalysis, SurfaceStatistics) {
  std::vector<TesselationVertex> v(3);
  v[0].x = 3;
  v[1].y = 6;
  v[2].z = 9;
  v[0].neighbours[0] = &v[1];
  v[0].neighbourCount = 1;
  v[1].neighbours[0] = &v[2];
  v[1].neighbourCount = 1;
  const SurfaceStatistics s = surfaceStatistics(v.data(), 3);  // vertex 2 has no neighbour
  // The centre is the mean of the three vertices: 3 / 3, 6 / 3 and 9 / 3.
  EXPECT_EQ(s.centerOfGC, (std::array<double, 3>{1, 2, 3}));
  // |(3,0,0) - (0,6,0)| + |(0,6,0) - (0,0,9)|, divided by 50.0 as always.
  EXPECT_DOUBLE_EQ(s.Averagedist2nb, (std::sqrt(45.0) + std::sqrt(117.0)) / 50.0);
  // An empty surface gives zeros, not the NaN of a division by its count.
  const SurfaceStatistics none = surfaceStatistics(nullptr, 0);
  EXPECT_EQ(none.centerOfGC, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(none.Averagedist2nb, 0.0);
}

// A row of labels; -9 marks a step without a location.
std::vector<TrackLocation> row(int id, std::vector<int> labels, double firstD = 0,
                               double lastD = 0) {
  std::vector<TrackLocation> r(labels.size());
  int last = -1;
  for (size_t k = 0; k < labels.size(); ++k)
    if (labels[k] != -9) {
      // The x position is the step plus one, so a printed line shows which step it came from.
      r[k] = at(1 + k, 2, 3);
      r[k].trackId = id;
      r[k].RegionLabel = labels[k];
      // The first location gets firstD and all later ones lastD, so the final location carries
      // lastD wherever the row ends. A row with a single location holds only firstD.
      r[k].DistanceToSurface = last < 0 ? firstD : lastD;
      last = int(k);
    }
  // Record 0 carries the row's id even when step 0 has no location, so labels must not be empty.
  r[0].trackId = id;
  return r;
}

TEST(CellTrackAnalysis, ClassificationTable) {
  // A code is the start label, a label in between and the end label: row 3 runs 1, 0, 2 and counts
  // as 102. A track is followed from its first location up to the first absence, so row 2 ends in
  // 2 and its later 1 is ignored.
  TrackTable table = {
      row(0, {-9, -9, -9, -9, -9}),  // id never read
      row(1, {0, 0, 0, -9, -9}, 3.0, 7.0),
      row(2, {0, 1, 2, -9, 1}),
      row(3, {1, 0, 2, -9, -9}),
      row(4, {-9, -9, 0, 1, 1, -9, 2}),  // steps 2, 3, 4 and 6
      row(5, {2, 2, 2, 2, 2}),           // present to the last step
      row(6, {0, -9, -9, -9, -9}, 5.0),  // one location: first is last
      row(7, {0, 2, 1, 0, -9}),          // S0 V2 E0: counted as num020
  };
  // row stored the id 0 here; -1 marks the row as holding no track.
  table[0][0].trackId = -1;
  table[4].resize(5);  // step 6 lies beyond the table of 5 steps
  std::ostringstream os;
  const TrackClassification c = classifyTracks(table, 7, 5, os);
  // Rows 1 and 6, which never leave region 0.
  EXPECT_EQ(c.counts["000"], 2);
  EXPECT_EQ(c.counts["012"], 1);
  EXPECT_EQ(c.counts["102"], 1);
  EXPECT_EQ(c.counts["011"], 1);
  EXPECT_EQ(c.counts["222"], 1);
  EXPECT_EQ(c.counts["020"], 1);
  int total = 0;
  for (int n : c.counts.counts) total += n;
  // Rows 1 to 7 count once each. The codes checked above already add up to 7, so every other
  // counter is zero.
  EXPECT_EQ(total, 7);
  EXPECT_EQ(c.count000, 2);
  // Only the two 000 tracks enter the distance sums: 3 and 5 for the first location, 7 and 5 for
  // the last. Row 6 gives its single distance to both.
  EXPECT_EQ(c.firstDistanceSum, 3.0 + 5.0);
  EXPECT_EQ(c.lastDistanceSum, 7.0 + 5.0);
  const std::string out = os.str();
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(out.rfind("Track-ID Timestep x y z RegionLabel DistanceToSurface\n", 0), 0u);
  // The columns follow the header: id, step, position, label, distance. A blank line closes each
  // track.
  EXPECT_NE(out.find("2 0 1 2 3 0 0\n2 1 2 2 3 1 0\n2 2 3 2 3 2 0\n\n"), std::string::npos);
  EXPECT_NE(out.find("4 2 3 2 3 0 0\n4 3 4 2 3 1 0\n4 4 5 2 3 1 0\n\n"), std::string::npos);
  EXPECT_EQ(out.find("2 4 "), std::string::npos);  // after the first absence

  // V is -1 when no other region was visited, which cannot be true of a track from 0 to 1; row 4
  // shows such a track counted as 011.
  EXPECT_EQ(trackClassIndex(0, -1, 1), -1);  // never counted
  EXPECT_STREQ(kTrackClasses[trackClassIndex(1, 0, 2)].code, "102");
}

TEST(CellTrackAnalysis, SummarySums) {
  TrackClassification c;
  // The three tracks are 012, 111 and 211: one start in each region, one end in region 2 and two
  // in region 1.
  c.counts.add(0, 1, 2);
  c.counts.add(1, -1, 1);
  c.counts.add(2, 1, 1);
  // Set apart from the counters, which hold no 000 track. The averages divide by this field: 3 / 2
  // = 1.5 and 5 / 2 = 2.5.
  c.count000 = 2;
  c.firstDistanceSum = 3;
  c.lastDistanceSum = 5;
  std::ostringstream os;
  writeClassificationSummary(c, os);
  const std::string s = os.str();
  EXPECT_NE(s.find("num012=1\n--------\nnum111=1\n"), std::string::npos);
  EXPECT_NE(s.find("# cell tracks starting in domain 0 = 1\n"
                   "# cells tracks starting in domain 2 = 1\n"
                   "# cells tracks ending   in domain 0 = 0\n"
                   "# cells tracks ending   in domain 2 = 1\n"
                   "-------------\n"
                   "# cells tracks starting in domain 1 = 1\n"
                   "# cells tracks ending   in domain 1 = 2\n"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("Average FirstLocationDistSurface=1.5\nAverage LastLocationDistSurface=2.5\n"),
            std::string::npos);
}

// Every counter holds its own power of two, so each line shows which
// counter it prints and each sum which counters it adds.
TEST(CellTrackAnalysis, SummaryPrintsAndAddsEveryCounterInItsPlace) {
  const char* codes[] = {"000", "010", "011", "012", "020", "021", "022", "111",
                         "112", "110", "100", "101", "102", "121", "122", "120",
                         "222", "212", "210", "211", "202", "200", "201"};
  std::map<std::string, int> value;
  TrackClassification c;
  int bit = 1;
  for (const char* code : codes) {
    const int S = code[0] - '0', E = code[2] - '0';
    // A middle digit that repeats the first means no other region was visited, so 110 becomes S =
    // 1, V = -1, E = 0.
    const int V = code[1] == code[0] ? -1 : code[1] - '0';
    const int k = trackClassIndex(S, V, E);
    // A negative index would write outside the counters.
    ASSERT_GE(k, 0) << code;
    c.counts.counts[k] = value[code] = bit;
    // With distinct powers of two no two sets of counters share a sum: 000, 010, 011 and 012 give
    // 1 + 2 + 4 + 8 = 15. The 23 codes reach 2^22, which fits an int.
    bit <<= 1;
  }
  auto v = [&](std::initializer_list<const char*> summands) {
    int sum = 0;
    // at throws on a mistyped code, where operator[] would quietly add 0.
    for (const char* code : summands) sum += value.at(code);
    return std::to_string(sum);
  };
  auto lines = [&](std::initializer_list<const char*> list) {
    std::string text;
    for (const char* code : list) text += std::string("num") + code + "=" + v({code}) + "\n";
    return text;
  };
  std::ostringstream os;
  writeClassificationSummary(c, os);
  // The classes in the last list, such as 020 and 102, enter none of the start and end sums.
  const std::string expected =
      "Cell behaviour classification:\n==============================\n" +
      lines({"000", "010", "011", "012"}) + "--------\n" +
      lines({"111", "112", "110", "100", "101", "121", "122"}) + "--------\n" +
      lines({"222", "212", "210", "211"}) + "============\n" +
      "# cell tracks starting in domain 0 = " + v({"000", "010", "011", "012"}) + "\n" +
      "# cells tracks starting in domain 2 = " + v({"222", "212", "210", "211"}) + "\n" +
      "# cells tracks ending   in domain 0 = " + v({"000", "010", "210", "110", "100"}) + "\n" +
      "# cells tracks ending   in domain 2 = " + v({"222", "212", "012", "112", "122"}) + "\n" +
      "-------------\n" + "# cells tracks starting in domain 1 = " +
      v({"111", "112", "110", "100", "101", "121", "122"}) + "\n" +
      "# cells tracks ending   in domain 1 = " + v({"111", "011", "101", "121", "211"}) + "\n" +
      "============\n" +
      "----the following should be zero, otherwise the border region is two thin :----\n" +
      lines({"020", "021", "022", "102", "120", "202", "200", "201"});
  // Only the beginning is compared, because the averages follow this text; SummarySums covers
  // them.
  EXPECT_EQ(os.str().substr(0, expected.size()), expected);
}

TEST(CellTrackAnalysis, DwellTimeDividesByTheNumberOfIds) {
  TrackTable table = {row(0, {-9, -9, -9}), row(1, {0, 0, -9}), row(2, {0, -9, 0})};
  table[0][0].trackId = -1;
  // Four locations are counted, two per track, and the gap in row 2 adds nothing. The divisor is 3
  // although only two rows hold tracks.
  EXPECT_DOUBLE_EQ(averageDwellTime(table, 2, 3, 3), 4.0 / 3);
}

}  // namespace
