#include "engine/physics/RestingSleeper.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace engine {

float RestingSleeper::CalmSeconds(const b2Body* body) const {
  for (const Entry& e : calm_) {
    if (e.body == body) return e.seconds;
  }
  return 0.0f;
}

float RestingSleeper::Lookup(const b2Body* body, size_t& cursor) const {
  // The world keeps its bodies in a stable order, so the previous step's list is usually met
  // entry by entry; a new or destroyed body costs one search.
  if (cursor < calm_.size() && calm_[cursor].body == body) return calm_[cursor++].seconds;
  for (size_t i = 0; i < calm_.size(); ++i) {
    if (calm_[i].body == body) {
      cursor = i + 1;
      return calm_[i].seconds;
    }
  }
  return 0.0f;
}

std::ptrdiff_t RestingSleeper::VisitedAt(const b2Body* body) const {
  const auto it = std::find(visited_.begin(), visited_.end(), body);
  return it == visited_.end() ? -1 : it - visited_.begin();
}

bool RestingSleeper::WalkGroupAllCalm(b2Body* seed, float seconds) {
  // Touching groups do not change while bodies are put to sleep, so a group that reaches a body an
  // earlier, failed walk met is that failed group: the walk can stop there, as it can at the first
  // body that is not calm yet (a successful walk met its whole group, so it is never reached).
  const std::ptrdiff_t walkStart = static_cast<std::ptrdiff_t>(visited_.size());
  group_.clear();
  stack_.assign(1, seed);
  visited_.push_back(seed);
  while (!stack_.empty()) {
    b2Body* body = stack_.back();
    stack_.pop_back();
    group_.push_back(body);
    if (CalmSeconds(body) < seconds) return false;
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
      if (!edge->contact->IsTouching() || !edge->contact->IsEnabled()) continue;
      if (edge->contact->GetFixtureA()->IsSensor() || edge->contact->GetFixtureB()->IsSensor()) continue;
      b2Body* other = edge->other;
      if (other->GetType() == b2_staticBody) continue;
      const std::ptrdiff_t at = VisitedAt(other);
      if (at >= 0 && at < walkStart) return false;
      if (at >= 0) continue;
      visited_.push_back(other);
      stack_.push_back(other);
    }
  }
  return true;
}

void RestingSleeper::AfterStep(b2World& world, const Limits& limits, float dt) {
  if (!(limits.linearSpeed > 0.0f)) {
    calm_.clear();
    return;
  }
  const float linear2 = limits.linearSpeed * limits.linearSpeed;
  const float angular = limits.angularSpeed * (b2_pi / 180.0f);
  // Rebuilt every step, so destroyed bodies drop out and a sleeping body starts from zero again.
  next_.clear();
  size_t cursor = 0;
  bool anyReady = false;
  for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
    if (body->GetType() != b2_dynamicBody || !body->IsAwake() || !body->IsEnabled()) continue;
    const bool slow = body->GetLinearVelocity().LengthSquared() < linear2 &&
                      std::fabs(body->GetAngularVelocity()) < angular;
    const float seconds = slow ? Lookup(body, cursor) + dt : 0.0f;
    anyReady = anyReady || seconds >= limits.seconds;
    next_.push_back({body, seconds});
  }
  calm_.swap(next_);
  if (!anyReady) return;

  visited_.clear();
  for (Entry& seed : calm_) {
    if (seed.seconds < limits.seconds || VisitedAt(seed.body) >= 0) continue;
    // It sleeps only if every member of its touching group is calm enough.
    if (!WalkGroupAllCalm(seed.body, limits.seconds)) continue;
    for (b2Body* body : group_) body->SetAwake(false);
    for (Entry& e : calm_) {
      if (std::find(group_.begin(), group_.end(), e.body) != group_.end()) e.seconds = 0.0f;
    }
  }
}

}  // namespace engine
