/*
 * Keeps four things in step: the stored choice, the shared groundMode, the look of the two buttons
 * and the platform on display. At the start they are all set from the stored value without
 * animation; a press stores the new value first and then updates the rest with a short tween and a
 * sound. Both paths go through Mark and ShowPlatform, so a choice looks the same however it was
 * made.
 */
#include "title/GroundModeScript.h"

#include "core/KbCommonAction.h"
#include "core/SettingsKeys.h"
#include "engine/services/AudioSource.h"
#include "engine/services/SettingsStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "scenes/SceneObjectNames.h"

using engine::GameObject;
using engine::SettingsStore;

namespace {

void PlayButtonSound() {
  if (GameObject* sound = GameObject::Find(SceneObjectNames::ButtonSound)) {
    if (auto* source = sound->GetComponent<engine::AudioSource>()) source->Play();
  }
}

void ScaleLabel(engine::Text* label, float scale, bool animate) {
  if (!label) return;
  engine::Transform& t = label->gameObject().transform();
  // Older tweens on the label are stopped in both branches, since one still running would keep
  // overwriting the new scale.
  engine::Tween::KillAllOf(&label->gameObject());
  if (animate) {
    engine::Tween::Scale(t, scale, GroundModeScript::kSelectSeconds);
  } else {
    t.localScale = {scale, scale, scale};
  }
}

}  // namespace

void GroundModeScript::Start() { SettingRotateModeButtons(); }

void GroundModeScript::SettingRotateModeButtons() {
  // Any stored value above 1 means small, and 1 or less, including 0, means normal. The setting is
  // only read here, not corrected.
  if (ReadSetting(SettingsKeys::GroundModeSelect) > 1) {
    KbCommonAction::Instance()->groundMode = GroundMode::Small;
    Mark(SelectButton2.get(), buttonText2.get(), SelectButton1.get(), buttonText1.get(), engine::Color::White(),
         false);
    ShowPlatform(true);
  } else {
    KbCommonAction::Instance()->groundMode = GroundMode::Normal;
    Mark(SelectButton1.get(), buttonText1.get(), SelectButton2.get(), buttonText2.get(), engine::Color::White(),
         false);
    ShowPlatform(false);
  }
}

void GroundModeScript::RotateSelectButton1Pressed() {
  // A press on the button already chosen ends here, with no haptic, sound or write.
  if (ReadSetting(SettingsKeys::GroundModeSelect) <= 1) return;
  WriteSetting(SettingsKeys::GroundModeSelect, 1);
  KbCommonAction::Instance()->ButtonPressedHaptic();
  Mark(SelectButton1.get(), buttonText1.get(), SelectButton2.get(), buttonText2.get(), engine::Color::White(), true);
  ShowPlatform(false);
  KbCommonAction::Instance()->groundMode = GroundMode::Normal;
  PlayButtonSound();
}

void GroundModeScript::RotateSelectButton2Pressed() {
  // Only an exact 2 counts as already chosen here (button 1 treats anything up to 1 as chosen).
  if (ReadSetting(SettingsKeys::GroundModeSelect) == 2) return;
  // A stored 3 starts up as small, yet a press still gets this far and rewrites it as 2.
  WriteSetting(SettingsKeys::GroundModeSelect, 2);
  KbCommonAction::Instance()->ButtonPressedHaptic();
  Mark(SelectButton2.get(), buttonText2.get(), SelectButton1.get(), buttonText1.get(), whiteColor, true);
  ShowPlatform(true);
  KbCommonAction::Instance()->groundMode = GroundMode::Small;
  PlayButtonSound();
}

// The two looks mirror each other: the chosen button has an orange image and a full-size white
// label, the other the given image colour and an orange label at 0.8. Each part is tested on its
// own, so a missing image or label does not stop the rest.
void GroundModeScript::Mark(GameObject* chosen, engine::Text* chosenLabel, GameObject* other,
                            engine::Text* otherLabel, engine::Color otherImage, bool animate) {
  if (other) {
    if (auto* image = other->GetComponent<engine::Image>()) image->color = otherImage;
  }
  if (otherLabel) otherLabel->color = orangeButtonColor;
  ScaleLabel(otherLabel, kUnchosenLabelScale, animate);
  if (chosen) {
    if (auto* image = chosen->GetComponent<engine::Image>()) image->color = orangeButtonColor;
  }
  if (chosenLabel) chosenLabel->color = whiteColor;
  ScaleLabel(chosenLabel, 1.0f, animate);
}

// One flag drives both objects in opposite directions, so the two platforms are never both active.
void GroundModeScript::ShowPlatform(bool small) {
  if (daiNormal) daiNormal->SetActive(!small);
  if (daiSmall) daiSmall->SetActive(small);
}
