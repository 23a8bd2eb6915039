#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

// A one-button message box on a popup panel (the same object carries its KbPopUp): a Japanese or
// English message and an OK button that may run a callback before closing.
class KbSimpleAlert : public engine::Component {
 public:
  static constexpr float kTabletScale = 0.8f;

  engine::Ref<engine::Text> titleText;
  std::function<void()> action;

  void Show(const std::string& jpText, const std::string& enText, std::function<void()> buttonAction);
  void Show(const std::string& jpText, const std::string& enText);
  void OkButtonPressed();
};
