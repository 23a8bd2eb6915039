/*
 * Checks a rule that puts Box2D bodies to sleep once they have come to rest. Each table row builds
 * a small scene on a fixed floor, and the rule runs once after every world step, with the same
 * time step. At the end the watched body must be asleep or awake, as its row says. Two further
 * tests follow a touching pair step by step and check that a destroyed body's calm time is
 * dropped.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/physics/RestingSleeper.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// RuleOff passes zeros instead; the other rows share these limits, so they differ only in scene
// and duration.
const engine::RestingSleeper::Limits kLimits{0.05f, 4.0f, 0.3f};

// Sizes are half extents, as SetAsBox expects: a box with half height 0.5 placed at y = 0.5 has
// its underside exactly on the floor's top at y = 0.
b2Body* AddBox(b2World& world, b2BodyType type, b2Vec2 at, b2Vec2 half) {
  b2BodyDef def;
  def.type = type;
  def.position = at;
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape shape;
  shape.SetAsBox(half.x, half.y);
  body->CreateFixture(&shape, 1.0f)->SetFriction(1.0f);
  return body;
}

struct Case {
  std::string name;
  engine::RestingSleeper::Limits limits;
  // Builds the scene above a static floor (top at y = 0) and returns the body to watch.
  std::function<b2Body*(b2World&)> build;
  // Short enough that a moving scene is still moving at the end: the box dropped from y = 40 falls
  // only about 11 m in 1.5 s.
  float seconds;
  bool asleep;  // whether the watched body sleeps by the end
};

class RestingSleeperTest : public ::testing::TestWithParam<Case> {};

TEST_P(RestingSleeperTest, SleepsOnlyWhatHasComeToRest) {
  const Case& c = GetParam();
  b2World world({0, -9.81f});
  // Box2D's own rule off: whatever sleeps here was put to sleep by the rule under test.
  world.SetAllowSleeping(false);
  AddBox(world, b2_staticBody, {0, -0.5f}, {10, 0.5f});
  b2Body* watched = c.build(world);
  engine::RestingSleeper sleeper;
  // The cast drops the fraction, so a quotient just under 120 for 2 s runs 119 steps.
  for (int i = 0; i < static_cast<int>(c.seconds / kDt); ++i) {
    world.Step(kDt, 8, 3);
    sleeper.AfterStep(world, c.limits, kDt);
  }
  EXPECT_EQ(!watched->IsAwake(), c.asleep);
  if (c.asleep) {
    // An exact comparison works because Box2D zeroes a body's velocities when it is put to sleep.
    EXPECT_EQ(watched->GetLinearVelocity().Length(), 0.0f) << "a sleeping body is exactly still";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestingSleeperTest,
    ::testing::Values(
        Case{"BoxOnFloor", kLimits,
             [](b2World& w) { return AddBox(w, b2_dynamicBody, {0, 0.5f}, {0.5f, 0.5f}); }, 2.0f, true},
        Case{"RuleOff", {0, 0, 0},
             [](b2World& w) { return AddBox(w, b2_dynamicBody, {0, 0.5f}, {0.5f, 0.5f}); }, 2.0f, false},
        Case{"StillFalling", kLimits,
             [](b2World& w) { return AddBox(w, b2_dynamicBody, {0, 40.0f}, {0.5f, 0.5f}); }, 1.5f, false},
        Case{"SlidingAcrossTheFloor", kLimits,
             [](b2World& w) {
               b2Body* b = AddBox(w, b2_dynamicBody, {0, 0.5f}, {0.5f, 0.5f});
               // Box2D mixes friction as the geometric mean of both fixtures, so zero on the box
               // alone makes the contact slippery despite the floor's 1.0.
               b->GetFixtureList()->SetFriction(0.0f);
               b->SetLinearVelocity({1.0f, 0});
               return b;
             },
             1.5f, false},
        Case{"SpinningInPlace", kLimits,
             [](b2World& w) {
               // Hanging clear of the floor without gravity, the box has no linear speed, so only
               // its rotation can keep it awake.
               b2Body* b = AddBox(w, b2_dynamicBody, {0, 5.0f}, {0.5f, 0.5f});
               b->SetGravityScale(0);
               b->SetAngularVelocity(0.5f);  // about 29 deg/s
               return b;
             },
             1.5f, false},
        Case{"RestingUnderAMovingNeighbour", kLimits,
             [](b2World& w) {
               // The lower box is still, but the one sliding on top of it keeps the pair awake.
               b2Body* lower = AddBox(w, b2_dynamicBody, {0, 0.5f}, {2.0f, 0.5f});
               b2Body* upper = AddBox(w, b2_dynamicBody, {-1.5f, 1.5f}, {0.3f, 0.5f});
               upper->GetFixtureList()->SetFriction(0.0f);
               lower->GetFixtureList()->SetFriction(0.0f);
               // At 0.8 m/s for 0.8 s the upper box travels about 0.64 m, from x = -1.5 to -0.86,
               // so it is still on the lower box, which spans -2 to 2.
               upper->SetLinearVelocity({0.8f, 0});
               return lower;
             },
             0.8f, false},
        Case{"StackOfThree", kLimits,
             [](b2World& w) {
               AddBox(w, b2_dynamicBody, {0, 0.5f}, {0.5f, 0.5f});
               AddBox(w, b2_dynamicBody, {0.1f, 1.5f}, {0.5f, 0.5f});
               return AddBox(w, b2_dynamicBody, {-0.1f, 2.5f}, {0.5f, 0.5f});
             },
             3.0f, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(RestingSleeper, ATouchingGroupSleepsTogether) {
  b2World world({0, -9.81f});
  world.SetAllowSleeping(false);
  AddBox(world, b2_staticBody, {0, -0.5f}, {10, 0.5f});
  b2Body* lower = AddBox(world, b2_dynamicBody, {0, 0.5f}, {0.5f, 0.5f});
  b2Body* upper = AddBox(world, b2_dynamicBody, {0, 1.5f}, {0.5f, 0.5f});
  engine::RestingSleeper sleeper;
  for (int i = 0; i < 180; ++i) {
    world.Step(kDt, 8, 3);
    sleeper.AfterStep(world, kLimits, kDt);
    // Never one of the pair without the other: a lone sleeper would be woken by its neighbour.
    ASSERT_EQ(lower->IsAwake(), upper->IsAwake()) << "step " << i;
  }
  EXPECT_FALSE(lower->IsAwake());
}

TEST(RestingSleeper, ForgetsDestroyedBodies) {
  b2World world({0, -9.81f});
  world.SetAllowSleeping(false);
  AddBox(world, b2_staticBody, {0, -0.5f}, {10, 0.5f});
  b2Body* box = AddBox(world, b2_dynamicBody, {0, 0.5f}, {0.5f, 0.5f});
  engine::RestingSleeper sleeper;
  for (int i = 0; i < 10; ++i) {
    world.Step(kDt, 8, 3);
    sleeper.AfterStep(world, kLimits, kDt);
  }
  EXPECT_GT(sleeper.CalmSeconds(box), 0.0f);
  world.DestroyBody(box);
  // One more pass runs over a world that no longer lists the box; after it the calm time must read
  // zero.
  world.Step(kDt, 8, 3);
  sleeper.AfterStep(world, kLimits, kDt);
  EXPECT_EQ(sleeper.CalmSeconds(box), 0.0f);
}

}  // namespace
