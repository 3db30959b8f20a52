#include "platform/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

namespace nimbrel::test {

namespace {

std::vector<int> Draw(int n, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i)
    v.push_back(platform::Random(n));
  return v;
}

TEST(Random, StaysInRangeAndCoversIt) {
  platform::SetRandomSeed(12345);
  for (int n : {1, 2, 9, 10, 1000, INT_MAX}) {
    for (int v : Draw(n, 2000)) {
      ASSERT_GE(v, 0) << n;
      ASSERT_LT(v, n) << n;
    }
  }
  // Every value of 0..8 turns up, in about equal shares (fixed seed: no flakiness).
  std::array<int, 9> counts{};
  for (int v : Draw(9, 90000))
    ++counts[v];
  for (int c : counts) {
    EXPECT_GT(c, 9500);
    EXPECT_LT(c, 10500);
  }
  EXPECT_EQ(platform::Random(0), 0);
  EXPECT_EQ(platform::Random(-7), 0);
  EXPECT_EQ(platform::Random(INT_MIN), 0);
}

TEST(Random, SeedsGiveSequences) {
  platform::SetRandomSeed(7);
  const auto a = Draw(1000000, 20);
  platform::SetRandomSeed(7);
  EXPECT_EQ(Draw(1000000, 20), a);
  platform::SetRandomSeed(8);
  EXPECT_NE(Draw(1000000, 20), a);
  platform::SetRandomSeed(7);
  platform::Randomize(); // from the counter: not the fixed seed's sequence
  EXPECT_NE(Draw(1000000, 20), a);
}

} // namespace

} // namespace nimbrel::test
