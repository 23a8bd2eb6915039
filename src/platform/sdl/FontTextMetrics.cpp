/*
 * Measures text through its own TextRenderer, whose fonts a second thread warms up; each
 * measurement goes through Fonts(), which joins that thread first.
 */
#include "platform/sdl/FontTextMetrics.h"

#include <string>

namespace platform {

FontTextMetrics::FontTextMetrics() : fonts_(nullptr), warming_([this] { fonts_.Warm(); }) {}

FontTextMetrics::~FontTextMetrics() {
  if (warming_.joinable()) warming_.join();
}

TextRenderer& FontTextMetrics::Fonts() {
  // Only the first call can wait; after the join, the thread is no longer joinable.
  if (warming_.joinable()) warming_.join();
  return fonts_;
}

float FontTextMetrics::LineWidth(std::string_view line, float fontSize, bool bold) {
  return static_cast<float>(Fonts().LineWidth(std::string(line), fontSize, bold));
}

float FontTextMetrics::LineSpacing(float fontSize, bool bold) {
  return static_cast<float>(Fonts().LineSkip(fontSize, bold));
}

float FontTextMetrics::LineHeight(float fontSize, bool bold) {
  return static_cast<float>(Fonts().LineHeight(fontSize, bold));
}

}  // namespace platform
