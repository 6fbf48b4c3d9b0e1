/*
 * Checks the 15-bit generator against values worked out by hand, its restart by seeding and its
 * replaceable source, and that captured log lines end in a newline.
 */
#include "platform/random15.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/log.h"

namespace {

TEST(Random15, FirstValuesOfTheStandardExampleGenerator) {
  // Seed 1 gives next = 1103527590; divided by 65536 that is 16838, already below 32768.
  quorvel::seedRandom15(1);
  // next = next * 1103515245 + 12345; value = (next / 65536) % 32768, worked by hand.
  EXPECT_EQ(quorvel::random15(), 16838);
  EXPECT_EQ(quorvel::random15(), 5758);
  EXPECT_EQ(quorvel::random15(), 10113);
  EXPECT_EQ(quorvel::random15(), 17515);
}

TEST(Random15, ValuesStayInFifteenBitsAndSeedingRestarts) {
  quorvel::seedRandom15(12345);
  std::vector<int> first;
  for (int i = 0; i < 1000; ++i) {
    const int v = quorvel::random15();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, quorvel::kRandom15Max);
    first.push_back(v);
  }
  quorvel::seedRandom15(12345);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(quorvel::random15(), first[i]);
}

TEST(Random15, ReplacementSourceIsUsedAndRemovable) {
  quorvel::seedRandom15(1);
  quorvel::setRandom15Source([] { return 7; });
  EXPECT_EQ(quorvel::random15(), 7);
  quorvel::setRandom15Source(nullptr);
  // The first value after seed 1 still comes next: draws from the replacement do not advance the
  // generator.
  EXPECT_EQ(quorvel::random15(), 16838);
}

TEST(Log, LinesEndWithNewlineAndGoToTheCapture) {
  std::ostringstream out;
  {
    quorvel::ScopedLogCapture capture(out);
    quorvel::logStream() << "vorosize=" << 12 << quorvel::endl;
  }
  EXPECT_EQ(out.str(), "vorosize=12\n");
}

}  // namespace
