/*
 * Keeps Box2D fixtures matching a component's parts, scale and enabled state. Sync is the centre:
 * it finds a body, drops stale shapes, builds missing ones and moves the body if it is the
 * collider's own. It changes nothing when all is current, so the world can call it before every
 * step. body_ is either borrowed from the Rigidbody2D or, with ownsBody_ set, a static body made
 * here. A null world_ means not awake yet or already torn down, and then Sync returns at once.
 */
#include "engine/physics/PolygonCollider2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/services/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

// Box2D silently replaces a polygon it cannot hull by a 2 x 2 box, so doubtful parts never reach it.
bool MakePolygon(const PolygonCollider2D::Part& part, Vec2 scale, b2PolygonShape& out) {
  const size_t n = part.size();
  if (n < 3 || n > static_cast<size_t>(b2_maxPolygonVertices)) return false;
  b2Vec2 points[b2_maxPolygonVertices];
  for (size_t i = 0; i < n; ++i) points[i].Set(part[i].x * scale.x, part[i].y * scale.y);
  // Box2D would merge points closer than this, which could leave fewer than three.
  const float weld = 0.5f * b2_linearSlop;
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (b2DistanceSquared(points[i], points[j]) < weld * weld) return false;
    }
  }
  // Shoelace sum. Its sign is ignored because a negative scale reverses the winding and Box2D
  // orders the hull itself: triangle (0,0), (1,0), (0,1) gives 1, or -1 when mirrored.
  float twiceArea = 0;
  for (size_t i = 0; i < n; ++i) twiceArea += b2Cross(points[i], points[(i + 1) % n]);
  if (std::abs(twiceArea) < 2.0f * b2_linearSlop * b2_linearSlop) return false;
  out.Set(points, static_cast<int32>(n));
  return true;
}

}  // namespace

PolygonCollider2D::PolygonCollider2D() : density_(PhysicsSettings::Defaults().defaultDensity) {}

// OnDestroy and OnWorldDestroyed both null world_, so the clean-up runs at most once.
PolygonCollider2D::~PolygonCollider2D() {
  if (world_) OnDestroy();
}

void PolygonCollider2D::Awake() {
  world_ = &gameObject().scene().physics();
  world_->Register(this);
  Sync();
}

void PolygonCollider2D::OnDestroy() {
  if (!world_) return;
  // Shapes go while body_ and rigidbody_ are still known, and the own body goes while world_ is.
  DestroyShapes();
  DestroyOwnBody();
  body_ = nullptr;
  rigidbody_ = nullptr;
  world_->Unregister(this);
  world_ = nullptr;
}

// Only forgets: the world frees the bodies and fixtures itself, so none may be destroyed here.
void PolygonCollider2D::OnWorldDestroyed() {
  fixtures_.clear();
  built_ = false;
  body_ = nullptr;
  rigidbody_ = nullptr;
  ownsBody_ = false;
  world_ = nullptr;
}

void PolygonCollider2D::SetParts(std::vector<Part> parts) {
  parts_ = std::move(parts);
  // Sync compares the scale, not the parts, so built shapes must be dropped by hand; if none are
  // built, a later Sync uses the new parts.
  if (built_) {
    DestroyShapes();
    Sync();
  }
}

void PolygonCollider2D::SetBox(Vec2 size, Vec2 centre) {
  const Vec2 h = size * 0.5f;
  SetParts({{centre + Vec2{-h.x, -h.y}, centre + Vec2{h.x, -h.y}, centre + Vec2{h.x, h.y},
             centre + Vec2{-h.x, h.y}}});
}

void PolygonCollider2D::SetEnabled(bool on) {
  enabled = on;
  Sync();
}

void PolygonCollider2D::SetDensity(float density) {
  density_ = density;
  for (b2Fixture* f : fixtures_) f->SetDensity(density);
  if (!body_) return;
  // Box2D does not recompute the mass when a density changes. The reset overwrites the body's
  // mass, so EnsureMass has to follow it.
  body_->ResetMassData();
  if (rigidbody_) rigidbody_->EnsureMass();
}

void PolygonCollider2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
  material_ = std::move(material);
  ApplyMaterial();
}

