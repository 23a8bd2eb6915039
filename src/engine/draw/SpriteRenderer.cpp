#include "engine/draw/SpriteRenderer.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/core/GameObject.h"

namespace engine {

// Bit for bit, so that a turn of -0 degrees is not taken for one of 0 (their boxes may differ in
// the sign of a zero).
bool SpriteRenderer::SameInputs(const BoundsCache& a, const BoundsCache& b) {
  const float left[] = {a.centre.x, a.centre.y, a.rotation, a.scale.x, a.scale.y, a.size.x, a.size.y};
  const float right[] = {b.centre.x, b.centre.y, b.rotation, b.scale.x, b.scale.y, b.size.x, b.size.y};
  if (!a.valid || !b.valid) return false;
  for (size_t i = 0; i < std::size(left); ++i) {
    if (std::bit_cast<uint32_t>(left[i]) != std::bit_cast<uint32_t>(right[i])) return false;
  }
  return true;
}

Rect SpriteRenderer::bounds() const {
  const Transform& t = transform();
  const Vec3 scale = t.lossyScale();
  const Vec2 centre = t.position().xy();
  const float rotation = t.rotation();
  const BoundsCache key{centre, rotation, scale.xy(), size, {}, true};
  if (SameInputs(cache_, key)) return cache_.box;
  const Vec2 half{size.x * 0.5f * std::abs(scale.x), size.y * 0.5f * std::abs(scale.y)};
  // The same turn as Rotate, with its sine and cosine taken once for all four corners.
  const float radians = rotation * kDegToRad;
  const float c = std::cos(radians), s = std::sin(radians);
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (Vec2 corner : {Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, Vec2{half.x, half.y}, Vec2{-half.x, half.y}}) {
    const Vec2 p = centre + Vec2{corner.x * c - corner.y * s, corner.x * s + corner.y * c};
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  cache_ = key;
  cache_.box = {minX, minY, maxX - minX, maxY - minY};
  return cache_.box;
}

}  // namespace engine
