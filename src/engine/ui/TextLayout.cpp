/*
 * Breaks text into lines, measures the block they form and searches for a font size at which it
 * fits. FittingSize repeats Lines and BlockSize for each size it tries, because wrapping changes
 * with the size. Visible and Join turn finished lines back into one string with a newline between
 * lines.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/ui/LineBreaker.h"
#include "engine/ui/TextMetrics.h"

namespace engine {
namespace {

constexpr float kSizeStep = 0.5f;  // precision of a shrunk size

bool Fits(std::string_view text, float fontSize, bool bold, Vec2 box, bool wrap) {
  const Vec2 block = TextLayout::BlockSize(TextLayout::Lines(text, fontSize, bold, wrap ? box.x : 0), fontSize, bold);
  return block.x <= box.x && block.y <= box.y;
}

}  // namespace

std::vector<std::string> TextLayout::Lines(std::string_view text, float fontSize, bool bold, float maxWidth) {
  TextMetrics& metrics = TextMetrics::Current();
  if (maxWidth > 0) {
    return LineBreaker::Wrap(text, maxWidth,
                             [&](std::string_view line) { return metrics.LineWidth(line, fontSize, bold); });
  }
  // Empty lines are kept: "a\n\nb" gives three lines, and empty text gives one empty line, which
  // still has height.
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t newline; (newline = text.find('\n', from)) != std::string_view::npos; from = newline + 1) {
    lines.emplace_back(text.substr(from, newline - from));
  }
  lines.emplace_back(text.substr(from));
  return lines;
}

Vec2 TextLayout::BlockSize(const std::vector<std::string>& lines, float fontSize, bool bold) {
  if (lines.empty()) return {};
  TextMetrics& metrics = TextMetrics::Current();
  float width = 0;
  for (const std::string& line : lines) width = std::max(width, metrics.LineWidth(line, fontSize, bold));
  // The last line counts its full height and the others their spacing: three lines with spacing 29
  // and height 29 make 87.
  const float height = static_cast<float>(lines.size() - 1) * metrics.LineSpacing(fontSize, bold) +
                       metrics.LineHeight(fontSize, bold);
  return {width, height};
}

float TextLayout::FittingSize(std::string_view text, float fontSize, bool bold, Vec2 box, bool wrap, float minSize) {
  if (text.empty() || Fits(text, fontSize, bold, box, wrap)) return fontSize;
  // Fitting shrinks as the size grows: halve the interval between a size that fits and one that
  // does not.
  float low = std::min(minSize, fontSize), high = fontSize;
  // When even the smallest size does not fit, it is returned anyway and the text overflows the
  // box.
  if (!Fits(text, low, bold, box, wrap)) return low;
  // From here low fits and high does not, so low is the answer. With sizes 20 to 40 and a true
  // limit of 31, the search tries 30, 35, 32.5, 31.25, 30.625 and 30.9375, and returns the last.
  while (high - low > kSizeStep) {
    const float mid = (low + high) / 2;
    if (Fits(text, mid, bold, box, wrap)) low = mid;
    else high = mid;
  }
  return low;
}

std::string TextLayout::Visible(std::string_view text, const std::vector<std::string>& lines, size_t visibleBytes) {
  visibleBytes = std::min(visibleBytes, text.size());
  std::string out;
  size_t cursor = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each line is a piece of the text; only the spaces or the break before it are missing.
    const size_t start = text.find(lines[i], cursor);
    // Searching from cursor keeps repeated lines apart. With "Hello big world" broken after
    // "Hello", 8 bytes give "Hello\nbi"; with 6 the second line has not begun, so no newline is
    // added yet.
    if (start == std::string_view::npos || start >= visibleBytes) break;
    if (i > 0) out += '\n';
    const size_t end = std::min(start + lines[i].size(), visibleBytes);
    out.append(text.substr(start, end - start));
    cursor = start + lines[i].size();
  }
  return out;
}

std::string TextLayout::Join(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace engine
