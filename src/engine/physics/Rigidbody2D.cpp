/*
 * Ties a Box2D body to its object's Transform. Setters store each setting in config_ first and
 * pass it on when a body exists, so the same calls work before creation. Awake builds the body
 * from config_ and the current pose; from then on SyncFromTransform carries outside moves into
 * Box2D and SyncToTransform writes simulated motion back, with synced_ telling the two apart.
 * Angles are degrees on this side and radians in Box2D, so they are converted at each crossing.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

// Dynamic leaves the switch for the shared return, so a value outside the enum also yields a
// dynamic body.
b2BodyType ToBox2D(Rigidbody2D::BodyType type) {
  switch (type) {
    case Rigidbody2D::BodyType::Kinematic: return b2_kinematicBody;
    case Rigidbody2D::BodyType::Static: return b2_staticBody;
    case Rigidbody2D::BodyType::Dynamic: break;
  }
  return b2_dynamicBody;
}

template <class Fn>
void ForEachCollider(GameObject& object, Fn&& fn) {
  for (const auto& component : object.components()) {
    if (auto* collider = dynamic_cast<PolygonCollider2D*>(component.get())) fn(*collider);
  }
}

}  // namespace

Rigidbody2D::Rigidbody2D() {
  const PhysicsSettings& defaults = PhysicsSettings::Defaults();
  config_.linearDrag = defaults.defaultLinearDrag;
  config_.angularDrag = defaults.defaultAngularDrag;
}

// Harmless after OnDestroy: world_ is null by then and DestroyBody returns at once.
Rigidbody2D::~Rigidbody2D() { DestroyBody(); }

void Rigidbody2D::Awake() { CreateBody(); }

void Rigidbody2D::OnDestroy() { DestroyBody(); }

void Rigidbody2D::CreateBody() {
  if (body_) return;
  world_ = &gameObject().scene().physics();
  // Recorded as the baseline, so the first SyncFromTransform does not mistake the starting pose
  // for a move.
  synced_ = PhysicsPose::Of(transform());

  b2BodyDef def;
  def.type = ToBox2D(config_.type);
  def.position.Set(synced_.position.x, synced_.position.y);
  def.angle = synced_.rotation * kDegToRad;
  def.linearVelocity.Set(config_.velocity.x, config_.velocity.y);
  def.angularVelocity = config_.angularVelocity * kDegToRad;
  def.linearDamping = config_.linearDrag;
  def.angularDamping = config_.angularDrag;
  def.gravityScale = config_.gravityScale;
  def.enabled = WantsEnabled();
  // Leads from a b2Body back to its component, which must therefore stay at this address while the
  // body lives.
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  body_ = world_->CreateBody(def);
  world_->Register(this);
  // Needs body_ to be set already. EnsureMass follows, because it steps in only if the body still
  // has no mass after the colliders had their turn.
  ForEachCollider(gameObject(), [](PolygonCollider2D& collider) { collider.Rebind(); });
  EnsureMass();
}

void Rigidbody2D::EnsureMass() {
  if (!body_ || body_->GetType() != b2_dynamicBody || body_->GetMass() > 0.0f) return;
  b2MassData unit;
  unit.mass = 1.0f;
  unit.center.SetZero();
  // From m(w² + h²) / 12 = 1 · (1 + 1) / 12 = 1/6.
  unit.I = 1.0f / 6.0f;  // a unit square of unit mass
  body_->SetMassData(&unit);
}

void Rigidbody2D::DestroyBody() {
  if (!world_) return;
  world_->DestroyBody(body_);
  body_ = nullptr;
  world_->Unregister(this);
  world_ = nullptr;
}

// Only forgets the pointers, since Box2D frees its bodies along with the world. The null world_
// makes a later DestroyBody do nothing.
void Rigidbody2D::OnWorldDestroyed() {
  body_ = nullptr;
  world_ = nullptr;
}

bool Rigidbody2D::WantsEnabled() const { return config_.simulated && gameObject().activeInHierarchy(); }

void Rigidbody2D::SetBodyType(BodyType type) {
  config_.type = type;
  if (!body_) return;
  // Box2D recomputes the mass from the shapes on a type change, so a shapeless body turned dynamic
  // needs its unit mass again.
  body_->SetType(ToBox2D(type));
  EnsureMass();
}

void Rigidbody2D::SetGravityScale(float scale) {
  // Compared before the overwrite, so that setting the same scale again does not wake a sleeping
  // body.
  const bool changed = scale != config_.gravityScale;
  config_.gravityScale = scale;
  if (!body_ || !changed) return;
  body_->SetGravityScale(scale);
  // Wake first, then check for freezing: the other order would undo the sleep of a body just
  // frozen.
  body_->SetAwake(true);
  SleepIfFrozen();
}

void Rigidbody2D::SleepIfFrozen() {
  // Left awake, a body stopped in contact keeps the contact impulses of its last step and drifts
  // off without gravity to bring it back; asleep it stays exactly where and as still as it is.
  if (!body_ || body_->GetType() != b2_dynamicBody || config_.gravityScale != 0.0f) return;
  // The comparison with zero is exact: a body creeping at 0.001 stays awake and keeps moving.
  const b2Vec2& v = body_->GetLinearVelocity();
  if (v.x == 0.0f && v.y == 0.0f && body_->GetAngularVelocity() == 0.0f) body_->SetAwake(false);
}

// Simulation does not update config_.velocity, so once a body exists only Box2D has the current
// value.
Vec2 Rigidbody2D::velocity() const {
  if (!body_) return config_.velocity;
  const b2Vec2& v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  config_.velocity = v;
  // Box2D wakes the body for a non-zero velocity and leaves a sleeping one asleep for zero.
  if (!body_) return;
  body_->SetLinearVelocity({v.x, v.y});
  SleepIfFrozen();
}

float Rigidbody2D::angularVelocity() const {
  return body_ ? body_->GetAngularVelocity() * kRadToDeg : config_.angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  config_.angularVelocity = degreesPerSecond;
  if (!body_) return;
  body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
  SleepIfFrozen();
}

void Rigidbody2D::SetDrag(float drag) {
  config_.linearDrag = drag;
  if (body_) body_->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
  config_.angularDrag = drag;
  if (body_) body_->SetAngularDamping(drag);
}

void Rigidbody2D::SetSimulated(bool simulated) {
  config_.simulated = simulated;
  if (!body_) return;
  // SyncFromTransform applies the new flag through WantsEnabled and catches up with the Transform.
  // The wake needs a real change from disabled to enabled, so repeating true leaves a sleeper
  // alone, and an inactive object stays disabled.
  const bool wasEnabled = body_->IsEnabled();
  SyncFromTransform();
  if (!wasEnabled && body_->IsEnabled()) body_->SetAwake(true);
}

void Rigidbody2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
  // Stored before the colliders reapply, so they find the new material in sharedMaterial().
  material_ = std::move(material);
  ForEachCollider(gameObject(), [](PolygonCollider2D& collider) { collider.ApplyMaterial(); });
}

float Rigidbody2D::mass() const { return body_ ? body_->GetMass() : 0.0f; }

float Rigidbody2D::inertia() const { return body_ ? body_->GetInertia() : 0.0f; }

Vec2 Rigidbody2D::position() const {
  if (!body_) return PhysicsPose::Of(transform()).position;
  const b2Vec2& p = body_->GetPosition();
  return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
  return body_ ? body_->GetAngle() * kRadToDeg : PhysicsPose::Of(transform()).rotation;
}

bool Rigidbody2D::IsSleeping() const { return body_ && !body_->IsAwake(); }

void Rigidbody2D::WakeUp() {
  if (body_) body_->SetAwake(true);
}

void Rigidbody2D::Sleep() {
  if (!body_) return;
  body_->SetAwake(false);
  config_.velocity = {};
  config_.angularVelocity = 0;
}

// Without a body the force is dropped, not kept for later as settings are. The true argument wakes
// a sleeping body.
void Rigidbody2D::AddForce(Vec2 force) {
  if (body_) body_->ApplyForceToCenter({force.x, force.y}, true);
}

void Rigidbody2D::AddImpulse(Vec2 impulse) {
  if (body_) body_->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
}

void Rigidbody2D::SyncFromTransform() {
  if (!body_) return;
  // Handled before the pose check, so a change of active state reaches Box2D even if the object
  // has not moved.
  const bool enable = WantsEnabled();
  if (enable != body_->IsEnabled()) body_->SetEnabled(enable);
  const PhysicsPose now = PhysicsPose::Of(transform());
  if (now == synced_) return;
  synced_ = now;
  body_->SetTransform({now.position.x, now.position.y}, now.rotation * kDegToRad);
  // A moved body must not hang where a sleeping island left it.
  body_->SetAwake(true);
}

void Rigidbody2D::SyncToTransform() {
  if (!body_ || !body_->IsAwake() || !body_->IsEnabled() || config_.type == BodyType::Static) return;
  const b2Vec2& p = body_->GetPosition();
  // The new baseline keeps the next SyncFromTransform from taking this write for a move by game
  // code, which would wake the body.
  synced_ = PhysicsPose::Write(transform(), {p.x, p.y}, body_->GetAngle() * kRadToDeg);
}

}  // namespace engine
