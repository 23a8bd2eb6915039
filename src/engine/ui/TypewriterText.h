#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class TextBase;

// Types a message into the label on the same object (a Text or StyledText), one character per
// `delayPerCharacter` seconds of game time; after sentence punctuation it pauses
// `punctuationDelay` instead, so speech reads naturally. The label's text holds the whole message
// from the start and only the visible part grows.
class TypewriterText : public Component {
 public:
  float delayPerCharacter = 0.03f;  // ordinary characters
  float punctuationDelay = 0.2f;    // after . , ! ? and their Japanese forms
  UiEvent<> onTypewriterFinished;

  // Starts typing `message` from its first character (a running message is replaced).
  void ShowText(const std::string& message);
  // Shows the rest at once and finishes.
  void SkipTypewriter();
  bool isTyping() const { return typing_; }

  void Update() override;

 private:
  TextBase* Label() const;
  float DelayAfter(size_t characterIndex) const;
  void Finish();

  std::string message_;
  size_t total_ = 0;
  size_t shown_ = 0;
  float waited_ = 0;
  bool typing_ = false;
};

}  // namespace engine
