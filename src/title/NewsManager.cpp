/*
 * Opens and closes the news panel through the KbPopUp on the same object; closing writes the seen
 * mark first, even when no popup is there.
 */
#include "title/NewsManager.h"

#include "core/SettingsKeys.h"
#include "core/KbCommonAction.h"
#include "core/KbPopUp.h"
#include "engine/core/GameObject.h"

void NewsManager::Show() {
  auto* popUp = gameObject().GetComponent<KbPopUp>();
  if (!popUp) return;
  popUp->PopUpForScreen(kShortScreenRatio, kShortScreenScale);
}

void NewsManager::CloseButtonPressed() {
  WriteSetting(SettingsKeys::news, 1);
  KbCommonAction::Instance()->ButtonPressedHaptic();
  if (auto* popUp = gameObject().GetComponent<KbPopUp>()) popUp->Close();
}