void PolygonCollider2D::ApplyMaterial() {
  if (fixtures_.empty()) return;
  const PhysicsMaterial2D* m = material_ ? material_.get()
                               : rigidbody_ && rigidbody_->sharedMaterial() ? rigidbody_->sharedMaterial().get()
                                                                            : nullptr;
  const PhysicsSettings& s = world_->settings();
  const float friction = m ? m->friction : s.defaultFriction;
  const float bounciness = m ? m->bounciness : s.defaultBounciness;
  for (b2Fixture* f : fixtures_) {
    f->SetFriction(friction);
    f->SetRestitution(bounciness);
  }
  // Contacts mix the two materials when they begin; refresh the running ones.
  for (b2ContactEdge* edge = body_->GetContactList(); edge; edge = edge->next) {
    edge->contact->ResetFriction();
    edge->contact->ResetRestitution();
  }
}

void PolygonCollider2D::Sync() {
  if (!world_) return;
  EnsureBody();
  if (!body_) return;
  const bool want = isActiveAndEnabled();
  // Fixtures carry no scale of their own, so a change of scale means building them anew.
  if (built_ && (!want || CurrentScale() != builtScale_)) DestroyShapes();
  if (want && !built_) BuildShapes();
  if (ownsBody_) SyncOwnBodyPose();
}

void PolygonCollider2D::Rebind() {
  DestroyShapes();
  DestroyOwnBody();
  body_ = nullptr;
  rigidbody_ = nullptr;
  Sync();
}

void PolygonCollider2D::ReleaseBody(const b2Body* body) {
  if (body_ != body) return;
  // Box2D frees the shapes together with the body.
  fixtures_.clear();
  built_ = false;
  body_ = nullptr;
  rigidbody_ = nullptr;
}

void PolygonCollider2D::EnsureBody() {
  if (body_) return;
  if (Rigidbody2D* rb = gameObject().GetComponent<Rigidbody2D>()) {
    // A body that has not woken yet picks this collider up when it does.
    if (rb->body()) {
      body_ = rb->body();
      rigidbody_ = rb;
    }
    // If the rigidbody has no body yet, body_ stays null, and Sync stops and tries again next
    // time.
    return;
  }
  synced_ = PhysicsPose::Of(transform());
  b2BodyDef def;
  def.type = b2_staticBody;
  def.position.Set(synced_.position.x, synced_.position.y);
  def.angle = synced_.rotation * kDegToRad;
  body_ = world_->CreateBody(def);
  ownsBody_ = true;
}

void PolygonCollider2D::DestroyOwnBody() {
  if (!ownsBody_) return;
  DestroyShapes();
  world_->DestroyBody(body_);
  body_ = nullptr;
  ownsBody_ = false;
}

Vec2 PolygonCollider2D::CurrentScale() const {
  const Transform& t = transform();
  const Vec3 s = t.parent() ? t.lossyScale() : t.localScale;
  return {s.x, s.y};
}

void PolygonCollider2D::BuildShapes() {
  builtScale_ = CurrentScale();
  b2FixtureDef def;
  def.density = density_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  b2PolygonShape polygon;
  def.shape = &polygon;
  for (const Part& part : parts_) {
    if (!MakePolygon(part, builtScale_, polygon)) {
      // A shrinking object passes through zero size; only malformed parts are worth a word.
      if (part.size() < 3 || part.size() > static_cast<size_t>(b2_maxPolygonVertices)) {
        Log::Warning("collider part skipped on " + gameObject().name);
      }
      continue;
    }
    // CreateFixture copies the shape, so polygon can be reused for the next part.
    fixtures_.push_back(body_->CreateFixture(&def));
  }
  // Set even if every part was skipped, so that Sync does not retry, and warn, before each step.
  built_ = true;
  if (rigidbody_) rigidbody_->EnsureMass();
  // The definition leaves friction and bounciness out, so they are set on the finished fixtures.
  ApplyMaterial();
  body_->SetAwake(true);
}

void PolygonCollider2D::DestroyShapes() {
  if (body_) {
    for (b2Fixture* f : fixtures_) body_->DestroyFixture(f);
  }
  fixtures_.clear();
  built_ = false;
  if (rigidbody_) rigidbody_->EnsureMass();
}

void PolygonCollider2D::SyncOwnBodyPose() {
  const PhysicsPose now = PhysicsPose::Of(transform());
  // Without this exit SetTransform would update Box2D's broad phase before every step, even for an
  // object that never moves.
  if (now == synced_) return;
  synced_ = now;
  body_->SetTransform({now.position.x, now.position.y}, now.rotation * kDegToRad);
}

}  // namespace engine
