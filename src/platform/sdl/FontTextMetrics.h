#pragma once

#include "engine/ui/TextMetrics.h"
#include "platform/sdl/TextRenderer.h"

namespace platform {

// Text metrics from the fonts the renderers draw with (a TextRenderer of its own that never
// draws, so layout on the game thread shares nothing with a drawing thread).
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
