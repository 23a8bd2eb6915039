#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class PolygonCollider2D;
class Rigidbody2D;

// The nearest shape a ray met. Pointers are valid for the current frame.
struct RaycastHit2D {
  PolygonCollider2D* collider = nullptr;
  Rigidbody2D* rigidbody = nullptr;  // null for a collider without a body of its own
  GameObject* gameObject = nullptr;
  Vec2 point{};
  Vec2 normal{};
  float distance = 0;  // from the ray's origin, world units
  float fraction = 0;  // distance / the ray's reach
};

}  // namespace engine
