/*
 * Checks that a snapshot of a Box2D world can be rebuilt into a separate world in the same state.
 * The first test records body states and contact impulses at the moment of the snapshot, changes
 * the source world, and compares the rebuild with the record. The second checks that the predicate
 * given to Take filters single fixtures, and that a body left with none is dropped.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bot/TowerSnapshot.h"

namespace {

// CreateFixture clones the shape, so callers may pass a temporary such as Box(...).
b2Body* AddBody(b2World& world, b2BodyType type, b2Vec2 at, const b2Shape& shape, bool awake = true) {
  b2BodyDef def;
  def.type = type;
  def.position = at;
  def.awake = awake;
  b2Body* body = world.CreateBody(&def);
  b2FixtureDef fixture;
  fixture.shape = &shape;
  fixture.density = 1;
  fixture.friction = 0.8f;
  body->CreateFixture(&fixture);
  return body;
}

b2PolygonShape Box(float hx, float hy) {
  b2PolygonShape box;
  box.SetAsBox(hx, hy);
  return box;
}

struct BodyState {
  b2BodyType type;
  b2Vec2 position;
  float angle;
  bool awake;
  float mass;
  int fixtures;
};

// Copies plain values, so the result stays valid after bodies move or are destroyed. CreateBody
// puts new bodies at the head of the list, so the newest comes first.
std::vector<BodyState> States(b2World& world) {
  std::vector<BodyState> out;
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    int fixtures = 0;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    out.push_back({b->GetType(), b->GetPosition(), b->GetAngle(), b->IsAwake(), b->GetMass(), fixtures});
  }
  return out;
}

// Summed normal impulses of the touching contacts: a rebuild that lost them lets the tower sag.
float HeldImpulse(b2World& world) {
  float sum = 0;
  for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
    // The list also holds pairs whose bounding boxes overlap while the shapes are apart; these
    // carry no load.
    if (!c->IsTouching()) continue;
    for (int i = 0; i < c->GetManifold()->pointCount; ++i) sum += c->GetManifold()->points[i].normalImpulse;
  }
  return sum;
}

// A platform (an edge on a box), a sleeping block, a ball and a stack still settling: the
// snapshot is taken, then the source world steps on and loses a body, and the rebuild must show
// the world as it was when the snapshot was taken, in the same list order.
TEST(TowerSnapshot, RebuildsTheWorldAsItWasWhenTaken) {
  b2World world({0, -9.81f});
  b2Body* platform = AddBody(world, b2_staticBody, {0, -0.5f}, Box(2.5f, 0.5f));
  b2EdgeShape lip;
  lip.SetTwoSided({-2.5f, 0}, {-2.5f, 0.3f});
  platform->CreateFixture(&lip, 0);
  // Starts asleep and spans x = -2.1 to -1.5, clear of the lip at -2.5 and of the stack, which
  // begins at -0.8.
  AddBody(world, b2_dynamicBody, {-1.8f, 0.3f}, Box(0.3f, 0.3f), false);
  b2CircleShape ball;
  ball.m_radius = 0.25f;
  b2Body* rolling = AddBody(world, b2_dynamicBody, {1.8f, 0.25f}, ball);
  AddBody(world, b2_dynamicBody, {0, 0.3f}, Box(0.8f, 0.3f));
  AddBody(world, b2_dynamicBody, {0.2f, 0.9f}, Box(0.6f, 0.3f));
  // Contact impulses exist only once the solver has run, so half a second of stepping gives the
  // snapshot some to keep.
  for (int i = 0; i < 30; ++i) world.Step(1.0f / 60.0f, 8, 3);

  const TowerSnapshot snapshot = TowerSnapshot::Take(world, [](b2Fixture&) { return true; });
  const std::vector<BodyState> then = States(world);
  const float heldThen = HeldImpulse(world);
  // Without this guard, two worlds with no impulses at all would pass the comparison below.
  ASSERT_GT(heldThen, 0.0f);
  // From here the source differs from the record, so a snapshot that still read from live bodies
  // would fail.
  world.DestroyBody(rolling);
  for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f, 8, 3);

  const std::unique_ptr<b2World> copy = snapshot.Build();
  const std::vector<BodyState> rebuilt = States(*copy);
  ASSERT_EQ(rebuilt.size(), then.size());
  for (size_t i = 0; i < then.size(); ++i) {
    EXPECT_EQ(rebuilt[i].type, then[i].type) << "body " << i;
    // Positions and angles are compared exactly: the rebuild has to restore them, not come close
    // by simulating. Only the summed impulse below gets leeway, 5 percent of its value.
    EXPECT_EQ(rebuilt[i].position.x, then[i].position.x) << "body " << i;
    EXPECT_EQ(rebuilt[i].position.y, then[i].position.y) << "body " << i;
    EXPECT_EQ(rebuilt[i].angle, then[i].angle) << "body " << i;
    EXPECT_EQ(rebuilt[i].awake, then[i].awake) << "body " << i;
    EXPECT_EQ(rebuilt[i].mass, then[i].mass) << "body " << i;
    EXPECT_EQ(rebuilt[i].fixtures, then[i].fixtures) << "body " << i;
  }
  EXPECT_NEAR(HeldImpulse(*copy), heldThen, 0.05f * heldThen);
  EXPECT_EQ(copy->GetGravity().y, -9.81f);
}

TEST(TowerSnapshot, KeepsOnlyTheFixturesAsked) {
  b2World world({0, -9.81f});
  b2Body* platform = AddBody(world, b2_staticBody, {0, -0.5f}, Box(2.5f, 0.5f));
  b2FixtureDef sensor;
  const b2PolygonShape zone = Box(3, 3);
  sensor.shape = &zone;
  sensor.isSensor = true;
  platform->CreateFixture(&sensor);
  // AddBody makes a solid fixture, so it is turned into a sensor before the snapshot is taken.
  AddBody(world, b2_staticBody, {0, 5}, Box(3, 3))->GetFixtureList()->SetSensor(true);
  const TowerSnapshot snapshot = TowerSnapshot::Take(world, [](b2Fixture& f) { return !f.IsSensor(); });
  ASSERT_EQ(snapshot.bodies().size(), 1u) << "a body of sensors only is left out";
  EXPECT_EQ(snapshot.bodies()[0].fixtures.size(), 1u);
  const std::unique_ptr<b2World> copy = snapshot.Build();
  EXPECT_EQ(copy->GetBodyCount(), 1);
}

}  // namespace
