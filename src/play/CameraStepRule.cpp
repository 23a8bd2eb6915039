/*
 * Compares each unfrozen animal's reach with the camera height plus a margin.
 */
#include "play/CameraStepRule.h"

#include <cstddef>

float CameraStepRule::Top(const AnimalView& animal) {
  return animal.boundsHeight * animal.localScaleY + animal.worldY;
}

int CameraStepRule::FindTrigger(const std::vector<AnimalView>& tower, float cameraY) {
  for (std::size_t i = 0; i < tower.size(); ++i) {
    if (tower[i].gravityScale == 0) continue;
    // With the camera at 0, a reach of 4.0 stays and 4.1 triggers.
    if (Top(tower[i]) > cameraY + kTriggerMargin) return static_cast<int>(i);
  }
  return -1;
}
