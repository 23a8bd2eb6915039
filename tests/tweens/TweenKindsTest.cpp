/*
 * Runs each kind of tween the table lists to its end value, then looks closer at callbacks,
 * rotation modes, jumps, shakes and the default ease. The table test gives every kind the same
 * treatment: make the tween on a new object, read one number halfway, at the end and a little
 * later. The later tests work on the fixture's object and compare against numbers worked out from
 * the 1/60 s frame. Where a halfway value matters, the ease is set to linear or the expected
 * number allows for the default curve.
 */
#include <cmath>
#include <functional>
#include <string>

#include "TweenFixture.h"
#include "engine/draw/SpriteRenderer.h"

using namespace engine;
using tween_test::TweenTest;

namespace {

// One row of the table. The numbers assume an object at the origin with scale 1 and a white
// sprite: fading from 1 to 0.2 is 0.6 halfway. The loop sets the linear ease on the tween that
// make returns, so a row need not do it.
struct Kind {
  const char* name;
  std::function<Tween(GameObject&)> make;        // a 1 s tween
  std::function<float(GameObject&)> read;        // the animated number
  float halfway;                                 // with linear ease
  float end;
};

TEST_F(TweenTest, EveryKindReachesItsEndValue) {
  // Used only by the child at the end of the test. The objects of the table have no parent, so
  // their world and local positions are the same.
  GameObject* parent = engine.scenes().active().CreateGameObject("Parent");
  parent->transform().localPosition = {10, 0, 0};
  parent->transform().localRotation = 90;
  const Kind kinds[] = {
      {"move", [](GameObject& o) { return Tween::Move(o.transform(), {4, 2, 0}, 1); },
       [](GameObject& o) { return o.transform().position().x; }, 2, 4},
      {"move x", [](GameObject& o) { return Tween::MoveX(o.transform(), -2, 1); },
       [](GameObject& o) { return o.transform().position().x; }, -1, -2},
      {"move y", [](GameObject& o) { return Tween::MoveY(o.transform(), 6, 1); },
       [](GameObject& o) { return o.transform().position().y; }, 3, 6},
      {"local move", [](GameObject& o) { return Tween::LocalMove(o.transform(), {0, 8, 0}, 1); },
       [](GameObject& o) { return o.transform().localPosition.y; }, 4, 8},
      {"local move x", [](GameObject& o) { return Tween::LocalMoveX(o.transform(), 3, 1); },
       [](GameObject& o) { return o.transform().localPosition.x; }, 1.5f, 3},
      {"local move y", [](GameObject& o) { return Tween::LocalMoveY(o.transform(), -3, 1); },
       [](GameObject& o) { return o.transform().localPosition.y; }, -1.5f, -3},
      {"rotate", [](GameObject& o) { return Tween::Rotate(o.transform(), 60, 1); },
       [](GameObject& o) { return o.transform().rotation(); }, 30, 60},
      {"rotate relative", [](GameObject& o) { return Tween::Rotate(o.transform(), -720, 1, RotateMode::Relative); },
       [](GameObject& o) { return o.transform().rotation(); }, -360, -720},
      {"scale", [](GameObject& o) { return Tween::Scale(o.transform(), {3, 1, 1}, 1); },
       [](GameObject& o) { return o.transform().localScale.x; }, 2, 3},
      {"scale uniform", [](GameObject& o) { return Tween::Scale(o.transform(), 0.0f, 1); },
       [](GameObject& o) { return o.transform().localScale.y; }, 0.5f, 0},
      {"jump", [](GameObject& o) { return Tween::Jump(o.transform(), {2, 0, 0}, 1.5f, 1, 1); },
       [](GameObject& o) { return o.transform().position().y; }, 1.5f, 0},
      {"tint", [](GameObject& o) { return Tween::Tint(*o.GetComponent<SpriteRenderer>(), Color::Black(), 1); },
       [](GameObject& o) { return o.GetComponent<SpriteRenderer>()->color.g; }, 0.5f, 0},
      {"fade", [](GameObject& o) { return Tween::Fade(*o.GetComponent<SpriteRenderer>(), 0.2f, 1); },
       [](GameObject& o) { return o.GetComponent<SpriteRenderer>()->color.a; }, 0.6f, 0.2f},
  };
  for (const Kind& k : kinds) {
    // A new object per row keeps the end of one tween from becoming the start of the next.
    GameObject* o = engine.scenes().active().CreateGameObject(k.name);
    // The tint and fade rows dereference this renderer without a check, so it must be added before
    // make is called.
    o->AddComponent<SpriteRenderer>();
    k.make(*o).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(k.read(*o), k.halfway, 1e-3f) << k.name;
    Frames(30);
    EXPECT_NEAR(k.read(*o), k.end, 1e-4f) << k.name;
    // Runs past the end to show that a finished tween neither drifts nor starts again.
    Frames(5);
    EXPECT_NEAR(k.read(*o), k.end, 1e-4f) << k.name << " (stays)";
  }
  // A world move of a child ends at the world point whatever its parent does.
  GameObject* child = engine.scenes().active().CreateGameObject("Child", parent);
  // The parent is shifted by 10 and turned by 90 degrees, so writing (4, 2) as a local position
  // would land elsewhere. The target has to be converted through the parent.
  Tween::Move(child->transform(), {4, 2, 0}, 0.5f);
  Frames(30);
  EXPECT_NEAR(child->transform().position().x, 4, 1e-4f);
  EXPECT_NEAR(child->transform().position().y, 2, 1e-4f);
}

TEST_F(TweenTest, PlainValuesThroughCallbacks) {
  float seen = 0, field = 10;
  Color colour = Color::White();
  // Value is given both ends, so it needs no getter. Float and the colour tint read their start
  // through the first callback, here 10 and white.
  Tween::Value(2, 4, 0.5f, [&](float v) { seen = v; });
  Tween::Float([&] { return field; }, [&](float v) { field = v; }, 0, 0.5f);
  Tween::Tint([&] { return colour; }, [&](Color c) { colour = c; }, {1, 0, 0, 1}, 0.5f);
  // Finishes all three tweens while the local variables captured by reference still exist.
  Frames(30);
  EXPECT_FLOAT_EQ(seen, 4);
  EXPECT_FLOAT_EQ(field, 0);
  EXPECT_EQ(colour, (Color{1, 0, 0, 1}));
}

TEST_F(TweenTest, AbsoluteRotationTakesTheShortWayRound) {
  t().localRotation = 350;
  // From 350 to 10 is +20 one way and -340 the other, so the turn goes up by 20.
  Tween::Rotate(t(), 10, 1).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(t().rotation(), 360, 1e-3f);  // through 0, not back through 180
  Frames(30);
  // The angle passes 360 without wrapping, so it may end as 370; the remainder reduces that to 10.
  EXPECT_NEAR(std::fmod(t().rotation(), 360.0f), 10, 1e-3f);
}

TEST_F(TweenTest, AdditiveRotationsSumWhileRelativeOnesFight) {
  GameObject* other = engine.scenes().active().CreateGameObject("Other");
  // Each turn lasts 12 frames and the second begins after 3, so the two overlap.
  for (int tap = 0; tap < 2; ++tap) {
    // Each additive turn contributes its own -30 whatever else is turning the object, so the sum
    // is -60. A relative turn fixes its target from the angle at its start, and the second one
    // starts before the first is done.
    Tween::Rotate(t(), -30, 0.2f, RotateMode::Additive);
    Tween::Rotate(other->transform(), -30, 0.2f, RotateMode::Relative);
    Frames(3);
  }
  Frames(20);
  EXPECT_NEAR(t().rotation(), -60, 1e-3f);
  EXPECT_GT(other->transform().rotation(), -59.0f);  // the later tween started from a half turn
}

TEST_F(TweenTest, JumpsHopTheGivenNumberOfTimes) {
  t().localPosition = {0, 1, 0};
  // Two hops of height 2 share one second, so each takes 30 frames. The top comes after 15 at 1 +
  // 2 = 3, while x moves evenly and reaches 2 between the hops.
  Tween::Jump(t(), {4, 1, 0}, 2, 2, 1).SetEase(Ease::Linear);
  Frames(15);  // top of the first hop
  EXPECT_NEAR(t().position().y, 3, 1e-3f);
  Frames(15);  // down between the hops
  EXPECT_NEAR(t().position().y, 1, 1e-3f);
  EXPECT_NEAR(t().position().x, 2, 1e-3f);
  Frames(30);
  EXPECT_NEAR(t().position().y, 1, 1e-4f);
  EXPECT_NEAR(t().position().x, 4, 1e-4f);
}

TEST_F(TweenTest, ShakesStayWithinTheirStrengthAndEndWhereTheyStarted) {
  t().localPosition = {1, 2, 0};
  t().localRotation = 15;
  Tween::ShakePosition(t(), 0.5f, {0.3f, 0.2f}, 20);
  Tween::ShakeRotation(t(), 0.5f, 35, 10, 90);
  bool moved = false;
  // Both shakes last 30 frames. The loop covers 29, and the last step is taken separately because
  // there the object must be back at its start.
  for (int i = 0; i < 29; ++i) {
    engine.Step();
    const Vec3 p = t().localPosition;
    // Strength limits each axis on its own, 0.3 for x and 0.2 for y; the small extra allows for
    // rounding.
    EXPECT_LE(std::abs(p.x - 1), 0.3f + 1e-4f);
    EXPECT_LE(std::abs(p.y - 2), 0.2f + 1e-4f);
    EXPECT_LE(std::abs(t().localRotation - 15), 35 + 1e-3f);
    // A shake that did nothing would pass all the limits, so at least one frame must turn by more
    // than 5 of the 35 degrees.
    moved = moved || std::abs(t().localRotation - 15) > 5;
  }
  EXPECT_TRUE(moved);
  engine.Step();
  EXPECT_FLOAT_EQ(t().localPosition.x, 1);
  EXPECT_FLOAT_EQ(t().localPosition.y, 2);
  EXPECT_FLOAT_EQ(t().localRotation, 15);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  Tween::MoveX(t(), 1, 1);
  Frames(30);
  // Halfway, OutQuad gives 1 - 0.5 * 0.5 = 0.75, where a linear move would read 0.5.
  EXPECT_NEAR(t().position().x, 0.75f, 1e-3f);
}

}  // namespace
