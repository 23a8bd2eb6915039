#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiStyle.h"

// A one-button message box on a popup panel (the same object carries its KbPopUp): a Japanese or
// English message and an OK button that may run a callback before closing. The card grows to
// hold the message, wrapped inside its margins.
class KbSimpleAlert : public engine::Component {
 public:
  static constexpr float kTabletScale = 0.8f;
  // The card's room around the message: margin above it, and margin, button and gap below it.
  static constexpr float kMessageTop = engine::UiStyle::kPadding;
  static constexpr float kMessageBottom =
      engine::UiStyle::kPadding + engine::UiStyle::kButtonSize.y + engine::UiStyle::kSpacing;
  // The tallest card, as a share of the canvas height; a longer message shrinks instead.
  static constexpr float kMaxCardShare = 0.8f;

  engine::Ref<engine::Text> titleText;
  std::function<void()> action;

  void Show(const std::string& jpText, const std::string& enText, std::function<void()> buttonAction);
  void Show(const std::string& jpText, const std::string& enText);
  void OkButtonPressed();

 private:
  void FitCardToMessage();
};
