#pragma once

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

// A Transform's world position and z rotation as the physics layer compares and writes them.
// Root objects (the usual case for bodies) take the short path without walking parents.
struct PhysicsPose {
  Vec2 position{};
  float rotation = 0.0f;  // degrees

  constexpr bool operator==(const PhysicsPose&) const = default;

  static PhysicsPose Of(const Transform& t) {
    if (!t.parent()) return {t.localPosition.xy(), t.localRotation};
    return {t.position().xy(), t.rotation()};
  }

  // Writes the pose (keeping z) and returns it as the Transform now reads back.
  static PhysicsPose Write(Transform& t, Vec2 position, float rotation) {
    if (!t.parent()) {
      t.localPosition.x = position.x;
      t.localPosition.y = position.y;
      t.localRotation = rotation;
      return {position, rotation};
    }
    t.SetPosition({position.x, position.y, t.position().z});
    t.SetRotation(rotation);
    return Of(t);
  }
};

}  // namespace engine
