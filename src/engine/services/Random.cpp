#include "engine/services/Random.h"

#include <random>

#include "engine/core/Runtime.h"

namespace engine {
namespace {
// Stream selector of the generator; any odd constant works, this one is PCG's reference value.
constexpr uint64_t kStream = 0xda3e39cb94b95bdbULL;
constexpr uint64_t kMultiplier = 6364136223846793005ULL;

uint64_t EntropySeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}
}  // namespace

Random::Random() { Seed(EntropySeed()); }

Random::Random(uint64_t seed) { Seed(seed); }

Random& Random::Instance() { return Runtime::Current().random(); }

void Random::Seed(uint64_t seed) {
  // PCG32 reference seeding.
  state_ = 0;
  increment_ = (kStream << 1) | 1u;
  NextUInt32();
  state_ += seed;
  NextUInt32();
}

uint32_t Random::NextUInt32() {
  uint64_t old = state_;
  state_ = old * kMultiplier + increment_;
  auto xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
  auto rot = static_cast<uint32_t>(old >> 59);
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The span fits in 32 bits even for the full int range.
  auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely: drop draws from the incomplete last block.
  uint32_t limit = static_cast<uint32_t>(-span) % span;  // == 2^32 mod span
  uint32_t draw;
  do {
    draw = NextUInt32();
  } while (draw < limit);
  return static_cast<int>(static_cast<int64_t>(minInclusive) + draw % span);
}

float Random::Value() {
  // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches both 0 and 1.
  return static_cast<float>(NextUInt32() >> 8) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
  float t = Value();
  float value = minInclusive + (maxInclusive - minInclusive) * t;
  // Rounding could step just past the upper end; keep the promise of the closed range.
  if (t == 1.0f) return maxInclusive;
  if (minInclusive <= maxInclusive) {
    if (value > maxInclusive) value = maxInclusive;
  } else if (value < maxInclusive) {
    value = maxInclusive;
  }
  return value;
}

}  // namespace engine
