/*
 * Checks the easing curves as plain functions of progress, without an engine or a scene. Fixed
 * values pin the start, middle and end of each listed curve, and two further tests cover clamping
 * and overshoot.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using engine::Ease;

TEST(EaseTest, CurvesAtStartMiddleAndEnd) {
  struct Case {
    Ease ease;
    const char* name;
    // The In and Out values of a family add up to 1, as in 0.125 + 0.875 for cubic, and the InOut
    // curves cross 0.5.
    float middle;
  };
  const Case cases[] = {
      {Ease::Linear, "Linear", 0.5f},          {Ease::InQuad, "InQuad", 0.25f},
      {Ease::OutQuad, "OutQuad", 0.75f},       {Ease::InOutQuad, "InOutQuad", 0.5f},
      {Ease::InCubic, "InCubic", 0.125f},      {Ease::OutCubic, "OutCubic", 0.875f},
      {Ease::InOutCubic, "InOutCubic", 0.5f},  {Ease::InQuart, "InQuart", 0.0625f},
      {Ease::OutQuart, "OutQuart", 0.9375f},   {Ease::InOutQuart, "InOutQuart", 0.5f},
      {Ease::InSine, "InSine", 0.29289322f},   {Ease::OutSine, "OutSine", 0.70710678f},
      {Ease::InOutSine, "InOutSine", 0.5f},    {Ease::InExpo, "InExpo", 0.03125f},
      {Ease::OutExpo, "OutExpo", 0.96875f},    {Ease::InOutExpo, "InOutExpo", 0.5f},
      {Ease::InBack, "InBack", -0.0876975f},   {Ease::OutBack, "OutBack", 1.0876975f},
      {Ease::InOutBack, "InOutBack", 0.5f},    {Ease::InBounce, "InBounce", 0.234375f},
      {Ease::OutBounce, "OutBounce", 0.765625f}, {Ease::InOutBounce, "InOutBounce", 0.5f},
      {Ease::InElastic, "InElastic", -0.015625f}, {Ease::OutElastic, "OutElastic", 1.015625f},
      {Ease::InOutElastic, "InOutElastic", 0.5f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(engine::Evaluate(c.ease, 0.0f), 0.0f, 1e-6f) << c.name;
    EXPECT_NEAR(engine::Evaluate(c.ease, 0.5f), c.middle, 1e-5f) << c.name;
    EXPECT_NEAR(engine::Evaluate(c.ease, 1.0f), 1.0f, 1e-6f) << c.name;
  }
}

TEST(EaseTest, ProgressOutsideTheRangeIsClamped) {
  EXPECT_EQ(engine::Evaluate(Ease::OutBack, -0.5f), 0.0f);
  // Progress is clamped before the curve is applied; squaring 2.0 would give 4.
  EXPECT_EQ(engine::Evaluate(Ease::InQuad, 2.0f), 1.0f);
}

TEST(EaseTest, BounceAndElasticOvershootOnlyWhereTheyShould) {
  // Each starts at the far end, so the samples can only pull it towards the true extreme.
  float lowest = 1, highest = 0;
  for (int i = 0; i <= 100; ++i) {
    const float t = static_cast<float>(i) / 100;
    const float bounce = engine::Evaluate(Ease::OutBounce, t);
    EXPECT_GE(bounce, 0.0f);
    EXPECT_LE(bounce, 1.0f + 1e-6f);
    lowest = std::min(lowest, engine::Evaluate(Ease::InBack, t));
    highest = std::max(highest, engine::Evaluate(Ease::OutElastic, t));
  }
  // Halfway the two curves read just -0.088 and 1.016, so both limits are met only by samples away
  // from the middle.
  EXPECT_LT(lowest, -0.09f);
  EXPECT_GT(highest, 1.3f);
}
