/*
 * Reads the first touch only; its phase is converted by number, so TouchInfo must keep the same
 * values as the engine's phases.
 */
#include "play/AppUtil.h"

#include "engine/device/Input.h"

engine::Vec3 AppUtil::TouchPosition{0, 0, 0};

TouchInfo AppUtil::GetTouch() {
  if (engine::Input::touchCount() < 1) return TouchInfo::None;
  return static_cast<TouchInfo>(static_cast<int>(engine::Input::GetTouch(0).phase));
}

engine::Vec3 AppUtil::GetTouchPosition() {
  // Without a touch, TouchPosition keeps its last reading.
  if (engine::Input::touchCount() < 1) return {0, 0, 0};
  const engine::Vec2 p = engine::Input::GetTouch(0).position;
  TouchPosition.x = p.x;
  TouchPosition.y = p.y;
  return TouchPosition;
}
