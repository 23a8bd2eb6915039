#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Breaks a label's text into lines no wider than a given width. Latin text breaks between words
// (after spaces, which do not count at a line's end); Japanese breaks between any two characters,
// except where a Japanese reader would stumble: a small kana, a prolonged-sound mark or closing
// punctuation never starts a line and an opening bracket never ends one. A word wider than the
// whole line is broken between characters. Explicit line breaks ("\n") are kept.
class LineBreaker {
 public:
  // Width of a piece of text at the label's font and size, in the same unit as maxWidth.
  using Measure = std::function<float(std::string_view)>;

  static std::vector<std::string> Wrap(std::string_view text, float maxWidth, const Measure& measure);

  static bool NeverStartsALine(char32_t c);
  static bool NeverEndsALine(char32_t c);
  // Scripts written without spaces, which may break between any two characters.
  static bool BreaksAnywhere(char32_t c);
};

}  // namespace engine
