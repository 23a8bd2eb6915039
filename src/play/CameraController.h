#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class AnimalGenerator;
class GameDirector;

// Frames the tower: the zoom for the device (or the player's stored zoom), one step up when the
// tower reaches into the top of the view after a settle, and the slide back at game over.
class CameraController : public engine::Component {
 public:
  static constexpr float kIPadSize = 5.75f;
  static constexpr float kNotchedIPhoneSize = 7.0f;
  static constexpr float kTallScreenSize = 7.2f;
  static constexpr float kTallScreenRatio = 1.8f;

  engine::Ref<AnimalGenerator> animalGenerator;
  engine::Ref<GameDirector> gameDirector;

  void Start() override;
  void CheckCameraPos();
  void CameraEndMove();
};
