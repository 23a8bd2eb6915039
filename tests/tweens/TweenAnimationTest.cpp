/*
 * Exercises the TweenAnimation component, which builds its motion from stored fields and is
 * started by Play, Restart or autoplay. Each test fills in the fields, steps frames of 1/60 s and
 * reads the animated value. Between them they cover running backwards, rewinding, endless loops,
 * colour targets and the end of the owning object.
 */
#include "TweenFixture.h"
#include "engine/draw/SpriteRenderer.h"
#include "engine/tween/TweenAnimation.h"

using namespace engine;
using tween_test::TweenTest;

namespace {

class TweenAnimationTest : public TweenTest {
 protected:
  // The move covers 5 units in 30 frames, which is 10 units a second or 1/6 per frame. The numbers
  // expected in the tests below rest on this. Autoplay is left unset, so a test must start the
  // motion itself.
  TweenAnimation& Notice() {
    auto* a = object->AddComponent<TweenAnimation>();
    a->kind = TweenAnimation::Kind::LocalMove;
    a->from = Vec3{0, -5, 0};
    a->to = {0, 0, 0};
    a->duration = 0.5f;
    a->ease = Ease::Linear;
    return *a;
  }
};

TEST_F(TweenAnimationTest, RestartShowsAndPlayBackwardsHides) {
  TweenAnimation& a = Notice();
  Frames(10);
  EXPECT_EQ(t().localPosition.y, 0);  // no autoplay: nothing yet
  a.Restart();
  Frames(15);
  EXPECT_NEAR(t().localPosition.y, -2.5f, 1e-4f);
  Frames(15);
  EXPECT_FLOAT_EQ(t().localPosition.y, 0);
  EXPECT_TRUE(a.IsComplete());
  a.PlayBackwards();
  Frames(30);
  EXPECT_FLOAT_EQ(t().localPosition.y, -5);
  a.Restart();  // from the beginning again, however often
  Frames(1);
  EXPECT_NEAR(t().localPosition.y, -5 + 10.0f / 60, 1e-4f);
}

TEST_F(TweenAnimationTest, BackwardsMidwayReturnsFromWhereItIs) {
  TweenAnimation& a = Notice();
  a.Play();
  Frames(12);
  a.PlayBackwards();
  Frames(6);
  // Twelve frames forward reach -3 and six back leave -4. The ten frames that follow are more than
  // the six still needed, so the motion ends at the start and stops.
  EXPECT_NEAR(t().localPosition.y, -5 + 6 * 10.0f / 60, 1e-4f);
  Frames(10);
  EXPECT_FLOAT_EQ(t().localPosition.y, -5);
  EXPECT_FALSE(a.IsPlaying());
}

TEST_F(TweenAnimationTest, RewindGoesBackToTheStartAndWaits) {
  TweenAnimation& a = Notice();
  a.Play();
  Frames(20);
  a.Rewind();
  EXPECT_FLOAT_EQ(t().localPosition.y, -5);
  // Time passes without movement, which shows that Rewind also halts the motion.
  Frames(20);
  EXPECT_FLOAT_EQ(t().localPosition.y, -5);
  a.Play();
  Frames(30);
  EXPECT_FLOAT_EQ(t().localPosition.y, 0);
}

TEST_F(TweenAnimationTest, AutoplayWithEndlessYoyoAndDelay) {
  auto* a = object->AddComponent<TweenAnimation>();
  a->kind = TweenAnimation::Kind::Scale;
  a->to = {1.2f, 1.2f, 1};
  a->duration = 0.5f;
  a->delay = 0.5f;
  a->loops = -1;
  a->loopType = LoopType::Yoyo;
  a->autoplay = true;
  a->ease = Ease::Linear;
  // After the delay come four whole loops and half of the fifth. Odd loops grow, so the scale is
  // midway between 1 and 1.2.
  engine.RunFor(0.5 + 0.5 * 4 + 0.25);
  EXPECT_NEAR(t().localScale.x, 1.1f, 1e-3f);
  EXPECT_TRUE(a->IsPlaying());
}

TEST_F(TweenAnimationTest, ColourTargetsAreASpriteOrASetter) {
  // With no setter given, the fade acts on the sprite of its own object; the tint has no sprite
  // and works through the callbacks.
  auto* sprite = object->AddComponent<SpriteRenderer>();
  auto* fade = object->AddComponent<TweenAnimation>();
  fade->kind = TweenAnimation::Kind::Fade;
  fade->toColor.a = 0;
  fade->duration = 0.25f;
  Color widget = Color::White();
  GameObject* label = engine.scenes().active().CreateGameObject("Label");
  auto* tint = label->AddComponent<TweenAnimation>();
  tint->kind = TweenAnimation::Kind::Color;
  tint->fromColor = Color::Black();
  tint->toColor = {0, 1, 0, 1};
  tint->duration = 0.25f;
  tint->colorGetter = [&] { return widget; };
  tint->colorSetter = [&](Color c) { widget = c; };
  fade->Play();
  tint->Play();
  Frames(15);
  EXPECT_FLOAT_EQ(sprite->color.a, 0);
  EXPECT_EQ(widget, (Color{0, 1, 0, 1}));
  tint->PlayBackwards();
  Frames(15);
  // Running backwards ends at fromColor, not at the white the variable held before Play.
  EXPECT_EQ(widget, Color::Black());
}

TEST_F(TweenAnimationTest, DestroyedWithItsObject) {
  TweenAnimation& a = Notice();
  a.Play();
  Frames(5);
  GameObject::Destroy(object);
  Frames(40);
  EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
}

}  // namespace
