#pragma once

#include <thread>

#include "engine/ui/TextMetrics.h"
#include "platform/sdl/TextRenderer.h"

namespace platform {

// Text metrics from the fonts the renderers draw with, through a TextRenderer of its own that
// never draws: layout is decided on the game thread before any renderer exists (a headless run
// makes its renderer at the first frame). Its fonts are opened on a thread of their own while the
// game starts up, so the first layout does not wait for them.
class FontTextMetrics final : public engine::TextMetrics {
 public:
  FontTextMetrics();
  ~FontTextMetrics() override;

  float LineWidth(std::string_view line, float fontSize, bool bold) override;
  float LineSpacing(float fontSize, bool bold) override;
  float LineHeight(float fontSize, bool bold) override;

 private:
  // The fonts, once the thread opening them is done with them.
  TextRenderer& Fonts();

  TextRenderer fonts_;
  std::thread warming_;
};

}  // namespace platform
