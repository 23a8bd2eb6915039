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

 private:
  // Game code asks for the box of every animal every frame, and most of them rest: the last box
  // is kept with the pose it was computed for.
  struct BoundsCache {
    Vec2 centre{};
    float rotation = 0;
    Vec2 scale{};
    Vec2 size{};
    Rect box{};
    bool valid = false;
  };
  static bool SameInputs(const BoundsCache& a, const BoundsCache& b);
  mutable BoundsCache cache_;
};

}  // namespace engine
