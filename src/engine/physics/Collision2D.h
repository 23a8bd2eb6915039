#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class PolygonCollider2D;
class Rigidbody2D;

// What a component learns when one of its colliders starts touching another. Delivered after the
// physics step, so handlers may freely create, destroy or move bodies.
struct Collision2D {
  GameObject* gameObject = nullptr;        // the other object
  Rigidbody2D* rigidbody = nullptr;        // the other body, if any
  PolygonCollider2D* collider = nullptr;   // the other object's collider
  PolygonCollider2D* otherCollider = nullptr;  // our own collider that was touched
  Vec2 relativeVelocity{};  // other body's velocity minus ours, taken before the contact was solved
  Vec2 contactPoint{};      // world point of the first contact
  Vec2 normal{};            // unit vector from us toward the other object
};

}  // namespace engine
