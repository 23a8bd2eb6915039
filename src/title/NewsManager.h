#pragma once

#include "engine/core/Component.h"

// The news panel of the title screen. The news itself is content of the scene; closing the panel
// remembers that it was seen.
class NewsManager : public engine::Component {
 public:
  static constexpr float kShortScreenRatio = 1.4f;
  static constexpr float kShortScreenScale = 0.8f;

  void Show();
  void CloseButtonPressed();
};
