/*
 * Runs a Box2D world in step with the scene's components. Step pushes changed Transforms and
 * colliders in, simulates, writes poses back and then lets the sleeper rest quiet groups.
 * Meanwhile ContactRecorder turns fixture contacts into counts per collider pair in touching_ and
 * queues the first touch in pending_; DeliverEvents, a separate call after Step, hands that queue
 * to components. Bodies and colliders register here and are told when the world goes away, so that
 * no collider keeps a pointer to freed Box2D memory.
 */
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace {

// PolygonCollider2D stores its address in each fixture it builds; a fixture without one yields
// null, which the callers check.
PolygonCollider2D* ColliderOf(b2Fixture* fixture) {
  return reinterpret_cast<PolygonCollider2D*>(fixture->GetUserData().pointer);
}

Vec2 ToVec(const b2Vec2& v) { return {v.x, v.y}; }

// Keeps the nearest fixture on an accepted layer.
class NearestHit : public b2RayCastCallback {
 public:
  explicit NearestHit(uint32_t layerMask) : layerMask_(layerMask) {}

  // Box2D reports fixtures in no fixed order. Returning -1 ignores one, and returning the fraction
  // cuts the ray there, so a later report can only be nearer and the last hit stored is the
  // nearest. Raycast fills in the distance.
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
    PolygonCollider2D* collider = ColliderOf(fixture);
    if (!collider || !LayerMask::Contains(layerMask_, collider->gameObject().layer)) return -1.0f;
    hit_ = RaycastHit2D{collider, collider->attachedRigidbody(), &collider->gameObject(), ToVec(point),
                        ToVec(normal), 0.0f, fraction};
    return fraction;
  }

  const std::optional<RaycastHit2D>& hit() const { return hit_; }

 private:
  uint32_t layerMask_;
  std::optional<RaycastHit2D> hit_;
};

}  // namespace

// Box2D calls back from inside the step; this only records, never runs game code.
class PhysicsWorld::ContactRecorder : public b2ContactListener {
 public:
  explicit ContactRecorder(PhysicsWorld& world) : world_(world) {}

  void BeginContact(b2Contact* contact) override {
    PolygonCollider2D* a = ColliderOf(contact->GetFixtureA());
    PolygonCollider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) return;
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    const b2Vec2 point = contact->GetManifold()->pointCount > 0 ? manifold.points[0] : b2Vec2_zero;
    // Velocities are those of the previous step's end: the contact has not been solved yet.
    world_.RecordBegin(a, b, ToVec(contact->GetFixtureA()->GetBody()->GetLinearVelocity()),
                       ToVec(contact->GetFixtureB()->GetBody()->GetLinearVelocity()), ToVec(point),
                       ToVec(manifold.normal));
  }

  void EndContact(b2Contact* contact) override {
    PolygonCollider2D* a = ColliderOf(contact->GetFixtureA());
    PolygonCollider2D* b = ColliderOf(contact->GetFixtureB());
    if (a && b) world_.RecordEnd(a, b);
  }

 private:
  PhysicsWorld& world_;
};

// The result depends on the order of the two pointers, as does pair equality, so RecordBegin and
// RecordEnd sort each pair by address first.
size_t PhysicsWorld::PairHash::operator()(const std::pair<const void*, const void*>& p) const noexcept {
  const size_t h1 = std::hash<const void*>{}(p.first);
  const size_t h2 = std::hash<const void*>{}(p.second);
  return h1 ^ (h2 + 0x9e3779b97f4a7c15ull + (h1 << 6) + (h1 >> 2));
}

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : settings_(settings),
      world_(std::make_unique<b2World>(b2Vec2(settings.gravity.x, settings.gravity.y))),
      recorder_(std::make_unique<ContactRecorder>(*this)) {
  world_->SetContactListener(recorder_.get());
  SetSettings(settings);
}

// Both loops run over copies, so a component that unregisters in its callback can't disturb them.
// The listener is detached before the world is freed.
PhysicsWorld::~PhysicsWorld() {
  // Components may outlive the scene's world (an object moved to another scene); they must not
  // touch freed Box2D memory afterwards.
  for (Rigidbody2D* body : std::vector<Rigidbody2D*>(bodies_)) body->OnWorldDestroyed();
  for (PolygonCollider2D* collider : std::vector<PolygonCollider2D*>(colliders_)) collider->OnWorldDestroyed();
  world_->SetContactListener(nullptr);
  world_.reset();
}

void PhysicsWorld::SetSettings(const PhysicsSettings& settings) {
  settings_ = settings;
  world_->SetGravity({settings.gravity.x, settings.gravity.y});
  world_->SetAllowSleeping(settings.allowSleep);
  world_->SetContinuousPhysics(settings.continuousPhysics);
}

void PhysicsWorld::Step(float dt) {
  SyncFromScene();
  world_->Step(dt, settings_.velocityIterations, settings_.positionIterations);
  // Transforms first: a body put to sleep now keeps the pose it reached in this step.
  SyncToScene();
  sleeper_.AfterStep(*world_, {settings_.restSleepLinearSpeed, settings_.restSleepAngularSpeed, settings_.restSleepSeconds}, dt);
}

