// Volumes: every element holds the fill after a reset, also when a large
// volume is filled in pieces on several cores, and a reset replaces the old
// contents whatever they were.
#include "platform/volume.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(Volume, ResetFillsEveryElementSmallAndLarge) {
  // 1 x 1 x 1, and an uneven 9.4 M elements: filled in pieces of 4 M, the last short.
  const int cases[][3] = {{1, 1, 1}, {3, 5, 7}, {1021, 1023, 9}};
  for (const auto& c : cases) {
    quorvel::Volume<short> v(c[0], c[1], c[2], 7);
    std::fill(v.data(), v.data() + v.size(), short(-1));
    v.reset(c[0], c[1], c[2], 3);
    ASSERT_EQ(v.size(), size_t(c[0]) * c[1] * c[2]);
    EXPECT_EQ(std::count(v.data(), v.data() + v.size(), short(3)), long(v.size())) << c[0];
    v.reset(c[0], c[1], c[2]);
    EXPECT_EQ(std::count(v.data(), v.data() + v.size(), short(0)), long(v.size())) << c[0];
  }
  quorvel::Volume<short> none(4, 0, 2, 1);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.nx(), 0);
}

TEST(Volume, CopiesAreIndependent) {
  quorvel::Volume<int> a(2, 2, 2, 5);
  quorvel::Volume<int> b = a;
  b.at(1, 1, 1) = 9;
  EXPECT_EQ(a.at(1, 1, 1), 5);
  EXPECT_EQ(b.at(1, 1, 1), 9);
  EXPECT_EQ(b.at(0, 0, 0), 5);
}

}  // namespace
