#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bot/DropPlanner.h"

namespace {

using engine::Vec2;

std::vector<Vec2> Rect(float w, float h, Vec2 c = {}) {
  return {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2}, {c.x - w / 2, c.y + h / 2}};
}

b2Body* AddBox(b2World& world, b2BodyType type, b2Vec2 at, b2Vec2 half, bool awake = false) {
  b2BodyDef def;
  def.type = type;
  def.position = at;
  def.awake = awake;
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape shape;
  shape.SetAsBox(half.x, half.y);
  b2FixtureDef fixture;
  fixture.shape = &shape;
  fixture.density = 1;
  fixture.friction = 1.2f;
  body->CreateFixture(&fixture);
  return body;
}

struct Case {
  std::string name;
  std::vector<std::vector<Vec2>> parts;  // the waiting animal
  int maxTaps;
  // Adds the tower on a 5-wide platform whose top is at y = 0.
  std::function<void(b2World&)> tower;
  float hangY;
  std::function<void(const DropPlanner::Plan&)> check;
};

class DropPlannerTest : public ::testing::TestWithParam<Case> {};

TEST_P(DropPlannerTest, ChoosesASafePlacement) {
  const Case& c = GetParam();
  b2World world({0, -9.81f});
  AddBox(world, b2_staticBody, {0, -0.5f}, {2.5f, 0.5f});
  c.tower(world);
  DropPlanner planner;
  planner.SetPhysics(engine::PhysicsSettings{});
  DropPlanner::Animal animal;
  animal.parts = c.parts;
  animal.hang = {0, c.hangY};
  animal.friction = 1.2f;
  DropPlanner::Ground ground;
  ground.centreY = -0.5f;
  ground.topY = 0.0f;
  ground.minX = -2.5f;
  ground.maxX = 2.5f;
  DropPlanner::Options options;
  options.maxTaps = c.maxTaps;
  options.tapDegrees = -30.0f;
  const DropPlanner::Plan plan = planner.Choose(world, animal, ground, options);
  EXPECT_TRUE(plan.safe);
  if (c.maxTaps == 0) {
    EXPECT_EQ(plan.taps, 0) << "no rotate button, no turns";
  }
  EXPECT_LE(plan.taps, c.maxTaps);
  EXPECT_GT(planner.simulations(), 0);
  // The simulated animal came to rest on the platform (top at y = 0), not beside or under it.
  EXPECT_LE(std::fabs(plan.restsAt.x), 2.5f) << plan.restsAt.x;
  EXPECT_GT(plan.restsAt.y, 0.0f) << plan.restsAt.y;
  c.check(plan);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropPlannerTest,
    ::testing::Values(
        Case{"FlatBoxOnEmptyPlatformStaysOnIt", {Rect(1.5f, 0.6f)}, 0, [](b2World&) {}, 1.0f,
             [](const DropPlanner::Plan& p) { EXPECT_LE(std::fabs(p.x), 2.5f - 0.75f + 0.05f); }},
        Case{"NextToATallBlockNotOnItsEdge",
             {Rect(1.2f, 0.6f)}, 0,
             [](b2World& w) { AddBox(w, b2_dynamicBody, {-1.5f, 1.0f}, {1.0f, 1.0f}); }, 2.8f,
             // The block's flat top (x in -2.5 .. -0.5) or the free floor right of it; never
             // straddling the block's right edge at x = -0.5.
             [](const DropPlanner::Plan& p) { EXPECT_GT(std::fabs(p.x - -0.5f), 0.3f); }},
        Case{"TallPoleIsLaidDown", {Rect(0.3f, 2.4f)}, 11, [](b2World&) {}, 1.7f,
             [](const DropPlanner::Plan& p) {
               // 30 degrees a tap; at 60 degrees or more from upright it comes to lie flat.
               const int fromUpright = std::min(p.taps % 6, 6 - p.taps % 6);
               EXPECT_GE(fromUpright, 2) << "taps " << p.taps;
             }},
        Case{"TwoPartAnimalFindsTheGap",
             {Rect(0.4f, 0.8f, {-0.6f, 0}), Rect(0.4f, 0.8f, {0.6f, 0}), Rect(1.6f, 0.3f, {0, 0.55f})}, 0,
             [](b2World& w) { AddBox(w, b2_dynamicBody, {1.0f, 0.25f}, {0.25f, 0.25f}); }, 1.6f,
             // Its legs must not come down on the little block: straddling it, or clear of it.
             [](const DropPlanner::Plan& p) {
               for (float leg : {p.x - 0.6f, p.x + 0.6f}) EXPECT_GT(std::fabs(leg - 1.0f), 0.4f) << p.x;
             }}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(DropPlanner, NothingToPlanWithoutParts) {
  b2World world({0, -9.81f});
  AddBox(world, b2_staticBody, {0, -0.5f}, {2.5f, 0.5f});
  DropPlanner planner;
  const DropPlanner::Plan plan = planner.Choose(world, {}, {}, {});
  EXPECT_FALSE(plan.safe);
  EXPECT_EQ(plan.taps, 0);
}

TEST(DropPlanner, LeavesTheRealWorldUntouched) {
  b2World world({0, -9.81f});
  AddBox(world, b2_staticBody, {0, -0.5f}, {2.5f, 0.5f});
  b2Body* block = AddBox(world, b2_dynamicBody, {0, 0.5f}, {0.5f, 0.5f});
  const int bodies = world.GetBodyCount();
  DropPlanner planner;
  planner.SetPhysics(engine::PhysicsSettings{});
  DropPlanner::Animal animal;
  animal.parts = {Rect(1, 1)};
  animal.hang = {0, 2.0f};
  DropPlanner::Ground ground;
  ground.centreY = -0.5f;
  planner.Choose(world, animal, ground, {});
  EXPECT_EQ(world.GetBodyCount(), bodies);
  EXPECT_EQ(block->GetPosition().x, 0.0f);
  EXPECT_EQ(block->GetPosition().y, 0.5f);
  EXPECT_FALSE(block->IsAwake());
}

// Steps a world as the game does until every body sleeps.
void SettleWorld(b2World& world) {
  for (int i = 0; i < 60 * 20; ++i) {
    world.Step(1.0f / 60.0f, 10, 4);
    bool awake = false;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) awake = awake || b->IsAwake();
    if (!awake) return;
  }
  FAIL() << "the fixture tower never came to rest";
}

std::vector<b2Vec2> Positions(b2World& world) {
  std::vector<b2Vec2> out;
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) out.push_back(b->GetPosition());
  return out;
}

