#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/physics/RaycastHit2D.h"

namespace engine {

class PhysicsWorld;

// Queries on the physics world of the running engine's active scene.
class Physics2D {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // Nearest shape on a layer of `layerMask` that the ray from `origin` along `direction` crosses
  // within `distance`; none when nothing does.
  static std::optional<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction, float distance = kInfinity,
                                             uint32_t layerMask = LayerMask::kEverything);

  static PhysicsWorld& world();
};

}  // namespace engine
