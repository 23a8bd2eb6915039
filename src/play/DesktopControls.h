#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class AnimalGenerator;

// Keyboard stand-ins for the touch controls: Left/Right slide the waiting animal, Up or R work
// the rotate button of the chosen mode, C exchanges and Space drops. Each key goes through the
// same operation (and so the same guards) as its button or touch, and only while that control is
// on screen.
class DesktopControls : public engine::Component {
 public:
  static constexpr float kMoveSpeed = 3.0f;  // world units per second

  void Start() override;
  void Update() override;

 private:
  engine::Ref<AnimalGenerator> generator_;
  bool holdingRotate_ = false;
};