// Bodies go first, so shapes that a collider builds land on a body already at its new pose. Both
// loops walk the live lists: nothing they call may register or unregister.
void PhysicsWorld::SyncFromScene() {
  for (Rigidbody2D* body : bodies_) body->SyncFromTransform();
  for (PolygonCollider2D* collider : colliders_) collider->Sync();
}

void PhysicsWorld::SyncToScene() {
  for (Rigidbody2D* body : bodies_) body->SyncToTransform();
}

// Counts touching fixture pairs, so only the first one queues an event. If two parts of a touch b,
// the count goes 0, 1, 2 and one event is queued; RecordEnd takes it back to 0 and erases the
// entry, after which a new touch counts as a begin. The event keeps a and b in Box2D's order
// because the velocities and the normal depend on it.
void PhysicsWorld::RecordBegin(PolygonCollider2D* a, PolygonCollider2D* b, Vec2 velocityA, Vec2 velocityB,
                               Vec2 point, Vec2 normal) {
  if (a == b) return;
  auto key = a < b ? std::make_pair<const void*, const void*>(a, b) : std::make_pair<const void*, const void*>(b, a);
  if (touching_[key]++ > 0) return;
  pending_.push_back({a, b, velocityA, velocityB, point, normal});
}

void PhysicsWorld::RecordEnd(PolygonCollider2D* a, PolygonCollider2D* b) {
  auto key = a < b ? std::make_pair<const void*, const void*>(a, b) : std::make_pair<const void*, const void*>(b, a);
  auto it = touching_.find(key);
  if (it != touching_.end() && --it->second <= 0) touching_.erase(it);
}

void PhysicsWorld::DeliverEvents() {
  if (pending_.empty()) return;
  struct Ready {
    Ref<PolygonCollider2D> a, b;
    PendingCollision data;
  };
  // Everything is taken out of the world first: a handler may even unload the scene that owns it.
  std::vector<Ready> ready;
  ready.reserve(pending_.size());
  for (const PendingCollision& p : pending_) ready.push_back({Ref<PolygonCollider2D>(p.a), Ref<PolygonCollider2D>(p.b), p});
  pending_.clear();

  // The normal must point from own to other. If a moves at (3, 0) and b rests, a is told a
  // relative velocity of (-3, 0), and b is told (3, 0) with the normal reversed.
  auto deliver = [](PolygonCollider2D& own, PolygonCollider2D& other, Vec2 ownVelocity, Vec2 otherVelocity,
                    Vec2 point, Vec2 normal) {
    Collision2D collision;
    collision.gameObject = &other.gameObject();
    collision.rigidbody = other.attachedRigidbody();
    collision.collider = &other;
    collision.otherCollider = &own;
    collision.relativeVelocity = otherVelocity - ownVelocity;
    collision.contactPoint = point;
    collision.normal = normal;
    // A copy, so a handler may add or remove components while the loop runs.
    const auto components = own.gameObject().components();
    for (const auto& component : components) {
      if (component->isActiveAndEnabled()) component->OnCollisionEnter2D(collision);
    }
  };
  for (const Ready& r : ready) {
    if (r.a && r.b) deliver(*r.a, *r.b, r.data.velocityA, r.data.velocityB, r.data.point, r.data.normal);
    // Checked again because the handlers of the first call may have destroyed either collider.
    if (r.a && r.b) deliver(*r.b, *r.a, r.data.velocityB, r.data.velocityA, r.data.point, r.data.normal * -1.0f);
  }
}

std::optional<RaycastHit2D> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
  const float length = direction.Length();
  // The negated test also rejects a NaN distance.
  if (length <= 0.0f || !(distance > 0.0f)) return std::nullopt;
  SyncFromScene();
  // An infinite distance would give an end point that is not finite, so the ray is capped at 1e6
  // units. Direction (0, 2) with distance 10 has length 2 and ends 10 units up; a fraction of 0.25
  // then means a distance of 2.5.
  const float reach = std::min(distance, 1.0e6f);
  const Vec2 end = origin + direction * (reach / length);
  NearestHit callback(layerMask);
  world_->RayCast(&callback, {origin.x, origin.y}, {end.x, end.y});
  std::optional<RaycastHit2D> hit = callback.hit();
  if (hit) hit->distance = hit->fraction * reach;
  return hit;
}

b2Body* PhysicsWorld::CreateBody(const b2BodyDef& def) { return world_->CreateBody(&def); }

void PhysicsWorld::DestroyBody(b2Body* body) {
  if (!body) return;
  // Box2D frees the shapes with the body; their colliders must forget them first.
  for (PolygonCollider2D* collider : colliders_) collider->ReleaseBody(body);
  world_->DestroyBody(body);
}

// A duplicate would be synced twice per step, so registering again does nothing.
void PhysicsWorld::Register(Rigidbody2D* body) {
  if (std::find(bodies_.begin(), bodies_.end(), body) == bodies_.end()) bodies_.push_back(body);
}

void PhysicsWorld::Unregister(Rigidbody2D* body) { bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), body), bodies_.end()); }

void PhysicsWorld::Register(PolygonCollider2D* collider) {
  if (std::find(colliders_.begin(), colliders_.end(), collider) == colliders_.end()) colliders_.push_back(collider);
}

void PhysicsWorld::Unregister(PolygonCollider2D* collider) {
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), collider), colliders_.end());
}

}  // namespace engine
