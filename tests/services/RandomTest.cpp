/*
 * Checks the seeded generator and the character drawing built on random bytes. The seeded tests
 * fix the seed, so their statistical limits give the same result on each run. The alphabet test
 * swaps in a counting byte source to make the mapping exact, then uses the default source for the
 * last checks.
 */
#include "engine/services/Random.h"
#include "engine/services/SecureRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

using engine::Random;

namespace {

// Each call builds its own generator, so the result depends on the arguments alone and not on
// earlier draws.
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
  // Pins the mapping from raw numbers to a range separately from the raw numbers above.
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
  // The ranges cover a start at zero, a sign change, a single possible value and bounds that are
  // both negative.
  for (Case c : {Case{0, 62}, Case{-5, 5}, Case{3, 4}, Case{-100, -90}}) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
    std::vector<int> seen(static_cast<size_t>(c.max - c.min), 0);
    for (int v : Draws(99, 5000, c.min, c.max)) {
      // A value out of bounds must end the test here, because the next step uses it as an index.
      // For -100..-90 there are ten slots, and -97 lands in slot 3.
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
  // The expected count is 60000 / 6 = 10000 with a standard deviation of about 91, so a margin of
  // 600 is wider than six deviations.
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
    // The width of this range is 2^32 - 1, which does not fit in an int, so computing it in signed
    // arithmetic would overflow.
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
  // A reversed float range still gives a value between the two ends, unlike the integer overload,
  // which returns its first argument.
  float reversed = random.Range(3.0f, 1.0f);
  EXPECT_GE(reversed, 1.0f);
  EXPECT_LE(reversed, 3.0f);
}

// Every byte value offered once: 248 of them map four times onto each of 62 characters and the
// eight above that are skipped, so no character is favoured.
TEST(SecureRandomTest, MapsBytesOntoTheAlphabetWithoutBias) {
  const std::string alphabet = "0123456789abcdefghijklmnopqrstuvwxyzQWERTYUIOPLKJHGFDSAZXCVBNM";
  unsigned next = 0;
  // Captures next by reference, so assigning next below chooses the byte that comes first.
  const engine::SecureRandom::ByteSource everyByte = [&](std::span<unsigned char> out) {
    for (unsigned char& b : out) b = static_cast<unsigned char>(next++ % 256);
  };
  const std::string drawn = engine::SecureRandom::RandomStr(248, alphabet, everyByte);
  ASSERT_EQ(drawn.size(), 248u);
  for (char c : alphabet) EXPECT_EQ(std::count(drawn.begin(), drawn.end(), c), 4) << c;

  next = 246;  // 246, 247 map; 248..255 are skipped; 0 follows
  EXPECT_EQ(engine::SecureRandom::RandomStr(3, alphabet, everyByte), "NM0");
  EXPECT_EQ(engine::SecureRandom::RandomStr(0, alphabet), "");

  const std::string a = engine::SecureRandom::RandomStr(18, alphabet);
  ASSERT_EQ(a.size(), 18u);
  EXPECT_EQ(a.find_first_not_of(alphabet), std::string::npos);
  EXPECT_NE(a, engine::SecureRandom::RandomStr(18, alphabet));
}
