#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Where a label's lines break and how much room they take, measured with the current
// TextMetrics; the label draws exactly these lines, so what layout decides is what is seen.
// Sizes are in one unit, whichever the caller uses.
class TextLayout {
 public:
  // The lines of `text`: explicit breaks kept and, when maxWidth > 0, long lines broken to fit it
  // (LineBreaker's rules).
  static std::vector<std::string> Lines(std::string_view text, float fontSize, bool bold, float maxWidth);
  // Width of the widest line and height of the block as drawn.
  static Vec2 BlockSize(const std::vector<std::string>& lines, float fontSize, bool bold);
  // The largest size not above fontSize whose lines fit inside `box` (wrapped to its width when
  // `wrap`); never below minSize.
  static float FittingSize(std::string_view text, float fontSize, bool bold, Vec2 box, bool wrap, float minSize);
  // The first visibleBytes of `text` broken where `lines` (made from the whole text) break, so a
  // message being typed out never jumps a word to the next line as it grows.
  static std::string Visible(std::string_view text, const std::vector<std::string>& lines, size_t visibleBytes);
  static std::string Join(const std::vector<std::string>& lines);
};

}  // namespace engine
