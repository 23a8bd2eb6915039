/*
 * Places the object on a cosine of the time since Start, with a width worked out anew each frame.
 * SwingHalfWidth turns the element's screen rectangle into world coordinates and returns the room
 * to its left, or the full halfWidth when the two do not overlap in height or there is nothing to
 * measure against.
 */
#include "title/TitleSway.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/draw/Camera.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

void TitleSway::Start() { startedAt_ = engine::Time::time(); }

void TitleSway::Update() {
  // An eased yoyo from -halfWidth to +halfWidth and back, each leg `legSeconds` long.
  const double phase = (engine::Time::time() - startedAt_) / std::max(0.01f, legSeconds);
  transform().localPosition.x = -SwingHalfWidth() * static_cast<float>(std::cos(std::numbers::pi * phase));
}

float TitleSway::SwingHalfWidth() const {
  const engine::Camera* camera = engine::Camera::main();
  if (!keepClearOf || !keepClearOf->activeInHierarchy() || !camera) return halfWidth;
  const auto* rt = keepClearOf->GetComponent<engine::RectTransform>();
  const engine::Canvas* canvas = rt ? rt->canvas() : nullptr;
  if (!canvas) return halfWidth;
  // The element's place without its attention pulse, so the swing does not breathe with it.
  const engine::Rect r = rt->ScreenRect();
  const float scale = std::max(0.01f, keepClearOf->transform().localScale.x);
  const float centreX = r.x + r.width / 2, centreY = r.y + r.height / 2;
  const float halfW = r.width / scale / 2, halfH = r.height / scale / 2;
  const engine::Vec3 low = camera->ScreenToWorldPoint({centreX - halfW - clearance * canvas->scaleFactor(), centreY - halfH, 0});
  const engine::Vec3 high = camera->ScreenToWorldPoint({centreX, centreY + halfH, 0});
  const float bottom = transform().position().y + shape.y;
  if (bottom + shape.height <= low.y || bottom >= high.y) return halfWidth;
  // Taking out the present sway leaves the fixed world x that the swing is centred on.
  const float middle = transform().position().x - transform().localPosition.x;
  // With low.x at 2, middle at 0 and the outline's right edge at 1.2, the swing is 0.8. Without
  // room it stops at 0 instead of turning negative and mirroring the motion.
  return std::clamp(low.x - middle - (shape.x + shape.width), 0.0f, halfWidth);
}
