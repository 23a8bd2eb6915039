#pragma once

#include "engine/core/Math.h"
#include "play/TouchInfo.h"

// Reads the first touch of the frame. The mouse reaches the game as that touch, so one path
// serves fingers and the desktop pointer alike; further fingers are ignored.
class AppUtil {
 public:
  AppUtil() = delete;

  // The last touch position read, in screen pixels (z = 0).
  static engine::Vec3 TouchPosition;

  static TouchInfo GetTouch();
  // The first touch's screen position, or (0, 0, 0) without a touch.
  static engine::Vec3 GetTouchPosition();
};
