#pragma once

#include "engine/services/TrackingAuthorization.h"

namespace engine {
class GameObject;
}

namespace platform {

// The tracking prompt of a phone that has one, drawn inside the game window when the device
// profile is an iPhone: a system-style card with "Ask App Not to Track" and "Allow". The answer is
// kept in the stored settings, so the prompt appears once per install. Other profiles have no
// prompt and count as allowed.
class SimulatedTrackingPrompt final : public engine::TrackingAuthorization {
 public:
  static constexpr const char* kCanvasName = "TrackingPromptCanvas";
  static constexpr int kSortingOrder = 1000;

  engine::TrackingStatus Status() const override;
  void Request(Answer onAnswer) override;

 private:
  static bool DeviceHasPrompt();
  static void Build(Answer onAnswer);
  static void Answered(engine::GameObject* canvas, engine::TrackingStatus status, const Answer& onAnswer);
};

}  // namespace platform
