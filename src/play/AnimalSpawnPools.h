#pragma once

#include <array>
#include <functional>
#include <vector>

// What the choice of the next animal depends on.
struct AnimalChoiceContext {
  bool isChangeAnimalTurn = false;  // the choice replaces the waiting animal
  bool smallGround = false;         // the small platform is in play
  int score = 0;                    // animals in the tower at the last settle
  int currentAnimalNumber = -1;     // the animal chosen last (the one an exchange replaces)
};

// The fixed tables of animal numbers the game draws from, and the rules that pick the next one.
class AnimalSpawnPools {
 public:
  // Draws an integer in [minInclusive, maxExclusive); the game passes its global generator.
  using RangeDraw = std::function<int(int minInclusive, int maxExclusive)>;

  static constexpr std::array<int, 36> kMainPool = {0,  3,  6,  9,  10, 11, 12, 13, 17, 18, 24, 28,
                                                    33, 34, 35, 39, 41, 42, 43, 48, 52, 53, 54, 55,
                                                    56, 76, 77, 78, 80, 81, 82, 83, 84, 85, 86, 87};
  // The main pool without 0, 85 and 86.
  static constexpr std::array<int, 33> kExchangePool = {3,  6,  9,  10, 11, 12, 13, 17, 18, 24, 28,
                                                        33, 34, 35, 39, 41, 42, 43, 48, 52, 53, 54,
                                                        55, 56, 76, 77, 78, 80, 81, 82, 83, 84, 87};
  static constexpr std::array<int, 3> kRarePool = {14, 27, 30};
  // Redrawn once on the small platform.
  static constexpr std::array<int, 4> kSmallGroundSet = {0, 2, 5, 75};
  // Usually replaced once the tower holds this many animals.
  static constexpr std::array<int, 3> kLateGameSet = {0, 2, 85};
  static constexpr int kLateGameScore = 20;

  // The next animal number, drawing in a fixed order so that a seeded game repeats.
  static int Choose(const AnimalChoiceContext& context, const RangeDraw& draw);

  // Every number any pool can give, ascending (the templates the game must provide).
  static std::vector<int> DrawableNumbers();

  static bool InSmallGroundSet(int number);
  static bool InLateGameSet(int number);
};
