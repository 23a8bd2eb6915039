#include "play/AnimalSpawnPools.h"

#include <algorithm>

namespace {

template <size_t N>
int DrawFrom(const std::array<int, N>& pool, const AnimalSpawnPools::RangeDraw& draw) {
  return pool[static_cast<size_t>(draw(0, static_cast<int>(N)))];
}

template <size_t N>
bool Contains(const std::array<int, N>& set, int number) {
  return std::find(set.begin(), set.end(), number) != set.end();
}

// One time in a hundred the rare pool takes over.
int MaybeRare(int number, const AnimalSpawnPools::RangeDraw& draw) {
  if (draw(0, 100) == 0) return DrawFrom(AnimalSpawnPools::kRarePool, draw);
  return number;
}

}  // namespace

bool AnimalSpawnPools::InSmallGroundSet(int number) { return Contains(kSmallGroundSet, number); }
bool AnimalSpawnPools::InLateGameSet(int number) { return Contains(kLateGameSet, number); }

int AnimalSpawnPools::Choose(const AnimalChoiceContext& context, const RangeDraw& draw) {
  int n = DrawFrom(kMainPool, draw);
  // An exchange still makes the main draw first, so the sequence of draws does not depend on
  // whether the choice is an exchange until this point.
  if (context.isChangeAnimalTurn) n = DrawFrom(kExchangePool, draw);
  if (context.smallGround && InSmallGroundSet(n)) n = DrawFrom(kMainPool, draw);
  if (context.score >= kLateGameScore && InLateGameSet(n)) {
    if (draw(0, 3) != 0) n = DrawFrom(kExchangePool, draw);
  }
  n = MaybeRare(n, draw);
  if (context.isChangeAnimalTurn) {
    while (n == context.currentAnimalNumber) n = MaybeRare(DrawFrom(kExchangePool, draw), draw);
  }
  return n;
}

std::vector<int> AnimalSpawnPools::DrawableNumbers() {
  std::vector<int> out(kMainPool.begin(), kMainPool.end());
  out.insert(out.end(), kExchangePool.begin(), kExchangePool.end());
  out.insert(out.end(), kRarePool.begin(), kRarePool.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}
