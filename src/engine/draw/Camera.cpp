/*
 * Maps between screen pixels and world units for an orthographic camera. The conversions share one
 * scheme: orthographicSize is half the view height, aspect() gives the half width from it, and
 * positions pass through a -1 to 1 range around the camera's centre. The camera's rotation and
 * scale play no part.
 */
#include "engine/draw/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/device/Screen.h"

namespace engine {

Camera* Camera::main() {
  // Looked up on each call, and null when no object has the tag.
  GameObject* object = GameObject::FindWithTag("MainCamera");
  return object ? object->GetComponent<Camera>() : nullptr;
}

float Camera::aspect() const {
  return Screen::height() > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()) : 1.0f;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Vec3 centre = transform().position();
  const float halfH = orthographicSize, halfW = orthographicSize * aspect();
  // On a 1080 pixel wide screen, x = 810 gives 810 / 1080 * 2 - 1 = 0.5, halfway from the centre
  // to the right edge.
  const float nx = screen.x / static_cast<float>(Screen::width()) * 2 - 1;
  const float ny = screen.y / static_cast<float>(Screen::height()) * 2 - 1;
  return {centre.x + nx * halfW, centre.y + ny * halfH, centre.z + screen.z};
}

// The inverse of ScreenToWorldPoint; z comes back as the distance from the camera's own z.
Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec3 centre = transform().position();
  const float halfH = orthographicSize, halfW = orthographicSize * aspect();
  const float nx = (world.x - centre.x) / halfW, ny = (world.y - centre.y) / halfH;
  return {(nx + 1) * 0.5f * static_cast<float>(Screen::width()), (ny + 1) * 0.5f * static_cast<float>(Screen::height()),
          world.z - centre.z};
}

Rect Camera::ViewRect() const {
  const Vec3 centre = transform().position();
  const float halfH = orthographicSize, halfW = orthographicSize * aspect();
  return {centre.x - halfW, centre.y - halfH, halfW * 2, halfH * 2};
}

}  // namespace engine
