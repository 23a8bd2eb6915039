#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

// The two-button ground-mode selector of the title screen. It shows the stored choice when it
// starts, stores a new one, and keeps KbCommonAction::groundMode in step for the games that follow.
class GroundModeScript : public engine::Component {
 public:
  static constexpr float kUnchosenLabelScale = 0.8f;
  static constexpr float kSelectSeconds = 0.1f;

  engine::Ref<engine::GameObject> daiNormal;
  engine::Ref<engine::GameObject> daiSmall;
  engine::Ref<engine::GameObject> SelectButton1;
  engine::Ref<engine::GameObject> SelectButton2;
  engine::Color orangeButtonColor{1.0f, 195.0f / 255.0f, 0.0f, 1.0f};
  engine::Color whiteColor = engine::Color::White();
  engine::Ref<engine::Text> buttonText1;
  engine::Ref<engine::Text> buttonText2;

  void Start() override;

  // Chooses the normal platform (bound to SelectButton1).
  void RotateSelectButton1Pressed();
  // Chooses the small platform (bound to SelectButton2).
  void RotateSelectButton2Pressed();

 private:
  void SettingRotateModeButtons();
  // Paints the chosen and the unchosen button; only the labels are scaled, never the buttons.
  void Mark(engine::GameObject* chosen, engine::Text* chosenLabel, engine::GameObject* other,
            engine::Text* otherLabel, engine::Color otherImage, bool animate);
  void ShowPlatform(bool small);
};
