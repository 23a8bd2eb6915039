#pragma once

#include <cstdint>

namespace engine {

// Clock readings of the running engine. Game time advances by a fixed step per frame; real time is
// the wall clock, or a virtual clock in headless runs so that runs repeat exactly.
class Time {
 public:
  static constexpr float kFixedStep = 1.0f / 60.0f;

  static double time();
  static float deltaTime();
  static double realtimeSinceStartup();
  static uint64_t frameCount();
};

}  // namespace engine
