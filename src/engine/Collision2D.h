#pragma once

#include "engine/Math.h"

namespace engine {

class GameObject;
class Rigidbody2D;

// What a component learns when one of its colliders starts touching another. Delivered after the
// physics step, so handlers may freely create, destroy or move bodies.
struct Collision2D {
  GameObject* gameObject = nullptr;   // the other object
  Rigidbody2D* rigidbody = nullptr;   // the other body, if any
  Vec2 relativeVelocity{};            // velocity of the other body relative to ours at contact
  Vec2 contactPoint{};                // world point of the first contact
};

}  // namespace engine
