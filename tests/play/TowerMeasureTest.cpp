#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/TowerMeasure.h"

namespace {

struct Span {
  float bottom, top;
};

// A probe that meets whatever crosses the line within the given vertical spans.
TowerMeasure::Probe SpansProbe(std::vector<Span> spans, int* calls = nullptr) {
  return [spans, calls](float y) {
    if (calls) ++*calls;
    for (const Span& s : spans) {
      if (y >= s.bottom && y <= s.top) return true;
    }
    return false;
  };
}

TEST(TowerMeasureTest, PublishProbeClearsTheTowerWithTwoFreeLines) {
  // An empty platform (centre 0, top 0.25) is never met 1.0 above its centre.
  EXPECT_FLOAT_EQ(TowerMeasure::PublishProbeY(0, SpansProbe({{-0.25f, 0.25f}})), 1.06f);
  EXPECT_FLOAT_EQ(TowerMeasure::PublishProbeY(-2.5f, SpansProbe({{-2.75f, -2.25f}})), -1.44f);
  // A tower reaching 3.0: the climb passes it in steps of 0.1, then needs a second free line.
  const float y = TowerMeasure::PublishProbeY(0, SpansProbe({{-0.25f, 3.0f}}));
  EXPECT_GT(y, 3.06f);
  EXPECT_LE(y, 3.1601f);
}

TEST(TowerMeasureTest, MeasuredTopLiesThreeToThirteenHundredthsAboveTheTrueTop) {
  const float centre = -2.0f, half = 0.3f;
  for (float d = 0.0f; d < 6.0f; d += 0.037f) {
    SCOPED_TRACE(d);
    const float trueTop = centre + half + d;
    const float top = TowerMeasure::MeasuredTopY(centre, SpansProbe({{centre - half, trueTop}}));
    EXPECT_GT(top - trueTop, 0.0299f);
    EXPECT_LE(top - trueTop, 0.1301f);
    const float metres = TowerMeasure::HeightMetres(top, centre, half);
    EXPECT_GE(metres, (d + 0.0299f) * 0.9f);
    EXPECT_LE(metres, (d + 0.1301f) * 0.9f);
  }
}

TEST(TowerMeasureTest, OneFreeLineInsideTheTowerDoesNotEndTheClimb) {
  // A thin gap between two animals: the probe at about 1.0 is free, 0.03 higher it meets again.
  const float top = TowerMeasure::MeasuredTopY(0, SpansProbe({{-0.25f, 0.95f}, {1.02f, 2.0f}}));
  EXPECT_GT(top, 2.0f);
  EXPECT_LE(top, 2.1301f);
  // Two free lines in a row end it, even with more tower above.
  const float stopped = TowerMeasure::MeasuredTopY(0, SpansProbe({{-0.25f, 0.95f}, {1.2f, 2.0f}}));
  EXPECT_LT(stopped, 1.1f);
}

TEST(TowerMeasureTest, SpawnHeightAddsHalfTheLongerSideScaled) {
  struct Case {
    float probe, w, h, expected;
  };
  const Case cases[] = {
      {2.0f, 2.0f, 1.0f, 2.9f}, {2.0f, 1.0f, 3.0f, 3.35f}, {1.06f, 1.5f, 1.5f, 1.735f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(TowerMeasure::SpawnHeight(c.probe, {c.w, c.h}), c.expected);
  }
}

TEST(TowerMeasureTest, RoundsToHundredthsWithHalvesAwayFromZero) {
  struct Case {
    float metres;
    double expected;
  };
  const Case cases[] = {{2.345f, 2.35},  {2.344f, 2.34}, {0.0f, 0.0},     {1.0f, 1.0},
                        {3.4499f, 3.45}, {12.3456f, 12.35}, {-1.235f, -1.24}, {-0.004f, 0.0},
                        {0.125f, 0.13},
                        // The float 0.005f lies just below 0.005, and the widened value decides.
                        {0.005f, 0.0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(TowerMeasure::RoundHeight(c.metres), c.expected) << c.metres;
  }
}

TEST(TowerMeasureTest, LabelTexts) {
  struct HeightCase {
    float metres;
    const char* text;
  };
  const HeightCase heights[] = {{3.45f, "3.45m"}, {3.5f, "3.5m"}, {12.0f, "12m"},
                                {0.0f, "0m"},     {0.1f + 0.2f, "0.3m"}, {123.45f, "123.45m"},
                                {static_cast<float>(TowerMeasure::RoundHeight(2.345f)), "2.35m"}};
  for (const HeightCase& c : heights) EXPECT_EQ(TowerMeasure::HeightLabelText(c.metres), c.text);
  EXPECT_EQ(TowerMeasure::CountLabelText(12, true), "12匹");
  EXPECT_EQ(TowerMeasure::CountLabelText(12, false), "12");
  EXPECT_EQ(TowerMeasure::CountLabelText(0, false), "0");
}

}  // namespace