// The planner's trials are only as good as the copy they run on: a drop into the copy of a
// sleeping, leaning stack must play out as the same drop into the world itself.
TEST(DropPlanner, TowerCopyPlaysOutLikeTheWorld) {
  b2World world({0, -9.81f});
  AddBox(world, b2_staticBody, {0, -0.5f}, {2.5f, 0.5f});
  AddBox(world, b2_dynamicBody, {0.2f, 0.3f}, {0.8f, 0.3f}, true);
  AddBox(world, b2_dynamicBody, {0.6f, 0.9f}, {0.6f, 0.3f}, true);
  AddBox(world, b2_dynamicBody, {1.0f, 1.5f}, {0.5f, 0.3f}, true);
  SettleWorld(world);
  DropPlanner::Ground ground;
  ground.centreY = -0.5f;
  std::unique_ptr<b2World> copy = DropPlanner::TowerCopy(world, ground);
  ASSERT_EQ(copy->GetBodyCount(), world.GetBodyCount());
  for (b2World* w : {&world, copy.get()}) {
    AddBox(*w, b2_dynamicBody, {1.3f, 3.0f}, {0.4f, 0.4f}, true);
    for (int i = 0; i < 180; ++i) w->Step(1.0f / 60.0f, 10, 4);
  }
  const std::vector<b2Vec2> real = Positions(world), copied = Positions(*copy);
  ASSERT_EQ(real.size(), copied.size());
  for (size_t i = 0; i < real.size(); ++i) {
    EXPECT_NEAR(real[i].x, copied[i].x, 1e-4f) << "body " << i;
    EXPECT_NEAR(real[i].y, copied[i].y, 1e-4f) << "body " << i;
  }
}

