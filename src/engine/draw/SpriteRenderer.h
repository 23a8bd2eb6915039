#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Draws a vector picture (an SVG under assets/) centred on the object's transform.
class SpriteRenderer : public Component {
 public:
  std::string sprite;          // asset path relative to assets/, e.g. "animals/animal3.svg"
  Vec2 size{1, 1};             // world units at scale 1
  Color color = Color::White();
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  bool flipX = false;

  // World-space axis-aligned bounds of the rotated, scaled picture.
  Rect bounds() const;
};

}  // namespace engine
