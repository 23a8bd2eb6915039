#include "core/KbSimpleAlert.h"

#include <utility>

#include "core/KbCommonAction.h"
#include "core/KbPopUp.h"
#include "core/LocalizeManager.h"
#include "engine/core/GameObject.h"

void KbSimpleAlert::Show(const std::string& jpText, const std::string& enText, std::function<void()> buttonAction) {
  if (engine::Text* label = titleText.get()) {
    label->text = LocalizeManager::Instance()->language == AppLanguage::Japanese ? jpText : enText;
  }
  if (auto* popUp = GetComponent<KbPopUp>()) {
    if (KbCommonAction::Instance()->isTablet()) {
      popUp->PopUp(kTabletScale);
    } else {
      popUp->PopUp();
    }
  }
  action = std::move(buttonAction);
}

void KbSimpleAlert::Show(const std::string& jpText, const std::string& enText) { Show(jpText, enText, nullptr); }

void KbSimpleAlert::OkButtonPressed() {
  // Run a copy: the callback may show the alert again and replace `action` while it runs.
  if (const std::function<void()> callback = action) callback();
  if (auto* popUp = GetComponent<KbPopUp>()) popUp->Close();
}
