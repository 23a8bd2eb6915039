#pragma once

#include "engine/core/Math.h"

namespace engine {

// What the current Runtime holds for Screen; a phone-sized portrait screen until the app sets one.
struct ScreenState {
  int width = 1080;
  int height = 2340;
  float dpi = 420;
  Rect safeArea{0, 0, 1080, 2340};
};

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
