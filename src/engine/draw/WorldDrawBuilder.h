#pragma once

#include "engine/draw/DrawList.h"

namespace engine {

class Camera;

// Turns the world into draw commands: every active sprite and particle of the persistent and the
// active scene, seen through a camera, in drawing order (sorting layer, then sorting order, then
// the order the objects were created). The UI is appended after it by the canvas.
class WorldDrawBuilder {
 public:
  // Resets `list` to the screen's size and the camera's background colour and appends the world.
  // With no camera (Camera::main() is null) only the size is set: nothing is visible.
  static void Build(DrawList& list);
  static void Build(DrawList& list, const Camera* camera);
};

}  // namespace engine
