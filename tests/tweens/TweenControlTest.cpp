/*
 * Tests how tweens are controlled once made: loops, delays, relative targets, pausing, killing,
 * completion callbacks and their order within a frame. Most checks turn durations into frames of
 * 1/60 s, so 0.5 s is 30 steps, and read the value at a known frame. The fixture's engine and
 * object are new for each test, but table rows inside one test share them.
 */
#include <string>

#include "TweenFixture.h"
#include "engine/core/Component.h"

using namespace engine;
using tween_test::TweenTest;

namespace {

TEST_F(TweenTest, LoopsEndWhereTheirTypeSays) {
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    // At 45 frames, 1.5 loops of 30, yoyo is halfway back and restart halfway out again, both at
    // 0.5. Incremental has kept the first loop's 1 and added 0.5.
    float afterOneAndHalfLoops;
    float end;
  };
  const Case cases[] = {
      {"yoyo twice ends at the start", 2, LoopType::Yoyo, 0.5f, 0},
      {"yoyo three times ends at the target", 3, LoopType::Yoyo, 0.5f, 1},
      {"restart twice", 2, LoopType::Restart, 0.5f, 1},
      {"incremental three times", 3, LoopType::Incremental, 1.5f, 3},
  };
  for (const Case& c : cases) {
    // All rows move the same object, so the end of one must not become the start of the next.
    t().localPosition = {};
    int completions = 0;
    Tween::LocalMoveX(t(), 1, 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
    Frames(45);
    EXPECT_NEAR(t().localPosition.x, c.afterOneAndHalfLoops, 1e-3f) << c.name;
    // Runs the rest of the loops: 15 frames for two loops, 45 for three.
    Frames(30 * c.loops - 45);
    EXPECT_NEAR(t().localPosition.x, c.end, 1e-4f) << c.name;
    EXPECT_EQ(completions, 1) << c.name;
    Frames(40);
    EXPECT_NEAR(t().localPosition.x, c.end, 1e-4f) << c.name << " (stays)";
  }
}

TEST_F(TweenTest, EndlessLoopsKeepGoing) {
  Tween spin = Tween::Rotate(t(), -360, 3.5f, RotateMode::Relative).SetEase(Ease::Linear).SetLoops(-1);
  // Ten whole turns and half of the next. The default loop type begins each turn at the same
  // angle, so the result is -180 and not -3780.
  engine.RunFor(10 * 3.5 + 1.75);
  EXPECT_NEAR(t().rotation(), -180, 0.1f);
  EXPECT_TRUE(spin.IsPlaying());
  EXPECT_FALSE(spin.IsComplete());
}

TEST_F(TweenTest, ScaleYoyoPulseReturnsToRest) {
  Tween::Scale(t(), 1.1f, 0.25f).SetLoops(2, LoopType::Yoyo);
  Frames(15);
  EXPECT_NEAR(t().localScale.x, 1.1f, 1e-5f);
  Frames(15);
  EXPECT_FLOAT_EQ(t().localScale.x, 1.0f);
}

TEST_F(TweenTest, RelativeTargetsAreOffsetsFromTheStart) {
  t().localPosition = {1, 2, 0};
  Tween::MoveY(t(), 2.1f, 0.4f).SetRelative();
  Tween::LocalMoveX(t(), -3, 0.4f).SetRelative();
  Frames(24);
  // The offsets add to the start: 2 + 2.1 and 1 - 3.
  EXPECT_NEAR(t().localPosition.y, 4.1f, 1e-5f);
  EXPECT_NEAR(t().localPosition.x, -2, 1e-5f);
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheValueIsReadWhenTheTweenStarts) {
  // The delay lasts 24 frames and the move 18, so the checks fall at frames 20, 24, 25 and 42:
  // waiting, last still frame, first movement, end.
  Tween::LocalMoveY(t(), 110, 0.3f).SetDelay(0.4f).SetEase(Ease::OutBack);
  Frames(20);
  EXPECT_EQ(t().localPosition.y, 0);
  t().localPosition.y = 50;  // moved during the delay: the tween starts from here
  Frames(4);
  EXPECT_NEAR(t().localPosition.y, 50, 1e-3f);
  Frames(1);
  EXPECT_GT(t().localPosition.y, 50);
  Frames(17);
  EXPECT_FLOAT_EQ(t().localPosition.y, 110);
}

TEST_F(TweenTest, FinishesOnTheExpectedFrame) {
  int completedOnFrame = -1;
  // 0.25 s is 15 frames. The frame number can be compared directly because the fixture starts a
  // new engine for the test.
  Tween::Scale(t(), 2.0f, 0.25f).OnComplete([&] { completedOnFrame = static_cast<int>(engine.frameCount()); });
  Frames(20);
  EXPECT_EQ(completedOnFrame, 15);
}

TEST_F(TweenTest, PausingATargetFreezesOnlyItsTweens) {
  GameObject* other = engine.scenes().active().CreateGameObject("Other");
  Tween::Rotate(t(), -360, 1, RotateMode::Relative).SetEase(Ease::Linear);
  Tween::LocalMoveX(t(), 5, 1).SetEase(Ease::Linear);
  Tween::LocalMoveX(other->transform(), 5, 1).SetEase(Ease::Linear);
  Frames(15);
  // The result counts the tweens affected, here the rotation and the move. PlayAllOf below is
  // given the object instead of its transform and finds the same two.
  EXPECT_EQ(Tween::PauseAllOf(t()), 2);
  const float angle = t().rotation();
  Frames(15);
  EXPECT_EQ(t().rotation(), angle);
  // 15 of 60 frames give 1.25, while the other object has run 30 frames to 2.5.
  EXPECT_NEAR(t().localPosition.x, 1.25f, 1e-3f);
  EXPECT_NEAR(other->transform().localPosition.x, 2.5f, 1e-3f);
  EXPECT_EQ(Tween::PlayAllOf(object), 2);
  // With the 15 frames before the pause this makes the full second; the paused frames do not
  // count.
  Frames(45);
  EXPECT_NEAR(t().rotation(), -360, 1e-3f);
}

TEST_F(TweenTest, TweensOfADestroyedObjectStopSilently) {
  int completions = 0;
  Tween move = Tween::LocalMoveX(t(), 5, 1).OnComplete([&] { ++completions; });
  Tween::Scale(t(), 3.0f, 1);
  Frames(10);
  GameObject::Destroy(object);
  // More than the 50 frames the tweens had left, so a survivor would have called its callback.
  Frames(100);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
  move.Restart();  // a handle outliving its object does nothing
  Frames(1);
}

TEST_F(TweenTest, KillCompleteAndHandles) {
  int completions = 0;
  Tween a = Tween::LocalMoveX(t(), 5, 1).OnComplete([&] { ++completions; });
  Tween b = Tween::LocalMoveY(t(), 5, 1).OnComplete([&] { ++completions; });
  Frames(10);
  // A plain Kill leaves x where it is and skips the callback. Kill(true) jumps to the end and runs
  // it, hence the single completion.
  a.Kill();
  b.Kill(true);
  const float x = t().localPosition.x;
  Frames(70);
  EXPECT_EQ(t().localPosition.x, x);
  EXPECT_FLOAT_EQ(t().localPosition.y, 5);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(a.IsActive());
  EXPECT_TRUE(b.IsComplete());
  Tween().Kill();  // an empty handle is harmless
  EXPECT_EQ(Tween::KillAllOf(object), 0);
}

TEST_F(TweenTest, KillAllOfWithCompleteJumpsToTheEnd) {
  Tween::LocalMoveX(t(), 5, 1);
  // Still in its 3 s delay when killed, yet completing it must apply the target.
  Tween::Scale(t(), 2.0f, 1).SetDelay(3);
  Frames(2);
  EXPECT_EQ(Tween::KillAllOf(t(), true), 2);
  EXPECT_FLOAT_EQ(t().localPosition.x, 5);
  EXPECT_FLOAT_EQ(t().localScale.x, 2);
}

TEST_F(TweenTest, CallbacksMayStartTheNextTween) {
  Tween::LocalMoveX(t(), 1, 0.5f).OnComplete([this] { Tween::LocalMoveY(t(), 1, 0.5f); });
  Frames(30);
  EXPECT_FLOAT_EQ(t().localPosition.x, 1);
  EXPECT_EQ(t().localPosition.y, 0);  // starts on the next update
  Frames(30);
  EXPECT_FLOAT_EQ(t().localPosition.y, 1);
}

// The tween lasts exactly one frame, so reaching 1 after a single step needs tweens to be advanced
// after the components' Update. The done flag keeps later updates from starting another.
TEST_F(TweenTest, TweenMadeInUpdateRunsTheSameFrame) {
  struct Starter : Component {
    void Update() override {
      if (done) return;
      done = true;
      Tween::LocalMoveX(transform(), 1, 1.0f / 60).SetEase(Ease::Linear);
    }
    bool done = false;
  };
  object->AddComponent<Starter>();
  Frames(1);
  EXPECT_FLOAT_EQ(t().localPosition.x, 1);
}

TEST_F(TweenTest, RealTimeTweensRunOnTheEngineClock) {
  // Half a second here means 30 engine steps, however long the test itself takes to run.
  Tween::LocalMoveX(t(), 1, 0.5f).SetRealTime();
  Frames(30);
  EXPECT_FLOAT_EQ(t().localPosition.x, 1);
}

}  // namespace
