// A step of a world whose bodies all sleep skips the contact updates, except for contacts that
// wait for filtering: a changed collision filter or a new joint must still drop a contact between
// sleeping bodies at the next step, as Box2D always did.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>

namespace {

class SleepingWorldStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = std::make_unique<b2World>(b2Vec2(0.0f, -9.81f));
    b2BodyDef groundDef;
    b2Body* ground = world_->CreateBody(&groundDef);
    b2PolygonShape floor;
    floor.SetAsBox(5.0f, 0.5f);
    ground->CreateFixture(&floor, 0.0f);
    lower_ = Box(1.0f);
    upper_ = Box(2.0f);
    for (int step = 0; step < 600 && (lower_->IsAwake() || upper_->IsAwake()); ++step) Step();
    ASSERT_FALSE(lower_->IsAwake() || upper_->IsAwake()) << "the stack never fell asleep";
    ASSERT_EQ(world_->GetContactCount(), 2);  // floor-lower, lower-upper
  }

  b2Body* Box(float y) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0.0f, y);
    b2Body* body = world_->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    body->CreateFixture(&box, 1.0f);
    return body;
  }

  void Step() { world_->Step(1.0f / 60.0f, 8, 3); }

  bool Touching(const b2Body* a, const b2Body* b) const {
    for (const b2ContactEdge* edge = a->GetContactList(); edge; edge = edge->next) {
      if (edge->other == b) return true;
    }
    return false;
  }

  std::unique_ptr<b2World> world_;
  b2Body* lower_ = nullptr;
  b2Body* upper_ = nullptr;
};

TEST_F(SleepingWorldStepTest, ASleepingStackKeepsItsPosesAndContacts) {
  const b2Vec2 before = upper_->GetPosition();
  for (int step = 0; step < 30; ++step) Step();
  EXPECT_EQ(upper_->GetPosition().x, before.x);
  EXPECT_EQ(upper_->GetPosition().y, before.y);
  EXPECT_EQ(world_->GetContactCount(), 2);
  EXPECT_FALSE(upper_->IsAwake());
}

TEST_F(SleepingWorldStepTest, AChangedFilterDropsTheContactOfSleepingBodies) {
  b2Filter none;
  none.maskBits = 0;
  upper_->GetFixtureList()->SetFilterData(none);
  Step();
  EXPECT_FALSE(Touching(lower_, upper_));
  EXPECT_EQ(world_->GetContactCount(), 1);
}

TEST_F(SleepingWorldStepTest, ANewJointDropsTheContactOfTheSleepingBodiesItJoins) {
  b2WeldJointDef weld;
  weld.Initialize(lower_, upper_, lower_->GetPosition());
  weld.collideConnected = false;
  world_->CreateJoint(&weld);
  Step();
  EXPECT_FALSE(Touching(lower_, upper_));
  EXPECT_EQ(world_->GetContactCount(), 1);
}

}  // namespace
