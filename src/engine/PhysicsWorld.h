#pragma once

namespace engine {

// One physics world per scene (filled in by the physics layer).
class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  void Step(float dt);
  // Collision-begin events gathered during the step go to components here, outside Box2D.
  void DeliverEvents();
};

}  // namespace engine
