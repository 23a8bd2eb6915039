#include "play/GameDirector.h"

#include <climits>

#include "core/AppLanguage.h"
#include "core/KbCommonAction.h"
#include "core/LocalizeManager.h"
#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SettingsStore.h"
#include "engine/ui/SceneFader.h"
#include "engine/ui/Text.h"
#include "play/AnimalGenerator.h"
#include "records/AnimalNameCatalogue.h"

using engine::GameObject;
using engine::SettingsStore;

namespace {

void SetUniformScale(GameObject* object, float scale) {
  if (object) object->transform().localScale = {scale, scale, 1};
}

void Raise(GameObject* object, float dy) {
  if (object) object->transform().localPosition.y += dy;
}

}  // namespace

void GameDirector::Start() {
  if (LocalizeManager::Instance()->language != AppLanguage::Japanese) {
    if (rotateButtonText2) rotateButtonText2->fontSize = kLatinCaptionSize;
    if (rotateButtonTextLongTap) rotateButtonTextLongTap->fontSize = kLatinCaptionSize;
  }

  mainCamera = GameObject::Find("Main Camera");
  if (GameObject* generator = GameObject::Find("AnimalGenerator")) {
    animalGenerator = generator->GetComponent<AnimalGenerator>();
  }

  SettingsStore& settings = SettingsStore::Instance();
  const int playCount = settings.GetInt("playCount", 0);
  // A counter at the top of its range stays there rather than wrapping to a negative count.
  settings.SetInt("playCount", playCount < INT_MAX ? playCount + 1 : playCount);

  if (settings.GetInt("RotateModeSelect", 1) < 2) {
    if (RotateButton2) RotateButton2->SetActive(true);
    if (RotateButtonLongTap) RotateButtonLongTap->SetActive(false);
    RotateButton = RotateButton2;
  } else {
    if (RotateButtonLongTap) RotateButtonLongTap->SetActive(true);
    if (RotateButton2) RotateButton2->SetActive(false);
    RotateButton = RotateButtonLongTap;
  }

  const float r = KbCommonAction::Instance()->GetScreenTateYokoRation();
  if (r < 1.4f) {
    SetUniformScale(RotateButton.get(), kNarrowButtonScale);
    SetUniformScale(ChangeAnimalButton.get(), kNarrowButtonScale);
  }
  if (r < 1.55f) {
    SetUniformScale(ResultObjects.get(), kShortResultScale);
    Raise(ResultObjects.get(), kShortResultRaise);
    Raise(showRewardMenuButton.get(), kShortResultRaise);
    if (r < 1.4f) {
      for (const auto& button : endButtons) SetUniformScale(button.get(), kShortResultScale);
      SetUniformScale(showRewardMenuButton.get(), kShortResultScale);
      if (NotTouchPanel) NotTouchPanel->SetActive(false);
    }
  }
}

void GameDirector::Update() {
  if (engine::Device::Current().platform() != engine::RuntimePlatform::Android) return;
  if (engine::Input::GetKeyDown(engine::Key::Escape) && isGameEnded) BackTitle();
}

void GameDirector::BackTitle() {
  KbCommonAction::Instance()->ButtonPressedHaptic();
  if (!backButton2) return;
  if (auto* fader = backButton2->GetComponent<engine::SceneFader>()) fader->StartTransition();
}

bool GameDirector::IsJapanese() { return engine::Device::Current().IsJapanese(); }

void GameDirector::RenewAnimalNameText2(const std::string& name) {
  if (animalNameText) animalNameText->text = AnimalNameCatalogue::DisplayName(name, IsJapanese());
}

bool GameDirector::UsesLongTapRotate() const {
  return RotateButton && RotateButton == RotateButtonLongTap.get();
}
