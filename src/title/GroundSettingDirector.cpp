/*
 * Lets the slider hold the zoom while the screen is open: the camera copies its value, the decide
 * button stores it and the default button moves it back. The limits and the default come from the
 * kind of device.
 */
#include "title/GroundSettingDirector.h"

#include "core/SettingsKeys.h"
#include "core/KbCommonAction.h"
#include "engine/draw/Camera.h"
#include "engine/device/Device.h"
#include "engine/core/SceneManager.h"
#include "engine/services/SettingsStore.h"

void GroundSettingDirector::Start() {
  if (!slider) return;
  const float d = ReturnDefaultOrthographicSize();
  // A default of 6.0 gives 4.8 to 7.2. The limits are set before the value because they decide how
  // a stored zoom is clamped.
  slider->maxValue = d + kRange;
  slider->minValue = d - kRange;
  // The slider clamps a stored zoom from another device into this one's range.
  slider->SetValue(ReadSetting(SettingsKeys::OrthographicSize, d));
  // The camera must show the zoom even when the slider already stood at that value.
  SliderValueChanged();
}

void GroundSettingDirector::SliderValueChanged() {
  if (!slider) return;
  if (engine::Camera* camera = engine::Camera::main()) camera->orthographicSize = slider->value();
}

void GroundSettingDirector::DecideButtonPressed() {
  if (slider) WriteSetting(SettingsKeys::OrthographicSize, slider->value());
  engine::SceneManager::LoadScene("TitleScene");
}

void GroundSettingDirector::DefaultButtonPressed() {
  // The stored zoom stays as it was until the decide button is pressed.
  if (slider) slider->SetValue(ReturnDefaultOrthographicSize());
}

float GroundSettingDirector::ReturnDefaultOrthographicSize() {
  const engine::Device& device = engine::Device::Current();
  KbCommonAction* common = KbCommonAction::Instance();
  // The iPad test comes before the notch test. On other platforms a ratio of 1.78 keeps 6.0, while
  // 2.0 gets 7.2.
  if (device.platform() == engine::RuntimePlatform::IPhonePlayer) {
    if (KbCommonAction::isIPad()) return kIPadSize;
    return common->iphonex() ? kNotchedIPhoneSize : kPlainSize;
  }
  return common->GetScreenTateYokoRation() > kTallScreenRatio ? kTallScreenSize : kPlainSize;
}
