/*
 * Reveals a message by raising the label's maxVisibleCharacters over time. ShowText resets the
 * state and shows the first character, Update spends the accumulated frame time on further ones,
 * and Finish ends the run and notifies. shown_ and total_ count characters, while DelayAfter walks
 * message_ by bytes.
 */
#include "engine/ui/TypewriterText.h"

#include "engine/core/GameObject.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/TextBase.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {
// Each mark pauses by itself, so three separate dots pause three times.
bool IsPause(char32_t c) {
  switch (c) {
    case U'.': case U',': case U'!': case U'?': case U'\u3002': case U'\u3001': case U'\uFF01':
    case U'\uFF1F': case U'\u2026':
      return true;
    default:
      return false;
  }
}
}  // namespace

TextBase* TypewriterText::Label() const { return GetComponent<TextBase>(); }

float TypewriterText::DelayAfter(size_t characterIndex) const {
  size_t offset = 0;
  for (size_t i = 0; i < characterIndex && offset < message_.size(); ++i) offset += Utf8::SequenceLength(message_, offset);
  if (offset >= message_.size()) return delayPerCharacter;
  return IsPause(Utf8::Decode(message_, offset)) ? punctuationDelay : delayPerCharacter;
}

void TypewriterText::ShowText(const std::string& message) {
  TextBase* label = Label();
  if (!label) {
    Log::Error("TypewriterText on " + gameObject().name + " has no text label");
    return;
  }
  message_ = message;
  total_ = Utf8::Length(message_);
  shown_ = 0;
  waited_ = 0;
  typing_ = true;
  label->text = message_;
  label->maxVisibleCharacters = 0;
  if (total_ == 0 || delayPerCharacter <= 0) {
    // An empty message, or a delay of zero or less, still fires onTypewriterFinished, before
    // ShowText returns.
    Finish();
    return;
  }
  // The first character appears at once; the delays run between characters.
  shown_ = 1;
  label->maxVisibleCharacters = 1;
  if (shown_ >= total_) Finish();
}

void TypewriterText::SkipTypewriter() {
  if (typing_) Finish();
}

void TypewriterText::Finish() {
  typing_ = false;
  shown_ = total_;
  if (TextBase* label = Label()) label->maxVisibleCharacters = -1;
  // Invoked last, with typing_ already false, so a listener can call ShowText to start the next
  // message.
  onTypewriterFinished.Invoke();
}

void TypewriterText::Update() {
  if (!typing_) return;
  TextBase* label = Label();
  if (!label) {
    typing_ = false;
    return;
  }
  waited_ += Time::deltaTime();
  // Tiny slack so a delay that is a whole number of frames does not slip a frame to rounding.
  constexpr float kSlack = 1e-5f;
  // One long frame can reveal several characters. With the default delays, 0.1 s after the "H" of
  // "Hi. A" shows "Hi." and keeps 0.04 s towards the 0.2 s pause. shown_ is at least 1 here, so
  // shown_ - 1 cannot wrap.
  while (typing_ && shown_ < total_) {
    const float delay = DelayAfter(shown_ - 1);
    if (waited_ + kSlack < delay) break;
    waited_ -= delay;
    ++shown_;
    label->maxVisibleCharacters = static_cast<int>(shown_);
  }
  if (shown_ >= total_) Finish();
}

}  // namespace engine
