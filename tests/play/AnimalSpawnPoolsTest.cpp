/*
 * Checks which animal number AnimalSpawnPools::Choose returns, with the random draws supplied by
 * the caller. One test scripts each draw and compares both the result and the sizes of the ranges
 * asked for, which pins the order of the rules. Another plays many rounds with a seeded generator
 * and follows each choice with an exchange of that same animal. The last asks the name catalogue
 * for a name for each number that can be drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "play/AnimalSpawnPools.h"
#include "records/AnimalNameCatalogue.h"

namespace {

// Answers each draw with the next scripted value and notes the range asked for.
struct ScriptedDraw {
  std::deque<int> values;
  std::string ranges;
  // The range is half-open: hi itself is not allowed, so hi - lo is the number of possible values.
  // When the script has run out, the failure is recorded and lo returned, because front() and
  // pop_front() on an empty deque are undefined.
  int operator()(int lo, int hi) {
    ranges += (ranges.empty() ? "" : " ") + std::to_string(hi - lo);
    EXPECT_FALSE(values.empty()) << "unexpected draw over " << hi - lo;
    if (values.empty()) return lo;
    int v = values.front();
    values.pop_front();
    EXPECT_GE(v, lo);
    EXPECT_LT(v, hi);
    return v;
  }
};

// Lets the cases name an animal instead of its index in the pool. A number the pool lacks gives
// the pool's size, which ScriptedDraw reports as out of range when it is drawn over that pool.
int IndexIn(const auto& pool, int number) {
  return static_cast<int>(std::find(pool.begin(), pool.end(), number) - pool.begin());
}

const auto& kMain = AnimalSpawnPools::kMainPool;
const auto& kExchange = AnimalSpawnPools::kExchangePool;

struct ChoiceCase {
  const char* name;
  AnimalChoiceContext context;
  std::vector<int> draws;
  int expected;
  const char* ranges;  // sizes of the ranges drawn over, in order
};

TEST(AnimalSpawnPoolsTest, ChoiceRulesDrawInOrder) {
  // For example, with score 20 the main draw gives 85, the draw over 3 gives 2 and so does not
  // keep it, the exchange pool gives 41, and 7 in the draw over 100 leaves 41 standing. A 0 in
  // that last draw leads to one more over 3, where 0, 1 and 2 give 14, 27 and 30.
  const ChoiceCase cases[] = {
      {"plain main draw", {}, {IndexIn(kMain, 12), 57}, 12, "36 100"},
      {"exchange discards the main draw",
       {.isChangeAnimalTurn = true, .currentAnimalNumber = 12},
       {IndexIn(kMain, 0), IndexIn(kExchange, 3), 1}, 3, "36 33 100"},
      {"small ground redraws a 0 once and may get 0 again",
       {.smallGround = true}, {IndexIn(kMain, 0), IndexIn(kMain, 0), 5}, 0, "36 36 100"},
      {"small ground redraw gives another animal",
       {.smallGround = true}, {IndexIn(kMain, 0), IndexIn(kMain, 9), 5}, 9, "36 36 100"},
      {"small ground keeps an animal outside its set",
       {.smallGround = true}, {IndexIn(kMain, 85), 5}, 85, "36 100"},
      {"late game keeps 85 one time in three",
       {.score = 20}, {IndexIn(kMain, 85), 0, 7}, 85, "36 3 100"},
      {"late game replaces 85 from the exchange pool",
       {.score = 20}, {IndexIn(kMain, 85), 2, IndexIn(kExchange, 41), 7}, 41, "36 3 33 100"},
      {"late game replaces 0", {.score = 31}, {IndexIn(kMain, 0), 1, IndexIn(kExchange, 6), 7},
       6, "36 3 33 100"},
      {"below 20 no late-game draw", {.score = 19}, {IndexIn(kMain, 85), 7}, 85, "36 100"},
      {"late game ignores other animals", {.score = 40}, {IndexIn(kMain, 86), 7}, 86, "36 100"},
      {"rare draw", {}, {IndexIn(kMain, 12), 0, 1}, 27, "36 100 3"},
      {"exchange redraws the animal it replaces",
       {.isChangeAnimalTurn = true, .currentAnimalNumber = 3},
       {0, IndexIn(kExchange, 3), 50, IndexIn(kExchange, 3), 50, IndexIn(kExchange, 9), 50}, 9,
       "36 33 100 33 100 33 100"},
      {"exchange of a rare animal redraws a repeated rare draw",
       {.isChangeAnimalTurn = true, .currentAnimalNumber = 14},
       {0, 0, 0, 0, IndexIn(kExchange, 6), 0, 2}, 30, "36 33 100 3 33 100 3"},
      {"exchange may give a rare animal", {.isChangeAnimalTurn = true, .currentAnimalNumber = 3},
       {0, IndexIn(kExchange, 6), 0, 0}, 14, "36 33 100 3"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDraw draw{std::deque<int>(c.draws.begin(), c.draws.end()), ""};
    // Passed by reference so that the ranges and leftover values checked below are those of this
    // object and not of a copy.
    int n = AnimalSpawnPools::Choose(c.context, std::ref(draw));
    EXPECT_EQ(n, c.expected);
    EXPECT_EQ(draw.ranges, c.ranges);
    EXPECT_TRUE(draw.values.empty());
  }
}

TEST(AnimalSpawnPoolsTest, SeededGamesNeverRepeatOnExchangeAndNeverDrawUnlistedAnimals) {
  std::mt19937 rng(7);
  // uniform_int_distribution includes both of its bounds, hence hi - 1 to keep the half-open
  // range.
  auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi - 1)(rng); };
  std::set<int> seen;
  int rare = 0;
  const int kRounds = 20000;
  for (int i = 0; i < kRounds; ++i) {
    // Even rounds use the small ground with even scores from 0 to 38, odd rounds the other ground
    // with odd scores from 1 to 39, so both grounds meet scores on either side of 20.
    AnimalChoiceContext context{.smallGround = i % 2 == 0, .score = i % 40};
    int n = AnimalSpawnPools::Choose(context, draw);
    seen.insert(n);
    if (n == 14 || n == 27 || n == 30) ++rare;
    context.isChangeAnimalTurn = true;
    // The animal just chosen becomes the one to be exchanged; replacements are not added to seen
    // or rare.
    context.currentAnimalNumber = n;
    int replacement = AnimalSpawnPools::Choose(context, draw);
    ASSERT_NE(replacement, n);
    EXPECT_NE(replacement, 0);
    EXPECT_NE(replacement, 86);
  }
  for (int never : {2, 5, 75}) EXPECT_EQ(seen.count(never), 0u) << never;
  // About one time in a hundred; wide bounds keep the check about the rule, not the generator.
  EXPECT_GT(rare, kRounds / 200);
  // Of 20000 first choices about 200 should be rare; 101 to 399 pass.
  EXPECT_LT(rare, kRounds / 50);
}

TEST(AnimalSpawnPoolsTest, ThirtyNineDrawableAnimalsAllHaveNames) {
  const std::vector<int> numbers = AnimalSpawnPools::DrawableNumbers();
  EXPECT_EQ(numbers.size(), 39u);
  for (int n : numbers) {
    const std::string resource = "animal" + std::to_string(n);
    EXPECT_FALSE(AnimalNameCatalogue::DisplayName(resource, false).empty()) << resource;
    EXPECT_FALSE(AnimalNameCatalogue::DisplayName(resource, true).empty()) << resource;
  }
}

}  // namespace
