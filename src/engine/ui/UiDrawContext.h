#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UiFrame.h"

namespace engine {

// What a widget needs to draw itself: where it is, the alpha inherited from canvas groups, and
// the clip rect of an enclosing scroll view (width 0 = none).
struct UiDrawContext {
  UiFrame frame;
  float alpha = 1;
  Rect clip{};
};

}  // namespace engine
