/*
 * Links the controls of the settings panel to the stored settings. Opening reads the stored values
 * into labels, sliders and button looks before the popup is shown; from then on a handler writes
 * its key and updates what depends on it, such as the playing music or the button colours.
 * References to controls are tested before use, so the panel also works in a scene that leaves
 * some of them unset.
 */
#include "title/SettingViewDirector.h"

#include <charconv>
#include <cmath>
#include <string>

#include "ads/AdmobDirector2.h"
#include "core/SettingsKeys.h"
#include "core/KbCommonAction.h"
#include "core/KbPopUp.h"
#include "core/LocalizeManager.h"
#include "core/SoundVolumeAdjuster.h"
#include "engine/core/Application.h"
#include "engine/services/AudioSource.h"
#include "engine/services/BuildConfig.h"
#include "engine/device/Device.h"
#include "engine/core/SceneManager.h"
#include "engine/services/SettingsStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "scenes/SceneObjectNames.h"

using engine::GameObject;
using engine::SettingsStore;

namespace {

bool IsJapanese() { return LocalizeManager::Instance()->language == AppLanguage::Japanese; }

bool IsAndroid() { return engine::Device::Current().platform() == engine::RuntimePlatform::Android; }

// The shortest text that reads back as the same number, the way the labels show numbers.
template <class Number>
std::string General(Number value) {
  char buffer[48];
  // The shortest form of a float or double needs at most 24 characters, so the buffer cannot run
  // out. to_chars writes no terminator, which is why the string's length comes from result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Two decimals, halves away from zero (0.125 -> 0.13), worked in double so that a float total
// such as 123.456 is not pushed across a half by its own rounding.
double RoundToHundredths(float metres) {
  const double scaled = static_cast<double>(metres) * 100.0;
  return std::round(scaled) / 100.0;
}

void PlayButtonSound() {
  if (GameObject* sound = GameObject::Find(SceneObjectNames::ButtonSound)) {
    if (auto* source = sound->GetComponent<engine::AudioSource>()) source->Play();
  }
}

}  // namespace

void SettingViewDirector::Start() {
  // The listeners capture a Ref rather than the bare pointer and test it at each event, so a
  // slider that outlives this component does not call into it.
  const engine::Ref<SettingViewDirector> self(this);
  if (engine::Slider* slider = bgmVolumeSlider.get()) {
    slider->onValueChanged.AddListener([self](float v) {
      if (self) self->BGMVolumeChanged(v);
    });
  }
  if (engine::Slider* slider = soundVolumeSlider.get()) {
    slider->onValueChanged.AddListener([self](float v) {
      if (self) self->SoundVolumeChanged(v);
    });
  }
  // Only iPhones have the motor this switch is for.
  if (hapticButton && (KbCommonAction::isIPad() || IsAndroid())) hapticButton->SetActive(false);
}

void SettingViewDirector::ShowButtonPressed() {
  if (hapticButton && IsAndroid()) hapticButton->SetActive(false);
  InputRecordText();
  InputTotalAinmalText();
  SettingRotateModeButtons();
  SetHapticButton();
  KbCommonAction::Instance()->ButtonPressedHaptic();

  if (bgmVolumeSlider) bgmVolumeSlider->SetValue(ReadSetting(SettingsKeys::BGMVolume) * kSliderSteps);
  if (soundVolumeSlider) soundVolumeSlider->SetValue(ReadSetting(SettingsKeys::SoundVolume) * kSliderSteps);

  if (auto* popUp = GetComponent<KbPopUp>()) {
    // A 768 by 1024 screen has the ratio 1.33, below 1.55, so the popup gets kTabletScale; 1080 by
    // 1920 gives 1.78 and takes the popup's default.
    if (KbCommonAction::Instance()->GetScreenTateYokoRation() < kTabletRatio) {
      popUp->PopUp(kTabletScale);
    } else {
      popUp->PopUp();
    }
  }
  PlayButtonSound();
}

void SettingViewDirector::CloseView() {
  KbCommonAction::Instance()->ButtonPressedHaptic();
  if (auto* popUp = GetComponent<KbPopUp>()) popUp->Close();
}

void SettingViewDirector::HapticButtonPressed() {
  // Only an exact 1 counts as on, the same test SetHapticButton makes. Switching on stores the 1
  // before asking for the pulse, so the press that enables haptics already runs under the new
  // setting; switching off asks for none.
  if (ReadSetting(SettingsKeys::haptic) == 1) {
    WriteSetting(SettingsKeys::haptic, 0);
  } else {
    WriteSetting(SettingsKeys::haptic, 1);
    KbCommonAction::Instance()->ButtonPressedHaptic();
  }
  SettingsStore::Instance().Save();
  // SetHapticButton reads the setting back instead of taking a value, so it has to follow the
  // write.
  SetHapticButton();
}

void SettingViewDirector::RotateSelectButton1Pressed() {
  // Anything up to 1 means button 1 is chosen, the same split as in SettingRotateModeButtons, so a
  // press then ends without a write, a pulse or a tween.
  if (ReadSetting(SettingsKeys::RotateModeSelect) <= 1) return;
  WriteSetting(SettingsKeys::RotateModeSelect, 1);
  KbCommonAction::Instance()->ButtonPressedHaptic();
  MarkRotateButtons(rotateModeSelectButton1.get(), rotateModeSelectButton2.get(), true);
}

void SettingViewDirector::RotateSelectButton2Pressed() {
  // Unlike button 1, only an exact 2 counts as already chosen here.
  if (ReadSetting(SettingsKeys::RotateModeSelect) == 2) return;
  WriteSetting(SettingsKeys::RotateModeSelect, 2);
  KbCommonAction::Instance()->ButtonPressedHaptic();
  MarkRotateButtons(rotateModeSelectButton2.get(), rotateModeSelectButton1.get(), true);
}

void SettingViewDirector::RateButtonPressed() {
  const bool iphone = engine::Device::Current().platform() == engine::RuntimePlatform::IPhonePlayer;
  const auto& config = engine::BuildConfig::Instance();
  // Every platform other than the iPhone, desktop included, goes to the Android store page.
  engine::Application::OpenURL(iphone ? config.GetString("reviewPageUrlIos", "")
                                      : config.GetString("storePageUrlAndroid", ""));
}

void SettingViewDirector::ToGroundSettingScene() {
  AdmobDirector2::Instance()->HideBanner();
  engine::SceneManager::LoadScene("GroundSettingScene");
}

void SettingViewDirector::BGMVolumeChanged(float volume) {
  // Slider position 7 becomes 0.7, which is used both for the playing source and for the store.
  // The value is stored even when no music object is in the scene.
  const float stored = volume / kSliderSteps;
  if (GameObject* music = GameObject::Find(SceneObjectNames::MainSoundScript)) {
    if (auto* source = music->GetComponent<engine::AudioSource>()) source->volume = stored;
  }
  WriteSetting(SettingsKeys::BGMVolume, stored);
  KbCommonAction::Instance()->ButtonPressedHaptic();
}

void SettingViewDirector::SoundVolumeChanged(float volume) {
  // Adust is given no volume, so the new value must be in the store before the call.
  WriteSetting(SettingsKeys::SoundVolume, volume / kSliderSteps);
  if (GameObject* sound = GameObject::Find(SceneObjectNames::ButtonSound)) {
    if (auto* adjuster = sound->GetComponent<SoundVolumeAdjuster>()) adjuster->Adust();
  }
  KbCommonAction::Instance()->ButtonPressedHaptic();
}

void SettingViewDirector::InputRecordText() {
  const int best = ReadSetting(SettingsKeys::highscorekey_new);
  const float height = ReadSetting(SettingsKeys::highscorekeyheight);
  const int previous = ReadSetting(SettingsKeys::highscorekey);
  if (recordScoreText) {
    // A best of 30 at height 12.5 reads "30匹, 12.5m" in Japanese and "30, 12.5m" otherwise. The
    // height is printed as stored, without the rounding the lifetime total gets.
    recordScoreText->text = std::to_string(best) + (IsJapanese() ? "匹, " : ", ") + General(height) + "m";
  }
  // A previous record of 12 shows "Prev 12"; zero or less empties the label, so text from an
  // earlier opening does not stay.
  if (preRecordText) preRecordText->text = previous > 0 ? "Prev " + std::to_string(previous) : "";
}

void SettingViewDirector::InputTotalAinmalText() {
  const int games = ReadSetting(SettingsKeys::playcount_new);
  const int animals = ReadSetting(SettingsKeys::total_animal_count);
  // A total of 123.456 shows as 123.46m and a whole 12 as 12m, because General adds no trailing
  // zeros.
  const double metres = RoundToHundredths(ReadSetting(SettingsKeys::total_animal_height));
  const bool japanese = IsJapanese();
  if (totalTitleText) totalTitleText->text = "Total  " + std::to_string(games) + (japanese ? "回" : "");
  if (totalCountAnimalText) totalCountAnimalText->text = std::to_string(animals) + (japanese ? "匹" : "");
  if (totalHeightAnimalText) totalHeightAnimalText->text = General(metres) + "m";
}

// Restores the look of the stored choice when the panel opens. Nothing has been pressed yet, so
// both scales are set at once; the press handlers are the ones that animate.
void SettingViewDirector::SettingRotateModeButtons() {
  if (ReadSetting(SettingsKeys::RotateModeSelect) <= 1) {
    MarkRotateButtons(rotateModeSelectButton1.get(), rotateModeSelectButton2.get(), false);
  } else {
    MarkRotateButtons(rotateModeSelectButton2.get(), rotateModeSelectButton1.get(), false);
  }
}

void SettingViewDirector::SetHapticButton() {
  if (hapticNoImage) hapticNoImage->SetActive(ReadSetting(SettingsKeys::haptic) != 1);
}

void SettingViewDirector::MarkRotateButtons(GameObject* chosen, GameObject* other, bool animate) {
  auto mark = [&](GameObject* button, engine::Color colour, float scale) {
    if (!button) return;
    if (auto* image = button->GetComponent<engine::Image>()) image->color = colour;
    // A quick second press must not leave an older scale tween fighting the new one.
    engine::Tween::KillAllOf(button);
    if (animate) {
      engine::Tween::Scale(button->transform(), scale, kSelectSeconds);
    } else {
      // The kill above matters for this direct write as well: a tween still running from a press
      // would overwrite the scale on its next frame.
      button->transform().localScale = {scale, scale, scale};
    }
  };
  mark(other, grayButtonColor, kUnselectedScale);
  mark(chosen, orangeButtonColor, 1.0f);
}
