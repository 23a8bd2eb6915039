/*
 * Forwards each query to the physics world of the scene active at that moment, so an engine must
 * be running.
 */
#include "engine/physics/Physics2D.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

std::optional<RaycastHit2D> Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
  return world().Raycast(origin, direction, distance, layerMask);
}

PhysicsWorld& Physics2D::world() { return Engine::Current().scenes().active().physics(); }

}  // namespace engine
