#pragma once

#include <array>
#include <memory>

namespace engine {

// Feedback kinds of the haptics facility, numbered as the game passes them.
enum class HapticFeedback {
  Selection = 0,
  LightImpact = 1,
  MediumImpact = 2,
  HeavyImpact = 3,
  Success = 4,
  Warning = 5,
  Failure = 6,
  None = 7,
};

// The device's haptics. Platforms install a backend; without one, requests are only counted
// (desktops have no motor, and tests read the counters).
class Haptics {
 public:
  class Backend {
   public:
    virtual ~Backend() = default;
    virtual void Play(HapticFeedback feedback) = 0;
  };

  static void Play(HapticFeedback feedback);
  static void SetBackend(std::shared_ptr<Backend> backend);
  static int PlayedCount(HapticFeedback feedback);
  static int TotalPlayed();
  static void ResetCounts();
};

// What the current Runtime holds for Haptics.
struct HapticsState {
  std::shared_ptr<Haptics::Backend> backend;
  std::array<int, 8> counts{};
};

}  // namespace engine
