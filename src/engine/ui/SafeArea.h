#pragma once

#include <string>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class RectTransform;

// The part of the screen that sensor housings, rounded corners and home indicators leave free
// (the device's safe area). UI that rests against an edge of the screen goes under a safe-area
// node, which covers that part of a parent spanning the screen: the UI keeps its margins from the
// safe edges on a phone with a notch and sits exactly where it always did on a screen without
// one. Backdrops and touch bands that must reach the true edges stay outside.
class SafeArea {
 public:
  // Room between the safe area and each edge of the screen, as fractions of the screen size.
  struct Insets {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const Insets&) const = default;
  };

  // The current screen's insets; a safe area that is empty or lies outside the screen counts as
  // the whole screen.
  static Insets ScreenFractions();
  // The same insets in canvas units of a canvas of `canvasSize` covering the screen.
  static Insets InCanvas(Vec2 canvasSize);

  // A node stretched over the safe area of `parent` (a full-screen canvas or panel).
  static RectTransform* CreateNode(GameObject* parent, const std::string& name = "SafeArea");
};

}  // namespace engine
