/*
 * Drives single rigid bodies through the engine loop and checks that body, collider and Transform
 * stay in agreement. Transform writes are plain field writes, so several tests step the engine
 * before reading the body, while setters on the body or collider are mostly checked at once.
 * Expected heights come from free fall at 9.81, with margins wide enough for stepwise integration.
 * The later tests cover lifetime: components added in either order, destruction, deactivation and
 * a scene change under a living body.
 */
#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;
using physics_test::PhysicsTest;

// The spin makes the box land tilted and rock before it settles. Velocities are compared exactly,
// since a sleeping body must hold true zeros and not small leftovers; the height gets a margin
// because contacts rest with a slight gap or overlap.
TEST_F(PhysicsTest, ABodyAtRestSleepsWithExactlyZeroVelocities) {
  GameObject* box = Box("Box", {0.3f, 2.0f});
  Body(box).SetAngularVelocity(90);
  ASSERT_TRUE(RunUntilAsleep(box));
  EXPECT_EQ(Body(box).velocity().x, 0.0f);
  EXPECT_EQ(Body(box).velocity().y, 0.0f);
  EXPECT_EQ(Body(box).angularVelocity(), 0.0f);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, TransformFollowsTheFallingBody) {
  GameObject* box = Box("Box", {1, 5});
  box->transform().localPosition.z = 3;  // depth belongs to drawing, physics keeps it
  engine.RunFor(0.5);
  const Vec3 p = box->transform().position();
  // Half a second of fall covers 0.5 * 9.81 * 0.25, about 1.23, so the box should be near y =
  // 3.77. The margin allows for integration in steps, which differs a little from the formula.
  EXPECT_NEAR(p.y, 5 - 0.5f * 9.81f * 0.25f, 0.1f);
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.z, 3);
  // Exact equality holds because the Transform takes its position from the body.
  EXPECT_EQ(Body(box).position().y, p.y);
}

TEST_F(PhysicsTest, RotationFollowsTheBodyInDegrees) {
  GameObject* box = Box("Box", {0, 5});
  Body(box).SetGravityScale(0);
  // Any drag would slow the spin, and one second at 90 degrees per second would no longer end at
  // 90.
  Body(box).SetAngularDrag(0);
  Body(box).SetAngularVelocity(90);
  engine.RunFor(1.0);
  EXPECT_NEAR(box->transform().rotation(), 90, 0.5f);
  EXPECT_NEAR(Body(box).angularVelocity(), 90, 1e-3f);
}

// The box first sleeps on the ground near y = 0.5, so the ray at y = 3 can only hit it at its new
// place.
TEST_F(PhysicsTest, MovingTheTransformTeleportsAndWakesTheBody) {
  GameObject* box = Box("Box", {0, 1});
  ASSERT_TRUE(RunUntilAsleep(box));
  box->transform().localPosition = {4, 3, 0};
  box->transform().localRotation = 30;
  // Queries see the new place before any step.
  EXPECT_TRUE(Physics2D::Raycast({-9, 3}, {1, 0}, 20).has_value());
  engine.Step();
  EXPECT_FALSE(Body(box).IsSleeping());
  EXPECT_NEAR(Body(box).position().x, 4, 1e-4f);
  EXPECT_NEAR(Body(box).rotation(), 30, 1e-3f);
  // A body that was moved but left asleep would still be at exactly 3.
  EXPECT_LT(box->transform().position().y, 3.0f);  // falling from there
}

TEST_F(PhysicsTest, ChildBodyTakesItsWorldPoseFromTheParent) {
  GameObject* holder = scene().CreateGameObject("Holder");
  holder->transform().localPosition = {2, 3, 0};
  GameObject* box = scene().CreateGameObject("Box", holder);
  box->transform().localPosition = {1, 0, 0};
  box->AddComponent<Rigidbody2D>()->SetGravityScale(0);
  box->AddComponent<PolygonCollider2D>()->SetBox({1, 1});
  // The pose is already right before any step: 2 from the holder plus 1 from the box gives 3.
  EXPECT_NEAR(Body(box).position().x, 3, 1e-5f);
  // Only the parent is written; the child's body must still notice that its world x became 5 + 1 =
  // 6.
  holder->transform().localPosition = {5, 3, 0};
  engine.Step();
  EXPECT_NEAR(Body(box).position().x, 6, 1e-5f);
}

// Without gravity the box never moves, so it falls asleep in mid-air. Raising the scale has to
// wake it, or it would hang there for good. In 0.3 seconds it then drops about 0.44, to roughly
// 3.56.
TEST_F(PhysicsTest, GravityScaleZeroHangsAndGivingGravityWakesASleepingBody) {
  GameObject* box = Box("Box", {0, 4});
  Body(box).SetGravityScale(0);
  ASSERT_TRUE(RunUntilAsleep(box));
  EXPECT_FLOAT_EQ(box->transform().position().y, 4);
  Body(box).SetGravityScale(1);
  engine.RunFor(0.3);
  EXPECT_LT(box->transform().position().y, 3.7f);
}

