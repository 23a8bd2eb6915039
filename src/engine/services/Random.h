#pragma once

#include <cstdint>

namespace engine {

// The app's general random generator (PCG32). Its output depends only on the seed, never on the
// compiler or standard library, so a seeded run repeats exactly on every platform.
// Game-thread only, like the rest of the game.
class Random {
 public:
  // Seeded from the operating system's entropy source.
  Random();
  explicit Random(uint64_t seed);

  // The current runtime's generator; the app reseeds it for --seed.
  static Random& Instance();

  void Seed(uint64_t seed);

  // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Uniform float in [min, max], both ends included.
  float Range(float minInclusive, float maxInclusive);
  // Uniform float in [0, 1], both ends included.
  float Value();

  uint32_t NextUInt32();

 private:
  uint64_t state_ = 0;
  uint64_t increment_ = 0;
};

}  // namespace engine
