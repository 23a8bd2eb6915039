#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Affine2D.h"

namespace engine {

// Where a UI object sits: its rect in its own local space (canvas units, origin at the pivot) and
// the map from that space to screen pixels.
struct UiFrame {
  Rect localRect{};
  Affine2D toScreen{};

  Vec2 size() const { return {localRect.width, localRect.height}; }
  // Screen-space axis-aligned bounds of the (possibly rotated) rect.
  Rect ScreenBounds() const;
  bool ContainsScreenPoint(Vec2 screen) const;
};

}  // namespace engine
