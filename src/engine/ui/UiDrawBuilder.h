#pragma once

#include "engine/draw/DrawList.h"

namespace engine {

class Canvas;

// Appends the UI after the world: every active canvas in sorting order, each tree in hierarchy
// order (parent under children, later siblings on top). Inactive objects, disabled graphics,
// fully transparent and zero-scale elements add nothing, and neither does anything under an
// opaque rectangle that covers the whole frame.
class UiDrawBuilder {
 public:
  static void Append(DrawList& list);
  static void AppendCanvas(const Canvas& canvas, DrawList& list);
};

}  // namespace engine
