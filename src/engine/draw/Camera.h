#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Orthographic camera looking down -z at its transform's position. orthographicSize is half the
// visible height in world units; the width follows the screen's aspect.
class Camera : public Component {
 public:
  float orthographicSize = 5;
  Color backgroundColor{0.55f, 0.8f, 0.95f, 1};

  // The camera of the object tagged "MainCamera", or nullptr.
  static Camera* main();

  float aspect() const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The visible world rectangle.
  Rect ViewRect() const;
};

}  // namespace engine
