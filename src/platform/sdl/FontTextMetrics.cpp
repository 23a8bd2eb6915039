#include "platform/sdl/FontTextMetrics.h"

#include <string>

namespace platform {

FontTextMetrics::FontTextMetrics() : fonts_(nullptr) {}

float FontTextMetrics::LineWidth(std::string_view line, float fontSize, bool bold) {
  return static_cast<float>(fonts_.LineWidth(std::string(line), fontSize, bold));
}

float FontTextMetrics::LineSpacing(float fontSize, bool bold) {
  return static_cast<float>(fonts_.LineSkip(fontSize, bold));
}

float FontTextMetrics::LineHeight(float fontSize, bool bold) {
  return static_cast<float>(fonts_.LineHeight(fontSize, bold));
}

}  // namespace platform
