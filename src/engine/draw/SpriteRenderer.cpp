#include "engine/draw/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

Rect SpriteRenderer::bounds() const {
  const Transform& t = transform();
  const Vec3 scale = t.lossyScale();
  const Vec2 half{size.x * 0.5f * std::abs(scale.x), size.y * 0.5f * std::abs(scale.y)};
  const Vec2 centre = t.position().xy();
  // The same turn as Rotate, with its sine and cosine taken once for all four corners (game code
  // asks for the box of every animal every frame).
  const float radians = t.rotation() * kDegToRad;
  const float c = std::cos(radians), s = std::sin(radians);
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (Vec2 corner : {Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, Vec2{half.x, half.y}, Vec2{-half.x, half.y}}) {
    const Vec2 p = centre + Vec2{corner.x * c - corner.y * s, corner.x * s + corner.y * c};
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine
