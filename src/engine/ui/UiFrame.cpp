/*
 * Converts between a UI rect's local space and screen pixels: one method maps the rect outwards to
 * get its bounds, the other maps a screen point inwards to test it.
 */
#include "engine/ui/UiFrame.h"

#include <algorithm>

namespace engine {

Rect UiFrame::ScreenBounds() const {
  const Rect& r = localRect;
  const Vec2 corners[4] = {toScreen.Apply({r.x, r.y}), toScreen.Apply({r.x + r.width, r.y}),
                           toScreen.Apply({r.x, r.y + r.height}),
                           toScreen.Apply({r.x + r.width, r.y + r.height})};
  float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
  for (const Vec2& p : corners) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Testing in local space keeps the hit exact for a rotated rect, where the screen bounds would
// also accept the empty corners. A map that cannot be inverted, such as one with zero scale,
// contains no point.
bool UiFrame::ContainsScreenPoint(Vec2 screen) const {
  Affine2D inverse;
  if (!toScreen.Invert(inverse)) return false;
  return localRect.Contains(inverse.Apply(screen));
}

}  // namespace engine
