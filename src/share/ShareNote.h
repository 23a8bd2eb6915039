#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/services/ShareSheet.h"

namespace engine {
class Text;
}

// A short note over the game after a share: where the file went and that the text is on the
// clipboard. It hides itself after a few seconds.
class ShareNote : public engine::Component {
 public:
  static constexpr float kShowSeconds = 3.5f;

  engine::Ref<engine::Text> label;

  void Show(const engine::ShareOutcome& outcome);
  void Hide();

  static std::string TextFor(const engine::ShareOutcome& outcome, bool japanese);

 private:
  int shown_ = 0;  // a later note restarts the time of the earlier one
};
