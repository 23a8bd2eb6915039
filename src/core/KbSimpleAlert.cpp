/*
 * Shows a message in a card sized to fit it and runs an optional callback on OK. Show sets the
 * text, fits the card, opens the popup and stores the callback; OkButtonPressed runs that callback
 * and then closes the popup.
 */
#include "core/KbSimpleAlert.h"

#include <algorithm>
#include <utility>

#include "core/KbCommonAction.h"
#include "core/KbPopUp.h"
#include "core/LocalizeManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

void KbSimpleAlert::Show(const std::string& jpText, const std::string& enText, std::function<void()> buttonAction) {
  if (engine::Text* label = titleText.get()) {
    label->text = LocalizeManager::Instance()->language == AppLanguage::Japanese ? jpText : enText;
  }
  // Has to follow the text change, since the card is measured from the label's current text.
  FitCardToMessage();
  if (auto* popUp = GetComponent<KbPopUp>()) {
    if (KbCommonAction::Instance()->isTablet()) {
      popUp->PopUp(kTabletScale);
    } else {
      popUp->PopUp();
    }
  }
  action = std::move(buttonAction);
}

// Passing nullptr also clears a callback left from an earlier message.
void KbSimpleAlert::Show(const std::string& jpText, const std::string& enText) { Show(jpText, enText, nullptr); }

void KbSimpleAlert::OkButtonPressed() {
  // Run a copy: the callback may show the alert again and replace `action` while it runs.
  if (const std::function<void()> callback = action) callback();
  if (auto* popUp = GetComponent<KbPopUp>()) popUp->Close();
}

void KbSimpleAlert::FitCardToMessage() {
  engine::Text* label = titleText.get();
  auto* popUp = GetComponent<KbPopUp>();
  engine::GameObject* card = popUp ? popUp->contents.get() : nullptr;
  auto* cardRect = card ? card->GetComponent<engine::RectTransform>() : nullptr;
  auto* labelRect = label ? label->GetComponent<engine::RectTransform>() : nullptr;
  const engine::Canvas* canvas = card ? engine::RectTransform::CanvasOf(*card) : nullptr;
  if (!cardRect || !labelRect || !canvas) return;

  const float chrome = kMessageTop + kMessageBottom;
  // Never below the standard height, because std::clamp needs its lower bound to be no greater
  // than its upper one.
  const float tallest = std::max(engine::UiStyle::kAlertSize.y, canvas->size().y * kMaxCardShare);
  // With a standard height of 300, a canvas of 1000 and 150 of chrome, a 250-high message gives a
  // 400-high card; a 900-high one stops at 800.
  const float height = std::clamp(label->preferredTextSize().y + chrome, engine::UiStyle::kAlertSize.y, tallest);
  cardRect->sizeDelta.y = height;
  labelRect->sizeDelta.y = height - chrome;
  labelRect->SetAnchoredPosition({labelRect->anchoredPosition().x, -(kMessageTop + labelRect->sizeDelta.y / 2)});
}
