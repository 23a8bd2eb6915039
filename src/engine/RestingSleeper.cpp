/*
 * Puts resting groups of bodies to sleep after a physics step. It first times how long each awake
 * dynamic body has stayed below both speed limits, then walks the touching bodies from each calm
 * one and sleeps the group only if all members were calm long enough. The times carry over between
 * calls in calm_, so AfterStep belongs after each step, with that step's dt.
 */
#include "engine/RestingSleeper.h"

#include <box2d/box2d.h>

#include <cmath>

namespace engine {

float RestingSleeper::CalmSeconds(const b2Body* body) const {
  auto it = calm_.find(body);
  return it == calm_.end() ? 0.0f : it->second;
}

void RestingSleeper::AfterStep(b2World& world, const Limits& limits, float dt) {
  // Written as a negation so that NaN also switches the sleeper off, as zero or a negative limit
  // does.
  if (!(limits.linearSpeed > 0.0f)) {
    calm_.clear();
    return;
  }
  const float linear2 = limits.linearSpeed * limits.linearSpeed;
  const float angular = limits.angularSpeed * (b2_pi / 180.0f);
  // Rebuilt every step, so destroyed bodies drop out and a sleeping body starts from zero again.
  next_.clear();
  for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
    if (body->GetType() != b2_dynamicBody || !body->IsAwake() || !body->IsEnabled()) continue;
    const bool slow = body->GetLinearVelocity().LengthSquared() < linear2 &&
                      std::fabs(body->GetAngularVelocity()) < angular;
    // One fast step loses all the time gathered: with dt 0.02 a body calm for 0.48 s reaches 0.50
    // s, but a jolt puts it back to 0.
    next_[body] = slow ? CalmSeconds(body) + dt : 0.0f;
  }
  calm_.swap(next_);

  visited_.clear();
  for (auto& [seed, calm] : calm_) {
    if (calm < limits.seconds || visited_.count(seed)) continue;
    // Walk the touching group of this calm body; it sleeps only if every member is calm enough.
    group_.clear();
    stack_.assign(1, const_cast<b2Body*>(seed));
    visited_[seed] = true;
    bool allCalm = true;
    while (!stack_.empty()) {
      b2Body* body = stack_.back();
      stack_.pop_back();
      group_.push_back(body);
      // A body without an entry, such as a kinematic one, reads as 0 and so keeps a group awake
      // under a positive time limit.
      if (CalmSeconds(body) < limits.seconds) allCalm = false;
      for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
        if (!edge->contact->IsTouching() || !edge->contact->IsEnabled()) continue;
        if (edge->contact->GetFixtureA()->IsSensor() || edge->contact->GetFixtureB()->IsSensor()) continue;
        b2Body* other = edge->other;
        // The walk stops at static bodies; otherwise separate piles on one floor would count as a
        // single group.
        if (other->GetType() == b2_staticBody || visited_.count(other)) continue;
        visited_[other] = true;
        stack_.push_back(other);
      }
    }
    if (!allCalm) continue;
    for (b2Body* body : group_) {
      body->SetAwake(false);
      calm_[body] = 0.0f;
    }
  }
}

}  // namespace engine
