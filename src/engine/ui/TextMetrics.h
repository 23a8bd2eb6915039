#pragma once

#include <string_view>

namespace engine {

// How much room text takes at a font size, so layout (wrapping, shrinking a caption, sizing a
// card) can be decided before anything is drawn. The platform installs one that asks the fonts it
// draws with; until then an estimate from character classes stands in (headless tests).
// Sizes and results are in one unit, whichever the caller uses (canvas units or pixels).
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;

  // Width of one line (no "\n") at `fontSize`.
  virtual float LineWidth(std::string_view line, float fontSize, bool bold) = 0;
  // Baseline-to-baseline distance of consecutive lines.
  virtual float LineSpacing(float fontSize, bool bold) = 0;
  // Height of a single line of text, ascent to descent.
  virtual float LineHeight(float fontSize, bool bold) = 0;

  // The current runtime's metrics: the installed ones, else the estimate.
  static TextMetrics& Current();
  // Not owned; whoever installs metrics removes them (nullptr) before destroying them.
  static void SetCurrent(TextMetrics* metrics);
};

}  // namespace engine
