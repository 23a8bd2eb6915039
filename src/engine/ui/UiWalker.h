#pragma once

#include <functional>

#include "engine/ui/UiDrawContext.h"

namespace engine {

class Canvas;
class GameObject;

// Walks a canvas tree in drawing order (parent before children, siblings in order), skipping
// inactive subtrees, and hands every object its frame, inherited alpha, clip rect and whether
// it may take pointer hits (canvas groups can switch that off for a subtree).
class UiWalker {
 public:
  struct Visit {
    GameObject& object;
    const UiDrawContext& context;
    bool raycastable;
  };
  using Visitor = std::function<void(const Visit&)>;

  static void Walk(const Canvas& canvas, const Visitor& visitor);

  static Rect Intersect(Rect a, Rect b);
};

}  // namespace engine
