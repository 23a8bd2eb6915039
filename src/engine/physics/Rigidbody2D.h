#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PhysicsPose.h"

class b2Body;

namespace engine {

class PhysicsWorld;

// A Box2D body for its object, created when the component wakes, at the object's world pose.
// Mass and inertia come from the area and density of the object's PolygonCollider2D shapes.
// Settings made before the body exists are kept and applied when it is created.
// Angles are degrees, angular velocities degrees per second (counter-clockwise positive).
class Rigidbody2D : public Component {
 public:
  enum class BodyType { Dynamic, Kinematic, Static };

  Rigidbody2D();
  ~Rigidbody2D() override;

  BodyType bodyType() const { return config_.type; }
  void SetBodyType(BodyType type);

  float gravityScale() const { return config_.gravityScale; }
  // A change wakes the body: a sleeping body given gravity must start to fall.
  // Freezing a body (gravity scale 0 with zero velocities, set in any order) puts it to sleep, so
  // that it stays exactly still; a frozen body touching an unfrozen awake one is woken again.
  void SetGravityScale(float scale);

  Vec2 velocity() const;
  void SetVelocity(Vec2 velocity);
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);

  float drag() const { return config_.linearDrag; }  // linear damping
  void SetDrag(float drag);
  float angularDrag() const { return config_.angularDrag; }  // angular damping
  void SetAngularDrag(float drag);

  // Off: the body takes no part in the simulation (no motion, no contacts, not hit by ray casts)
  // but keeps its state and still follows its Transform.
  bool simulated() const { return config_.simulated; }
  void SetSimulated(bool simulated);

  // Used by this object's colliders that have no material of their own.
  const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);

  float mass() const;
  float inertia() const;
  Vec2 position() const;
  float rotation() const;

  // A sleeping body has exactly zero velocities until something wakes it.
  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }
  void WakeUp();
  void Sleep();

  void AddForce(Vec2 force);
  void AddImpulse(Vec2 impulse);

  void Awake() override;
  void OnDestroy() override;

  // Physics-world side.
  b2Body* body() const { return body_; }
  void SyncFromTransform();
  void SyncToTransform();
  void OnWorldDestroyed();
  // Box2D leaves a dynamic body without shapes massless, and a massless body ignores gravity;
  // such a body gets a unit mass instead.
  void EnsureMass();

 private:
  struct Config {
    BodyType type = BodyType::Dynamic;
    float gravityScale = 1.0f;
    float linearDrag = 0.0f;
    float angularDrag = 0.0f;
    Vec2 velocity{};
    float angularVelocity = 0.0f;  // degrees per second
    bool simulated = true;
  };

  void CreateBody();
  void DestroyBody();
  void SleepIfFrozen();
  bool WantsEnabled() const;

  Config config_;
  std::shared_ptr<PhysicsMaterial2D> material_;
  PhysicsWorld* world_ = nullptr;
  b2Body* body_ = nullptr;
  // The Transform's world pose as last seen or written by the physics layer; a difference means
  // code moved the object.
  PhysicsPose synced_{};
};

}  // namespace engine
