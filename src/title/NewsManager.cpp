#include "title/NewsManager.h"

#include "core/SettingsKeys.h"
#include "core/KbCommonAction.h"
#include "core/KbPopUp.h"
#include "engine/core/GameObject.h"

void NewsManager::Show() {
  auto* popUp = gameObject().GetComponent<KbPopUp>();
  if (!popUp) return;
  if (KbCommonAction::Instance()->GetScreenTateYokoRation() < kShortScreenRatio) {
    popUp->PopUp(kShortScreenScale);
  } else {
    popUp->PopUp();
  }
}

void NewsManager::CloseButtonPressed() {
  WriteSetting(SettingsKeys::news, 1);
  KbCommonAction::Instance()->ButtonPressedHaptic();
  if (auto* popUp = gameObject().GetComponent<KbPopUp>()) popUp->Close();
}
