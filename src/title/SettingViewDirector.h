#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

// The settings popup of the title screen: music and effect volume, the haptics switch, the choice
// of rotate button, the rate and zoom buttons, and the records and lifetime totals on the normal
// ground. Each change is stored at once; the labels are read again at every opening. The same
// object carries the KbPopUp that opens and closes the panel.
class SettingViewDirector : public engine::Component {
 public:
  static constexpr float kTabletRatio = 1.55f;
  static constexpr float kTabletScale = 0.8f;
  static constexpr float kUnselectedScale = 0.8f;
  static constexpr float kSelectSeconds = 0.1f;
  // A slider position is ten times the stored volume.
  static constexpr float kSliderSteps = 10.0f;

  engine::Ref<engine::Slider> bgmVolumeSlider;
  engine::Ref<engine::Slider> soundVolumeSlider;
  engine::Ref<engine::GameObject> rotateModeSelectButton1;
  engine::Ref<engine::GameObject> rotateModeSelectButton2;
  engine::Color orangeButtonColor{1.0f, 195.0f / 255.0f, 0.0f, 1.0f};
  engine::Color grayButtonColor{163.0f / 255.0f, 169.0f / 255.0f, 165.0f / 255.0f, 1.0f};
  engine::Ref<engine::Text> recordScoreText;
  engine::Ref<engine::Text> preRecordText;
  engine::Ref<engine::Text> totalTitleText;
  engine::Ref<engine::Text> totalCountAnimalText;
  engine::Ref<engine::Text> totalHeightAnimalText;
  engine::Ref<engine::GameObject> hapticButton;
  engine::Ref<engine::GameObject> hapticNoImage;

  void Start() override;

  void ShowButtonPressed();
  void CloseView();
  void HapticButtonPressed();
  void RotateSelectButton1Pressed();
  void RotateSelectButton2Pressed();
  void RateButtonPressed();
  void ToGroundSettingScene();

  void BGMVolumeChanged(float volume);
  void SoundVolumeChanged(float volume);

 private:
  void InputRecordText();
  void InputTotalAinmalText();
  void SettingRotateModeButtons();
  void SetHapticButton();
  // Colours one rotate button as chosen and the other as not, scaling them at once or over
  // kSelectSeconds.
  void MarkRotateButtons(engine::GameObject* chosen, engine::GameObject* other, bool animate);
};
