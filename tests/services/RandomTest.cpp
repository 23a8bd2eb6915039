#include "engine/services/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using engine::Random;

namespace {

std::vector<int> Draws(uint64_t seed, int count, int minInclusive, int maxExclusive) {
  Random random(seed);
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(random.Range(minInclusive, maxExclusive));
  return out;
}

}  // namespace

// Pinned outputs: a seeded run must repeat on every compiler and platform, so a change in the
// generator or in the range mapping shows up here.
TEST(RandomTest, SeededSequencesArePinned) {
  Random random(42);
  std::vector<uint32_t> raw;
  for (int i = 0; i < 4; ++i) raw.push_back(random.NextUInt32());
  EXPECT_EQ(raw, (std::vector<uint32_t>{0x713066eau, 0x3c7a0d56u, 0xf424216au, 0x25c89145u}));
  EXPECT_EQ(Draws(7, 10, 0, 62), (std::vector<int>{51, 35, 52, 22, 20, 43, 43, 54, 25, 36}));
}

TEST(RandomTest, ReseedingRestartsTheSequence) {
  Random random(1);
  std::vector<float> first{random.Value(), random.Value(), random.Value()};
  random.Seed(1);
  std::vector<float> second{random.Value(), random.Value(), random.Value()};
  EXPECT_EQ(first, second);
  EXPECT_NE(Draws(1, 20, 0, 1000), Draws(2, 20, 0, 1000));
}

TEST(RandomTest, IntegerRangeStaysInBoundsAndCoversEveryValue) {
  struct Case {
    int min, max;
  };
  for (Case c : {Case{0, 62}, Case{-5, 5}, Case{3, 4}, Case{-100, -90}}) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
    std::vector<int> seen(static_cast<size_t>(c.max - c.min), 0);
    for (int v : Draws(99, 5000, c.min, c.max)) {
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      ++seen[static_cast<size_t>(v - c.min)];
    }
    for (int n : seen) EXPECT_GT(n, 0);
  }
}

TEST(RandomTest, IntegerRangeIsRoughlyUniform) {
  std::vector<int> counts(6, 0);
  for (int v : Draws(5, 60000, 0, 6)) ++counts[static_cast<size_t>(v)];
  for (int n : counts) {
    EXPECT_GT(n, 9400);
    EXPECT_LT(n, 10600);
  }
}

TEST(RandomTest, EmptyOrReversedIntegerRangeGivesTheMinimum) {
  Random random(3);
  EXPECT_EQ(random.Range(5, 5), 5);
  EXPECT_EQ(random.Range(7, 3), 7);
}

TEST(RandomTest, FullIntegerRangeWorks) {
  Random random(11);
  bool negative = false, positive = false;
  for (int i = 0; i < 100; ++i) {
    int v = random.Range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, FloatValuesStayInTheClosedRange) {
  Random random(8);
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
    float r = random.Range(-2.5f, 4.0f);
    ASSERT_GE(r, -2.5f);
    ASSERT_LE(r, 4.0f);
  }
  EXPECT_NEAR(sum / 20000, 0.5, 0.02);
  EXPECT_EQ(random.Range(2.0f, 2.0f), 2.0f);
  float reversed = random.Range(3.0f, 1.0f);
  EXPECT_GE(reversed, 1.0f);
  EXPECT_LE(reversed, 3.0f);
}