// A plank dropped on a thin standing pole topples it; the planner must find a drop that, carried
// out in the world itself, leaves the pole standing.
TEST(DropPlanner, ChosenDropLeavesAThinPoleStanding) {
  b2World world({0, -9.81f});
  AddBox(world, b2_staticBody, {0, -0.5f}, {2.5f, 0.5f});
  b2Body* pole = AddBox(world, b2_dynamicBody, {0.9f, 1.0f}, {0.12f, 1.0f}, true);
  SettleWorld(world);
  const b2Vec2 poleAt = pole->GetPosition();

  DropPlanner planner;
  planner.SetPhysics(engine::PhysicsSettings{});
  DropPlanner::Animal animal;
  animal.parts = {Rect(1.8f, 0.4f)};
  animal.hang = {0, 3.2f};
  animal.friction = 1.2f;
  DropPlanner::Ground ground;
  ground.centreY = -0.5f;
  ground.topY = 0.0f;
  DropPlanner::Options options;
  const DropPlanner::Plan plan = planner.Choose(world, animal, ground, options);
  ASSERT_TRUE(plan.safe);

  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = {plan.x, animal.hang.y};
  b2Body* plank = world.CreateBody(&def);
  b2PolygonShape shape;
  shape.SetAsBox(0.9f, 0.2f);
  b2FixtureDef fixture;
  fixture.shape = &shape;
  fixture.density = 1;
  fixture.friction = 1.2f;
  plank->CreateFixture(&fixture);
  for (int i = 0; i < 60 * 5; ++i) world.Step(1.0f / 60.0f, 10, 4);
  EXPECT_LT((pole->GetPosition() - poleAt).Length(), 0.05f) << "drop at x " << plan.x;
  EXPECT_LT(std::fabs(pole->GetAngle()), 0.05f) << "drop at x " << plan.x;
  EXPECT_GT(plank->GetPosition().y, 0.0f) << "the plank left the platform";
}

// Seeded bot games repeat only if a choice never depends on how many threads ran the trials.
TEST(DropPlanner, SameChoiceOnAnyNumberOfThreads) {
  b2World world({0, -9.81f});
  AddBox(world, b2_staticBody, {0, -0.5f}, {2.5f, 0.5f});
  AddBox(world, b2_dynamicBody, {-0.8f, 0.4f}, {0.9f, 0.4f}, true);
  AddBox(world, b2_dynamicBody, {-0.5f, 1.1f}, {0.3f, 0.3f}, true);
  SettleWorld(world);
  DropPlanner::Animal animal;
  animal.parts = {Rect(0.4f, 0.8f, {-0.6f, 0}), Rect(0.4f, 0.8f, {0.6f, 0}), Rect(1.6f, 0.3f, {0, 0.55f})};
  animal.hang = {0, 3.0f};
  DropPlanner::Ground ground;
  ground.centreY = -0.5f;
  ground.topY = 0.0f;
  std::vector<DropPlanner::Plan> plans;
  for (int threads : {1, 3}) {
    DropPlanner planner;
    planner.SetPhysics(engine::PhysicsSettings{});
    DropPlanner::Options options;
    options.maxTaps = 3;
    options.threads = threads;
    plans.push_back(planner.Choose(world, animal, ground, options));
  }
  EXPECT_EQ(plans[0].x, plans[1].x);
  EXPECT_EQ(plans[0].taps, plans[1].taps);
  EXPECT_EQ(plans[0].cost, plans[1].cost);
}

}  // namespace
