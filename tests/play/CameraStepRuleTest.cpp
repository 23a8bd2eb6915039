/*
 * Runs CameraStepRule::FindTrigger over small towers and expects the index of the first animal
 * that reaches high enough, or -1 when none does.
 */
#include <gtest/gtest.h>

#include <vector>

#include "play/CameraStepRule.h"

namespace {

using View = CameraStepRule::AnimalView;

TEST(CameraStepRuleTest, FirstMovingAnimalAboveTheMarginTriggers) {
  struct Case {
    const char* name;
    std::vector<View> tower;
    float cameraY;
    int expected;
  };
  // With camera, height and scale at 0, 1 and 1, the limit lies between 3.0 and 3.001; doubling
  // the scale lets 2.5 trigger.
  const Case cases[] = {
      {"empty tower", {}, 0, -1},
      {"exactly at the margin stays", {{1, 1.0f, 1, 3.0f}}, 0, -1},
      {"just above the margin steps", {{1, 1.0f, 1, 3.001f}}, 0, 0},
      {"margin follows the camera", {{1, 1.0f, 1, 5.0f}}, 2.1f, -1},
      {"scale multiplies the bounds height", {{1, 1.0f, 2, 2.5f}}, 0, 0},
      {"frozen body is skipped", {{0, 1.0f, 1, 9.0f}, {1, 1.0f, 1, 1.0f}}, 0, -1},
      {"first in drop order wins", {{1, 1, 1, 0}, {1, 1, 1, 3.5f}, {1, 1, 1, 4.0f}}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CameraStepRule::FindTrigger(c.tower, c.cameraY), c.expected);
  }
}

}  // namespace
