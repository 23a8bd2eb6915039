#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"

// The zoom screen ("GroundSettingScene"): a slider sets the orthographic size of the scene's main
// camera within 1.2 units of the device's default, so the player sees the zoom on a sample tower
// before the decide button stores it for the game camera.
class GroundSettingDirector : public engine::Component {
 public:
  static constexpr float kRange = 1.2f;
  static constexpr float kIPadSize = 5.75f;
  static constexpr float kNotchedIPhoneSize = 7.0f;
  static constexpr float kTallScreenRatio = 1.8f;
  static constexpr float kTallScreenSize = 7.2f;
  static constexpr float kPlainSize = 6.0f;

  engine::Ref<engine::Slider> slider;

  void Start() override;

  void SliderValueChanged();
  void DecideButtonPressed();
  void DefaultButtonPressed();

 private:
  float ReturnDefaultOrthographicSize();
};
