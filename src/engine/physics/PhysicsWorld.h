#pragma once

// engine/physics: one Box2D world per scene, the bodies, colliders, raycasts and collision events
// components see, the tuning numbers, and the resting-group sleep rule. It may use engine/core and
// engine/services (the log) and Box2D; nothing outside the engine.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RaycastHit2D.h"
#include "engine/physics/RestingSleeper.h"

class b2World;
class b2Body;
struct b2BodyDef;

namespace engine {

class PolygonCollider2D;
class Rigidbody2D;

// One Box2D world per scene (1 world unit = 1 metre).
//
// Transform rule: the body owns the pose while it simulates. Before each step every body whose
// Transform was changed by code (a teleport, a tween, a rewind) since the last step is moved to
// it and woken; after the step the Transforms of awake bodies are set from their bodies. Ray casts
// apply pending Transform changes first, so they see what the code last set.
//
// Collision-begin events are recorded inside Box2D's callbacks (with the velocities the bodies had
// before the contact was solved) and handed to components by DeliverEvents, after the step.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(const PhysicsSettings& settings = PhysicsSettings::Defaults());
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void Step(float dt);
  // Collision-begin events gathered during the step go to components here, outside Box2D.
  void DeliverEvents();

  const PhysicsSettings& settings() const { return settings_; }
  void SetSettings(const PhysicsSettings& settings);

  // Nearest shape on a layer of `layerMask` crossed by the ray; shapes that contain the origin are
  // not reported (Box2D's rule).
  std::optional<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction, float distance,
                                      uint32_t layerMask = LayerMask::kEverything);

  // Pushes code-made Transform and collider changes into Box2D now (Step does it by itself).
  void SyncFromScene();

  size_t bodyCount() const { return bodies_.size(); }
  b2World& native() { return *world_; }

  // Component side.
  b2Body* CreateBody(const b2BodyDef& def);
  // Also makes every collider forget its shapes on the body.
  void DestroyBody(b2Body* body);
  void Register(Rigidbody2D* body);
  void Unregister(Rigidbody2D* body);
  void Register(PolygonCollider2D* collider);
  void Unregister(PolygonCollider2D* collider);

 private:
  class ContactRecorder;
  struct PendingCollision {
    PolygonCollider2D* a;
    PolygonCollider2D* b;
    Vec2 velocityA, velocityB, point, normal;
  };
  struct PairHash {
    size_t operator()(const std::pair<const void*, const void*>& p) const noexcept;
  };

  void SyncToScene();
  void RecordBegin(PolygonCollider2D* a, PolygonCollider2D* b, Vec2 velocityA, Vec2 velocityB,
                   Vec2 point, Vec2 normal);
  void RecordEnd(PolygonCollider2D* a, PolygonCollider2D* b);

  PhysicsSettings settings_;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<ContactRecorder> recorder_;
  RestingSleeper sleeper_;
  std::vector<Rigidbody2D*> bodies_;
  std::vector<PolygonCollider2D*> colliders_;
  std::vector<PendingCollision> pending_;
  std::vector<PendingCollision> delivering_;
  // Touching fixture pairs per collider pair, so that multi-part shapes report one begin.
  std::unordered_map<std::pair<const void*, const void*>, int, PairHash> touching_;
};

}  // namespace engine
