#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

// The explanation shown before the platform asks whether the app may track the player: artwork
// in Japanese or English, and a next button that closes it and brings up the platform's prompt.
// On iPhones it opens by itself at the first start of the title until the prompt is answered.
class ATTDialogManager : public engine::Component {
 public:
  static constexpr float kIPadScale = 0.8f;
  static constexpr int kOrangeSamplePlayCount = 5;

  engine::Ref<engine::GameObject> attObjectJp;
  engine::Ref<engine::GameObject> attObjectEn;
  engine::Ref<engine::GameObject> dialogSample;
  engine::Ref<engine::GameObject> dialogSampleOrange;

  void Awake() override;
  void Start() override;

  void ShowMyATTDescriptionView();
  void CloseMyDescriptionView();
  void NextButtonPressed();
  void ShowNativeATTDialog();
  void ShowNativeATTDialogDelay(float duration);

 private:
  void PrepareContents();
};
