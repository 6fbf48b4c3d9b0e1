/*
 * Checks that sortByValue leaves ids and keys exactly as a plain bubble sort would, including the
 * order of tied keys and the place of a NaN. The local bubbleSort works on copies of the same
 * input and serves as the reference for the random and NaN cases. The ids travel with their keys,
 * so they show which of several equal keys went where.
 */
#include "view/core/sort_by_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/random15.h"

namespace {

// The order to reproduce: n passes of adjacent swaps on a strictly greater key.
void bubbleSort(std::vector<int>& ids, std::vector<double>& keys) {
  const int n = static_cast<int>(ids.size());
  // The comparison is false for equal keys and for NaN, so ties keep their order and nothing moves
  // across a NaN.
  for (int pass = 0; pass < n; ++pass)
    for (int j = 0; j + 1 < n; ++j)
      if (keys[j] > keys[j + 1]) {
        std::swap(keys[j], keys[j + 1]);
        std::swap(ids[j], ids[j + 1]);
      }
}

TEST(SortByValue, MatchesBubbleSortOnRandomKeysWithTies) {
  quorvel::seedRandom15(7);
  for (int round = 0; round < 50; ++round) {
    // Ranges from 0 to 59, so empty input can occur too.
    const int n = quorvel::random15() % 60;
    std::vector<int> ids(n);
    std::vector<double> keys(n);
    for (int i = 0; i < n; ++i) {
      ids[i] = 1000 + i;                                 // ids tell tied entries apart
      keys[i] = (quorvel::random15() % 9) * 0.25 - 1.0;  // few values: many ties
    }
    std::vector<int> expectedIds = ids;
    std::vector<double> expectedKeys = keys;
    bubbleSort(expectedIds, expectedKeys);
    EXPECT_EQ(quorvel::sortByValue(ids.data(), keys.data(), n), n);
    EXPECT_EQ(ids, expectedIds) << "round " << round;
    EXPECT_EQ(keys, expectedKeys) << "round " << round;
  }
}

TEST(SortByValue, NanKeyStaysInPlaceAsInBubbleSort) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<int> ids = {0, 1, 2, 3, 4, 5};
  // The NaN splits the keys into two runs sorted apart: 3, 1 becomes 1, 3 and 2, 0, -1 becomes -1,
  // 0, 2. The ids follow as 1, 0, then 2, then 5, 4, 3.
  std::vector<double> keys = {3, 1, nan, 2, 0, -1};
  std::vector<int> expected = ids;
  std::vector<double> expectedKeys = keys;
  bubbleSort(expected, expectedKeys);
  quorvel::sortByValue(ids.data(), keys.data(), 6);
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(ids, (std::vector<int>{1, 0, 2, 5, 4, 3}));
  // NaN is unequal to itself, so comparing the whole key vectors would fail even when they match.
  EXPECT_TRUE(std::isnan(keys[2]));
}

TEST(SortByValue, EmptyAndNegativeCounts) {
  EXPECT_EQ(quorvel::sortByValue(nullptr, nullptr, 0), 0);
  int id = 4;
  double key = 1.0;
  // A negative count returns 0, not the count passed in.
  EXPECT_EQ(quorvel::sortByValue(&id, &key, -3), 0);
  EXPECT_EQ(quorvel::sortByValue(&id, &key, 1), 1);
  EXPECT_EQ(id, 4);
}

}  // namespace
