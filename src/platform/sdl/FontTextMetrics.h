#pragma once

#include "engine/ui/TextMetrics.h"
#include "platform/sdl/TextRenderer.h"

namespace platform {

// Text metrics from the fonts the renderers draw with, through a TextRenderer of its own that
// never draws: layout is decided on the game thread before any renderer exists (a headless run
// makes its renderer at the first frame).
class FontTextMetrics final : public engine::TextMetrics {
 public:
  FontTextMetrics();

  float LineWidth(std::string_view line, float fontSize, bool bold) override;
  float LineSpacing(float fontSize, bool bold) override;
  float LineHeight(float fontSize, bool bold) override;

 private:
  TextRenderer fonts_;
};

}  // namespace platform