TEST_F(PhysicsTest, DisabledColliderPassesThroughUntilEnabled) {
  GameObject* box = Box("Box", {0, 3});
  Shape(box).enabled = false;  // a plain field write is picked up before the next step
  engine.Step();
  EXPECT_EQ(Shape(box).shapeCount(), 0u);
  EXPECT_FALSE(Physics2D::Raycast({-9, 3}, {1, 0}, 20).has_value());
  // A second of free fall is about 4.9, which takes the box from 3 to well below the ground's top;
  // with its shape it would have stopped at 0.5.
  engine.RunFor(1.0);
  EXPECT_LT(box->transform().position().y, -0.5f);  // fell into the ground
  // Unlike the field write above, the setter rebuilds the shape at once, with no step between.
  Shape(box).SetEnabled(true);
  EXPECT_EQ(Shape(box).shapeCount(), 1u);
}

TEST_F(PhysicsTest, NotSimulatedBodyStaysPutIsNotHitAndFollowsItsTransform) {
  GameObject* box = Box("Box", {0, 3});
  Body(box).SetSimulated(false);
  engine.RunFor(0.5);
  EXPECT_FLOAT_EQ(box->transform().position().y, 3);
  EXPECT_FALSE(Physics2D::Raycast({-9, 3}, {1, 0}, 20).has_value());
  box->transform().localPosition = {2, 6, 0};
  // The step lets the idle body pick up the new Transform, so that simulation resumes from (2, 6)
  // and not from the old place.
  engine.Step();
  Body(box).SetSimulated(true);
  EXPECT_NEAR(Body(box).position().x, 2, 1e-5f);
  EXPECT_NEAR(Body(box).position().y, 6, 1e-5f);
  engine.RunFor(0.3);
  EXPECT_LT(box->transform().position().y, 5.8f);
}

// With the default density of 1 a 2 x 1 box weighs 2, and density 3 makes it 6 at once. Scaling
// both sides by 2 gives 4 x 2 = 8 units of area, so 24, but the scale is a plain field and counts
// only after a step.
TEST_F(PhysicsTest, MassComesFromAreaDensityAndScale) {
  GameObject* box = Box("Box", {0, 5}, {2, 1});
  EXPECT_NEAR(Body(box).mass(), 2.0f, 1e-4f);
  Shape(box).SetDensity(3);
  EXPECT_NEAR(Body(box).mass(), 6.0f, 1e-4f);
  box->transform().localScale = {2, 2, 1};
  engine.Step();
  EXPECT_NEAR(Body(box).mass(), 24.0f, 1e-3f);
}

// Each usable part becomes one shape. Too few or too many vertices (Box2D's usual limit is 8), no
// area, or a zero scale yields none and must not crash. Mirroring reverses the winding, and the
// part must still be accepted.
TEST_F(PhysicsTest, ShapesFollowScaleAndUnusablePartsAreSkipped) {
  struct Case {
    const char* what;
    std::vector<PolygonCollider2D::Part> parts;
    Vec3 scale;
    size_t shapes;
  };
  const std::vector<Case> cases = {
      {"two convex parts", {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {-1, 0}, {-1, 1}, {0, 1}}}, {1, 1, 1}, 2},
      {"two vertices", {{{0, 0}, {1, 0}}}, {1, 1, 1}, 0},
      {"nine vertices", {std::vector<Vec2>(9, Vec2{0, 0})}, {1, 1, 1}, 0},
      {"collinear", {{{0, 0}, {1, 0}, {2, 0}}}, {1, 1, 1}, 0},
      {"scaled to nothing", {{{0, 0}, {1, 0}, {1, 1}}}, {0, 0, 1}, 0},
      {"mirrored", {{{0, 0}, {1, 0}, {1, 1}}}, {-1, 1, 1}, 1},
  };
  // SetParts replaces the box that Box() gave the object. The objects share one spot, which is
  // harmless because only their shape counts are read.
  for (const Case& c : cases) {
    GameObject* o = Box(c.what, {0, 5});
    o->transform().localScale = c.scale;
    Shape(o).SetParts(c.parts);
    engine.Step();
    EXPECT_EQ(Shape(o).shapeCount(), c.shapes) << c.what;
  }
}

TEST_F(PhysicsTest, ColliderAddedBeforeItsBodyAttachesToIt) {
  GameObject* o = scene().CreateGameObject("Late");
  o->transform().localPosition = {0, 3, 0};
  o->AddComponent<PolygonCollider2D>()->SetBox({1, 1});
  o->AddComponent<Rigidbody2D>();
  // The collider came first, so it must find the body when that is added, and the mass must then
  // include its area of 1.
  EXPECT_EQ(Shape(o).attachedRigidbody(), &Body(o));
  EXPECT_NEAR(Body(o).mass(), 1.0f, 1e-4f);
  engine.RunFor(0.3);
  EXPECT_LT(o->transform().position().y, 2.8f);
}

