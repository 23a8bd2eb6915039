/*
 * Checks what OnCollisionEnter2D reports and what a handler may do while it runs. Boxes are
 * dropped on the fixture's ground; CollisionLog records the events, while Reactor changes the
 * scene from inside them. The tests hold the engine to one event per pair of colliders, delivered
 * once the Box2D step is over, so handlers can create, disable or destroy objects. Events already
 * waiting must survive what an earlier handler did.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsMaterial2D.h"
#include "engine/physics/PhysicsWorld.h"

#include <box2d/b2_world.h>

using namespace engine;
using physics_test::CollisionLog;
using physics_test::PhysicsTest;

namespace {

// Runs game code from the handler that is illegal inside a Box2D callback; reports to the test
// through `seen`, which outlives the object.
struct Seen {
  bool worldWasLocked = false;
  bool spawnedBody = false;
  int events = 0;
};
class Reactor : public Component {
 public:
  Seen* seen = nullptr;
  bool destroyBoth = false;
  bool disableOther = false;
  void OnCollisionEnter2D(const Collision2D& c) override {
    ++seen->events;
    // Both flags are sticky: one locked world or one successful spawn in any event stays visible
    // to the test.
    seen->worldWasLocked = seen->worldWasLocked || Physics2D::world().native().IsLocked();
    GameObject* spawned = GameObject::Create("Spawned");
    spawned->transform().localPosition = {8, 8, 0};
    // The spawned body gets no collider, so it cannot touch anything and set off further events.
    seen->spawnedBody = seen->spawnedBody || spawned->AddComponent<Rigidbody2D>()->body() != nullptr;
    if (disableOther) c.collider->SetEnabled(false);
    if (destroyBoth) {
      GameObject::Destroy(&gameObject());
      GameObject::Destroy(c.gameObject);
    }
  }
};

TEST_F(PhysicsTest, LandingReportsTheImpactSpeedOfAFreeFall) {
  for (float height : {0.5f, 2.0f, 4.0f}) {
    // The box is 1 high, so this centre puts its underside exactly `height` above the ground.
    GameObject* box = Box("Box", {0, 0.5f + height});
    auto* log = box->AddComponent<CollisionLog>();
    auto* groundLog = ground->AddComponent<CollisionLog>();
    ASSERT_TRUE(engine.RunUntil([&] { return !log->entries.empty(); }, 3)) << height;
    // Free fall ends at sqrt(2gh): for a height of 2 that is about 6.26.
    const float expected = std::sqrt(2 * 9.81f * height);
    ASSERT_EQ(log->entries.size(), 1u);
    EXPECT_EQ(log->entries[0].other, "Ground");
    // The box falls, so the ground rises toward it at the impact speed.
    EXPECT_NEAR(log->entries[0].relativeVelocity.y, expected, 0.04f * expected) << height;
    EXPECT_NEAR(log->entries[0].relativeVelocity.x, 0, 1e-3f);
    EXPECT_NEAR(log->entries[0].normal.y, -1, 1e-3f);
    ASSERT_EQ(groundLog->entries.size(), 1u);
    EXPECT_EQ(groundLog->entries[0].other, "Box");
    // Both sides describe one impact, each from its own view, so velocity and normal are the same
    // with the sign flipped.
    EXPECT_FLOAT_EQ(groundLog->entries[0].relativeVelocity.y, -log->entries[0].relativeVelocity.y);
    EXPECT_NEAR(groundLog->entries[0].normal.y, 1, 1e-3f);
    GameObject::Destroy(box);
    // The ground serves all three heights, so its log component is removed each time while the
    // object stays.
    GameObject::Destroy(groundLog);
    engine.Step();
  }
}

TEST_F(PhysicsTest, OneEventPerColliderPairHoweverManyPartsTouch) {
  GameObject* box = Box("Box", {0, 1});
  // Two unit squares side by side make a 2 x 1 box that lands with both parts at once, yet just
  // one event may come.
  Shape(box).SetParts({{{-1, -0.5f}, {0, -0.5f}, {0, 0.5f}, {-1, 0.5f}},
                       {{0, -0.5f}, {1, -0.5f}, {1, 0.5f}, {0, 0.5f}}});
  auto* log = box->AddComponent<CollisionLog>();
  ASSERT_TRUE(RunUntilAsleep(box));
  EXPECT_EQ(log->entries.size(), 1u);
}

TEST_F(PhysicsTest, HandlersRunAfterTheStepAndMayDestroyBothObjects) {
  Seen seen;
  GameObject* box = Box("Box", {0, 2});
  auto* reactor = box->AddComponent<Reactor>();
  reactor->seen = &seen;
  reactor->destroyBoth = true;
  ASSERT_TRUE(engine.RunUntil([&] { return !scene().Find("Box"); }, 3));
  EXPECT_EQ(seen.events, 1);
  EXPECT_FALSE(seen.worldWasLocked);
  EXPECT_TRUE(seen.spawnedBody);
  EXPECT_EQ(scene().Find("Ground"), nullptr);
  engine.RunFor(0.5);  // the spawned body lives on; nothing is left of the two
  EXPECT_FALSE(Physics2D::Raycast({-9, -0.5f}, {1, 0}, 20).has_value());
  // The survivor is the body spawned by the handler.
  EXPECT_EQ(scene().physics().bodyCount(), 1u);
}

TEST_F(PhysicsTest, HandlerMayRemoveShapesOfObjectsStillWaitingForTheirEvent) {
  Seen seen;
  auto* reactor = ground->AddComponent<Reactor>();
  reactor->seen = &seen;
  reactor->disableOther = true;
  std::vector<CollisionLog*> logs;
  // Equal heights make the three boxes land in the same step, so the first handler runs while the
  // other events wait. Each box still has to get its own event, and each ends with its shape
  // removed.
  for (int i = 0; i < 3; ++i) {
    GameObject* box = Box("Box" + std::to_string(i), {-4.0f + 4.0f * static_cast<float>(i), 1});
    logs.push_back(box->AddComponent<CollisionLog>());
  }
  engine.RunFor(0.5);
  for (CollisionLog* log : logs) {
    EXPECT_EQ(log->entries.size(), 1u);
    EXPECT_EQ(log->gameObject().GetComponent<PolygonCollider2D>()->shapeCount(), 0u);
  }
}

TEST_F(PhysicsTest, BouncinessOfTheMaterialMakesABodyBounce) {
  auto material = std::make_shared<PhysicsMaterial2D>();
  material->bounciness = 0.8f;
  GameObject* bouncy = Box("Bouncy", {-3, 3});
  GameObject* dull = Box("Dull", {3, 3});
  Body(bouncy).SetSharedMaterial(material);
  // Both boxes fall 2.5 and land after about 0.71 seconds at speed 7. The bouncy one leaves at
  // about 5.6 and is near y = 2 when time is up; the dull one lies at 0.5.
  engine.RunFor(1.2);
  EXPECT_GT(bouncy->transform().position().y, 1.0f);
  EXPECT_LT(dull->transform().position().y, 0.6f);
}

}  // namespace
