#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

// A small note at the top of the screen that shows a pushed message for a few seconds, over
// whatever scene is on screen. It lives on its own canvas that survives scene changes.
class PushNoteView : public engine::Component {
 public:
  static constexpr int kSortingOrder = 900;

  engine::Ref<engine::Text> label;
  engine::Ref<engine::GameObject> card;

  // Shows `text` (replacing a note already on screen) and hides it `seconds` later.
  static void Show(const std::string& text, float seconds);

  void Hide();

 private:
  static PushNoteView* FindOrCreate();
  int shown_ = 0;
  int hidesDue_ = 0;
};
