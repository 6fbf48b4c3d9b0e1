// Sorts and selections of candidate lists against the standard library.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "grid/voronoi_grid.h"
#include "platform/log.h"
#include "platform/random15.h"

namespace {

using List = std::vector<NeighborCandidate>;

// Entries carry their original position in index and a tag in flag, so a
// test can see that whole entries moved together.
List makeList(const std::string& shape, int n) {
  List list(static_cast<std::size_t>(n));
  // The seed depends on the size and the length of the shape name, so a repeated call rebuilds the
  // same list. Tests lean on this when they build the expected order and the list under test in
  // separate calls.
  quorvel::seedRandom15(static_cast<unsigned>(n * 7 + shape.size()));
  for (int k = 0; k < n; ++k) {
    double d = 0;
    if (shape == "random") d = quorvel::random15() / 327.67;
    if (shape == "sorted") d = 0.5 * k;
    if (shape == "reversed") d = 0.5 * (n - k);
    if (shape == "equal") d = 1.25;
    // Three possible keys, 0, 1 and 2, so a list of 51 or more is full of ties.
    if (shape == "duplicated") d = quorvel::random15() % 3;
    // For n = 51 the split is at 25: 25 entries of 2.0, then 26 of 1.0.
    if (shape == "two runs") d = k < n / 2 ? 2.0 : 1.0;
    list[k].index = k;
    list[k].distance = d;
    // The remainder keeps the tag within a byte, and expectWholeEntries can recompute it from
    // index alone.
    list[k].flag = static_cast<std::uint8_t>(k % 251);
  }
  return list;
}

const char* const kShapes[] = {"random", "sorted", "reversed", "equal", "duplicated", "two runs"};
// No size may drop below 51, because the tests select rank 50 and then sort entries 0 to 50 in
// place.
const int kSizes[] = {51, 60, 1000};

// The range is half open, unlike the bounds of quicksortByKey, whose last index is included.
std::vector<double> distances(const List& list, int from, int to) {
  std::vector<double> d;
  for (int k = from; k < to; ++k) d.push_back(list[k].distance);
  return d;
}

void expectWholeEntries(const List& list) {
  for (const NeighborCandidate& e : list) {
    EXPECT_EQ(e.flag, e.index % 251) << "index and flag separated";
  }
}

// A sort must permute the list, so these ids have to come out as 0 to n - 1; a lost or doubled
// entry shows up as a gap or a repeat.
std::vector<int> sortedIndices(const List& list) {
  std::vector<int> ids;
  for (const NeighborCandidate& e : list) ids.push_back(e.index);
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

TEST(CandidateSorting, QuicksortMatchesStdSort) {
  for (const char* shape : kShapes) {
    for (int n : kSizes) {
      SCOPED_TRACE(std::string(shape) + " " + std::to_string(n));
      List list = makeList(shape, n);
      List expected = list;
      std::sort(expected.begin(), expected.end(), candidateDistanceLess);
      VoronoiGrid::quicksortByKey(list.data(), 0, n - 1);
      // Distances are compared rather than indices, because neither sort promises an order among
      // equal keys.
      EXPECT_EQ(distances(list, 0, n), distances(expected, 0, n));
      EXPECT_EQ(sortedIndices(list), sortedIndices(makeList(shape, n)));
      expectWholeEntries(list);
    }
  }
}

TEST(CandidateSorting, QuicksortOfASubrangeLeavesTheRest) {
  List list = makeList("random", 60);
  const List before = list;
  VoronoiGrid::quicksortByKey(list.data(), 10, 40);
  // Bounds 10 and 40 are both included, so 31 entries are sorted and the iterator range ends at
  // 41.
  EXPECT_TRUE(std::is_sorted(list.begin() + 10, list.begin() + 41, candidateDistanceLess));
  for (int k = 0; k < 10; ++k) EXPECT_EQ(list[k].index, before[k].index);
  for (int k = 41; k < 60; ++k) EXPECT_EQ(list[k].index, before[k].index);
}

TEST(CandidateSorting, SelectionMatchesNthElement) {
  for (const char* shape : kShapes) {
    for (int n : kSizes) {
      // Ranks are zero based, so 0 and n - 1 ask for the nearest and the farthest entry; for n =
      // 51 the last two ranks are the same.
      for (int k : {0, 1, 25, 50, n - 1}) {
        SCOPED_TRACE(std::string(shape) + " n=" + std::to_string(n) + " k=" + std::to_string(k));
        List list = makeList(shape, n);
        List expected = list;
        std::nth_element(expected.begin(), expected.begin() + k, expected.end(),
                         candidateDistanceLess);
        // The call returns the key of rank k and also rearranges the list around it: nothing
        // larger before k, nothing smaller after. Ties may land on either side, hence the
        // non-strict checks below.
        const double d = VoronoiGrid::selectKthSmallest(list.data(), k, n);
        EXPECT_EQ(d, expected[k].distance);
        EXPECT_EQ(list[k].distance, d);
        for (int j = 0; j < k; ++j) EXPECT_LE(list[j].distance, d);
        for (int j = k + 1; j < n; ++j) EXPECT_GE(list[j].distance, d);
        EXPECT_EQ(sortedIndices(list), sortedIndices(makeList(shape, n)));
        expectWholeEntries(list);
      }
    }
  }
}

// How the cell constructions use it: the 51 nearest, in ascending order.
TEST(CandidateSorting, SelectThenSortGivesThe51Nearest) {
  for (const char* shape : kShapes) {
    for (int n : kSizes) {
      SCOPED_TRACE(std::string(shape) + " " + std::to_string(n));
      List list = makeList(shape, n);
      List expected = list;
      std::sort(expected.begin(), expected.end(), candidateDistanceLess);
      // Rank 50 brings the 51 smallest keys into slots 0 to 50 in no particular order, so sorting
      // just those slots is enough to match a full sort.
      VoronoiGrid::selectKthSmallest(list.data(), 50, n);
      VoronoiGrid::quicksortByKey(list.data(), 0, 50);
      EXPECT_EQ(distances(list, 0, 51), distances(expected, 0, 51));
    }
  }
}

TEST(CandidateSorting, SelectionWithFewerCandidatesUsesThoseThereAre) {
  List list = makeList("random", 20);
  List expected = list;
  std::sort(expected.begin(), expected.end(), candidateDistanceLess);
  // Rank 50 does not exist among 20 entries, so the last one, 19, is used instead. With a count of
  // 0 the result is 0.0.
  const double d = VoronoiGrid::selectKthSmallest(list.data(), 50, 20);
  EXPECT_EQ(d, expected[19].distance);  // the farthest of the 20
  VoronoiGrid::quicksortByKey(list.data(), 0, 19);
  EXPECT_EQ(distances(list, 0, 20), distances(expected, 0, 20));
  List one = makeList("random", 1);
  EXPECT_EQ(VoronoiGrid::selectKthSmallest(one.data(), 50, 1), one[0].distance);
  EXPECT_EQ(VoronoiGrid::selectKthSmallest(one.data(), 50, 0), 0.0);
}

TEST(CandidateSorting, BubbleSortsAreAscendingAndStable) {
  for (const char* shape : kShapes) {
    SCOPED_TRACE(shape);
    List list = makeList(shape, 60);
    List expected = list;
    // A stable reference is needed here because the indices are compared, which also fixes the
    // order of equal keys.
    std::stable_sort(expected.begin(), expected.end(), candidateDistanceLess);
    VoronoiGrid::bubbleSortEntries(list.data(), 60);
    for (int k = 0; k < 60; ++k) EXPECT_EQ(list[k].index, expected[k].index);

    std::vector<double> values = distances(makeList(shape, 60), 0, 60);
    std::vector<double> sortedValues = values;
    std::sort(sortedValues.begin(), sortedValues.end());
    VoronoiGrid::bubbleSortDoubles(values.data(), 60);
    EXPECT_EQ(values, sortedValues);
  }
}

TEST(CandidateSorting, PointerAndRecordSortsUseTheirKeys) {
  DualMesh points[5];
  const double angles[5] = {3.0, 0.5, 2.0, 0.5, 1.0};
  DualMesh* byAngle[5];
  DualMesh* byX[5];
  for (int k = 0; k < 5; ++k) {
    points[k].index = k;
    points[k].angle = angles[k];
    // Negating the angle makes the two orders differ: x runs -3, -0.5, -2, -0.5, -1, so ascending
    // x starts with point 0 while ascending angle starts with point 1.
    points[k].x = -angles[k];
    // Both arrays point at the same five records. The sorts reorder the pointers and leave the
    // points in place, so one sort cannot disturb the other.
    byAngle[k] = byX[k] = &points[k];
  }
  VoronoiGrid::sortCornersByAngle(byAngle, 5);
  VoronoiGrid::sortPointersByX(byX, 5);
  const int angleOrder[5] = {1, 3, 4, 2, 0};  // equal keys keep their order
  const int xOrder[5] = {0, 2, 4, 1, 3};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(byAngle[k]->index, angleOrder[k]);
    EXPECT_EQ(byX[k]->index, xOrder[k]);
  }

  Vertexx sites[4] = {};
  Vertexx* siteX[4];
  const short subdomains[4] = {2, 0, 1, 0};
  for (int k = 0; k < 4; ++k) {
    sites[k].index = k;
    sites[k].subdomain = subdomains[k];
    sites[k].x = 4 - k;
    siteX[k] = &sites[k];
  }
  VoronoiGrid::sortPointersByX(siteX, 4);
  EXPECT_EQ(siteX[0]->index, 3);
  EXPECT_EQ(siteX[3]->index, 0);
  // This sort moves the records themselves, so the pointers in siteX would afterwards see other
  // contents; their checks therefore come first. Subdomains 2, 0, 1, 0 give sites 1 and 3, then 2,
  // then 0.
  VoronoiGrid::sortSitesBySubdomain(sites, 4);
  const int siteOrder[4] = {1, 3, 2, 0};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(sites[k].index, siteOrder[k]);
}

TEST(CandidateSorting, UncalledSelectionRoutines) {
  for (const char* shape : kShapes) {
    SCOPED_TRACE(shape);
    List expected = makeList(shape, 1000);
    std::sort(expected.begin(), expected.end(), candidateDistanceLess);

    List list = makeList(shape, 1000);
    VoronoiGrid::selectNearest50(list.data(), 1000);
    EXPECT_EQ(distances(list, 0, 50), distances(expected, 0, 50));
    // Each routine reorders its input, so the list is rebuilt before the next one runs.
    list = makeList(shape, 1000);
    VoronoiGrid::selectNearest50Copy(list.data(), 1000);
    EXPECT_EQ(distances(list, 0, 50), distances(expected, 0, 50));

    list = makeList(shape, 1000);
    VoronoiGrid::quicksortEntries(list.data(), 0, 999);
    EXPECT_EQ(distances(list, 0, 1000), distances(expected, 0, 1000));
    expectWholeEntries(list);

    for (int k : {0, 2, 500, 999}) {
      list = makeList(shape, 1000);
      VoronoiGrid::quickSelectRecursive(list.data(), 0, 999, k);
      EXPECT_EQ(list[k].distance, expected[k].distance) << "k=" << k;
    }

    list = makeList(shape, 60);
    // The result is the slot where the chosen entry ends up. Equal keys must lie before it, since
    // the check after it is strict: with all keys at 1.25, p has to be 59.
    const int p = VoronoiGrid::partitionAroundEntry(list.data(), 0, 59, 7);
    for (int j = 0; j < p; ++j) EXPECT_LE(list[j].distance, list[p].distance);
    for (int j = p + 1; j < 60; ++j) EXPECT_GT(list[j].distance, list[p].distance);

    list = makeList(shape, 60);
    std::ostringstream out;
    {
      quorvel::ScopedLogCapture capture(out);
      const int j = VoronoiGrid::partitionMedian(list.data(), 0, 59);
      // These extremes let an empty right part pass: if j were 59, right would stay at 1e300.
      double left = -1e300, right = 1e300;
      for (int i = 0; i <= j; ++i) left = std::max(left, list[i].distance);
      for (int i = j + 1; i < 60; ++i) right = std::min(right, list[i].distance);
      EXPECT_LE(left, right);
      std::ostringstream line;
      // The expected text goes through a stream to get the same number format; std::to_string
      // would write 1.25 as 1.250000.
      line << "array median=" << list[j].distance << "\n";
      EXPECT_EQ(out.str(), line.str());
    }
  }
  List few = makeList("random", 10);  // fewer than 50 entries
  VoronoiGrid::selectNearest50(few.data(), 10);
  EXPECT_TRUE(std::is_sorted(few.begin(), few.end(), candidateDistanceLess));
  List far = makeList("equal", 5);
  far[2].distance = 200000.0;
  far[4].distance = 100000.0;  // from 100000 up nothing is considered
  VoronoiGrid::selectNearest50(far.data(), 5);
  // The three keys of 1.25 fill slots 0 to 2, which pushes 200000 from slot 2 to slot 3. The two
  // large keys then stay in descending order, as neither takes part in the selection.
  EXPECT_EQ(far[3].distance, 200000.0);
  EXPECT_EQ(far[4].distance, 100000.0);
}

TEST(CandidateSorting, FirstKeyAboveLooksAtVorosizeEntries) {
  VoronoiGrid grid(nullptr);
  List list = makeList("sorted", 10);  // 0, 0.5, 1.0, ...
  list[0].distance = 0.2;
  grid.vorosize = 10;
  // The key 0.2 does not count as above, while 0.5 in slot 1 does.
  EXPECT_EQ(grid.firstKeyAbove(list.data()), 1);
  for (auto& e : list) e.distance = 0.1;
  // When no key is above the limit, the result is vorosize itself, one past the last entry looked
  // at.
  EXPECT_EQ(grid.firstKeyAbove(list.data()), 10);
  list[9].distance = 0.3;
  grid.vorosize = 9;
  EXPECT_EQ(grid.firstKeyAbove(list.data()), 9);
}

TEST(CandidateSorting, DistanceComparison) {
  NeighborCandidate a{}, b{};
  a.distance = 1;
  b.distance = 2;
  EXPECT_TRUE(candidateDistanceLess(a, b));
  EXPECT_FALSE(candidateDistanceLess(b, a));
  // Equal keys must compare false both ways, or the comparison would break the strict ordering
  // that std::sort and std::nth_element require.
  EXPECT_FALSE(candidateDistanceLess(a, a));
}
