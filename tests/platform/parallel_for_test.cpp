/*
 * Checks that parallelFor runs each index once for several worker counts, does nothing for empty
 * or negative ranges, and passes an exception on to the caller.
 */
#include "platform/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace quorvel {
namespace {

TEST(ParallelFor, EveryIndexRunsExactlyOnce) {
  for (int workers : {0, 1, 3, 64}) {
    std::vector<std::atomic<int>> hits(1000);
    parallelFor(
        1000, [&](int i) { ++hits[i]; }, workers);
    for (int i = 0; i < 1000; ++i)
      ASSERT_EQ(hits[i].load(), 1) << "index " << i << ", workers " << workers;
  }
}

TEST(ParallelFor, NothingRunsForAnEmptyRange) {
  int calls = 0;
  parallelFor(0, [&](int) { ++calls; });
  parallelFor(-5, [&](int) { ++calls; });
  EXPECT_EQ(calls, 0);
}

// Index 7 throws before it counts, so 99 of the 100 pieces are counted. The exception may reach
// the caller only after those have run.
TEST(ParallelFor, AFailingPieceIsRethrownAfterTheOthersFinish) {
  std::atomic<int> done{0};
  EXPECT_THROW(parallelFor(
                   100,
                   [&](int i) {
                     if (i == 7) throw std::runtime_error("piece 7");
                     ++done;
                   },
                   4),
               std::runtime_error);
  EXPECT_EQ(done.load(), 99);
}

}  // namespace
}  // namespace quorvel