TEST_F(PhysicsTest, DestroyingOrDeactivatingAnObjectRemovesItsBody) {
  GameObject* a = Box("A", {-2, 1});
  GameObject* b = Box("B", {2, 1});
  PhysicsWorld& world = scene().physics();
  // The ground has a collider but no Rigidbody2D and is not counted.
  EXPECT_EQ(world.bodyCount(), 2u);
  GameObject::Destroy(a);
  b->SetActive(false);
  engine.Step();
  // The one left is B: an inactive object's body still counts but is invisible to queries, so the
  // ray along y = 1 meets neither box. Reactivating B brings it back for queries without a step.
  EXPECT_EQ(world.bodyCount(), 1u);
  EXPECT_FALSE(Physics2D::Raycast({-9, 1}, {1, 0}, 20).has_value());
  b->SetActive(true);
  EXPECT_TRUE(Physics2D::Raycast({-9, 1}, {1, 0}, 20).has_value());
}

TEST_F(PhysicsTest, SleepAndWakeUpOnRequest) {
  GameObject* box = Box("Box", {0, 3});
  engine.RunFor(0.2);
  // Sleep drops the falling speed to zero at once and leaves the box hanging, at exactly the same
  // height, until WakeUp lets gravity act again.
  Body(box).Sleep();
  EXPECT_TRUE(Body(box).IsSleeping());
  EXPECT_EQ(Body(box).velocity().y, 0.0f);
  const float y = box->transform().position().y;
  engine.RunFor(0.2);
  EXPECT_EQ(box->transform().position().y, y);
  Body(box).WakeUp();
  engine.RunFor(0.2);
  EXPECT_LT(box->transform().position().y, y);
}

TEST_F(PhysicsTest, FrozenTowerStaysWhereItIsAndComesToExactRest) {
  std::vector<GameObject*> tower;
  // Centres 1.01 apart leave gaps of 0.01 between the unit boxes, so they start without overlap
  // and settle into a stack.
  for (int i = 0; i < 3; ++i) tower.push_back(Box("Box" + std::to_string(i), {0, 0.5f + 1.01f * static_cast<float>(i)}));
  engine.RunFor(3.0);
  GameObject* falling = Box("Falling", {3, 6});
  // The fourth box is frozen in mid-fall, at nearly 3 units per second, so the loop below has to
  // cancel real motion as well as resting contacts.
  engine.RunFor(0.3);
  tower.push_back(falling);
  std::vector<Vec3> before;
  for (GameObject* o : tower) {
    Body(o).SetGravityScale(0);
    Body(o).SetVelocity({0, 0});
    Body(o).SetAngularVelocity(0);
    before.push_back(o->transform().position());
  }
  // Contacts in the stack may still push slightly once gravity is gone; that may shift a box by
  // 0.002 at most and must die out to exact zero.
  engine.RunFor(3.0);
  for (size_t i = 0; i < tower.size(); ++i) {
    const Vec3 p = tower[i]->transform().position();
    EXPECT_NEAR(p.x, before[i].x, 2e-3f) << i;
    EXPECT_NEAR(p.y, before[i].y, 2e-3f) << i;
    EXPECT_EQ(Body(tower[i]).velocity().x, 0.0f) << i;
    EXPECT_EQ(Body(tower[i]).velocity().y, 0.0f) << i;
    EXPECT_EQ(Body(tower[i]).angularVelocity(), 0.0f) << i;
  }
}

// Gravity has no hold on a kinematic body: one second at speed 1 moves x by 1 and leaves y at 3.
TEST_F(PhysicsTest, KinematicBodyMovesByItsVelocityOnly) {
  GameObject* box = Box("Box", {0, 3});
  Body(box).SetBodyType(Rigidbody2D::BodyType::Kinematic);
  Body(box).SetVelocity({1, 0});
  engine.RunFor(1.0);
  EXPECT_NEAR(box->transform().position().x, 1, 1e-3f);
  EXPECT_FLOAT_EQ(box->transform().position().y, 3);
}

// The box survives the load while the world that owned its body does not. Its component must then
// report no body and zero velocity instead of reaching into the old world, and the next step must
// cope with it.
TEST_F(PhysicsTest, ObjectUnloadedWithItsSceneLeavesNoDanglingBody) {
  GameObject* box = Box("Box", {0, 3});
  GameObject::DontDestroyOnLoad(box);
  engine.scenes().LoadNow("T");  // the old world goes; the body moved away with it
  EXPECT_EQ(Body(box).body(), nullptr);
  EXPECT_EQ(Body(box).velocity().y, 0.0f);
  engine.Step();
}
