/*
 * Converts the device's safe rect into a margin per screen edge, kept as fractions so that one
 * result serves any canvas size. RectTransform reads these fractions whenever it builds the frame
 * of a flagged node, so such a node follows screen changes without being rebuilt.
 */
#include "engine/ui/SafeArea.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/device/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace engine {

SafeArea::Insets SafeArea::ScreenFractions() {
  const float width = static_cast<float>(Screen::width());
  const float height = static_cast<float>(Screen::height());
  const Rect safe = Screen::safeArea();
  if (width <= 0 || height <= 0 || safe.width <= 0 || safe.height <= 0) return {};
  const float left = std::clamp(safe.x, 0.0f, width), right = std::clamp(safe.x + safe.width, 0.0f, width);
  const float bottom = std::clamp(safe.y, 0.0f, height), top = std::clamp(safe.y + safe.height, 0.0f, height);
  if (right <= left || top <= bottom) return {};
  // On a screen 2000 high, a safe rect from y 60 with height 1840 gives bottom 0.03 and top 1 -
  // 1900 / 2000 = 0.05.
  return {left / width, bottom / height, 1 - right / width, 1 - top / height};
}

SafeArea::Insets SafeArea::InCanvas(Vec2 canvasSize) {
  const Insets f = ScreenFractions();
  return {f.left * canvasSize.x, f.bottom * canvasSize.y, f.right * canvasSize.x, f.top * canvasSize.y};
}

RectTransform* SafeArea::CreateNode(GameObject* parent, const std::string& name) {
  RectTransform* node = UiFactory::CreateStretched(parent, name);
  node->followsSafeArea = true;
  return node;
}

}  // namespace engine
