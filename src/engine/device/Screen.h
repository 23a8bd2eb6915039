#pragma once

#include "engine/core/Math.h"

namespace engine {

// The size of the surface the game draws on, in pixels, and its safe area.
class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  static Rect safeArea();
  static void Set(int width, int height, float dpi, Rect safeArea);
};

}  // namespace engine
