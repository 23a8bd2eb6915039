#pragma once

#include <vector>

// When the camera steps up after a settle: the first moving animal (in drop order) whose
// reach passes a fixed margin above the camera's centre triggers one step.
class CameraStepRule {
 public:
  struct AnimalView {
    float gravityScale = 1;  // 0 marks a frozen body, which is skipped
    float boundsHeight = 0;  // height of the renderer's world bounds
    float localScaleY = 1;
    float worldY = 0;
  };

  static constexpr float kTriggerMargin = 4.0f;
  static constexpr float kStep = 2.1f;
  static constexpr float kStepSeconds = 0.4f;
  static constexpr float kReturnSeconds = 2.0f;

  // The reach the rule compares; it adds the full bounds height to the object's centre.
  static float Top(const AnimalView& animal);
  // Index of the animal that triggers a step, or -1 when the camera stays.
  static int FindTrigger(const std::vector<AnimalView>& tower, float cameraY);
};
