/*
 * Sorts a list of positions by key, then applies that order to both arrays, so each id stays with
 * its key.
 */
#include "view/core/sort_by_value.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace quorvel {

int sortByValue(int* ids, double* keys, int n) {
  if (n <= 0 || ids == nullptr || keys == nullptr) return n > 0 ? n : 0;
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // Sort each run between NaN keys on its own; comparisons never see a NaN.
  int start = 0;
  while (start < n) {
    if (std::isnan(keys[start])) {
      ++start;
      continue;
    }
    int stop = start;
    while (stop < n && !std::isnan(keys[stop])) ++stop;
    // Keys {3, NaN, 2, 1} form the runs {3} and {2, 1}, giving {3, NaN, 1, 2}.
    std::stable_sort(order.begin() + start, order.begin() + stop,
                     [keys](int a, int b) { return keys[a] < keys[b]; });
    start = stop;
  }
  // Scratch copies are needed because writing in place would overwrite entries that order still
  // refers to.
  std::vector<int> sortedIds(static_cast<size_t>(n));
  std::vector<double> sortedKeys(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    sortedIds[i] = ids[order[i]];
    sortedKeys[i] = keys[order[i]];
  }
  std::copy(sortedIds.begin(), sortedIds.end(), ids);
  std::copy(sortedKeys.begin(), sortedKeys.end(), keys);
  return n;
}

}  // namespace quorvel
