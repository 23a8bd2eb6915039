#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextBase.h"

// For placement tests on the device profiles: every visible UI element of the open screens that
// shows on the screen but reaches out of its safe area (under a sensor housing or a home
// indicator), as "name [x, y, w, h]" in pixels; a part past the screen's edge does not count. Elements wholly off the screen (waiting to slide
// in) and full-screen backdrops are not placed against an edge and are left out.
class SafeAreaCheck {
 public:
  static std::vector<std::string> ElementsOutside() {
    std::vector<std::string> out;
    for (engine::Canvas* canvas : engine::Canvas::AllInDrawOrder()) Visit(canvas->gameObject(), out);
    return out;
  }

 private:
  static constexpr float kTolerance = 1;  // pixels

  static bool Visible(const engine::GameObject& object) {
    for (const engine::Graphic* graphic : object.GetComponents<engine::Graphic>()) {
      if (!graphic->enabled) continue;
      if (const auto* text = dynamic_cast<const engine::TextBase*>(graphic)) {
        if (!text->text.empty() && text->color.a > 0) return true;
      } else if (const auto* image = dynamic_cast<const engine::Image*>(graphic)) {
        if (image->color.a > 0 || !image->activeSprite().empty()) return true;
      } else {
        return true;
      }
    }
    return false;
  }

  static void Visit(const engine::GameObject& object, std::vector<std::string>& out) {
    if (!object.activeInHierarchy()) return;
    engine::UiFrame frame;
    if (Visible(object) && engine::RectTransform::FrameOf(object, frame)) Check(object, frame.ScreenBounds(), out);
    for (const engine::Transform* child : object.transform().children()) Visit(child->gameObject(), out);
  }

  static void Check(const engine::GameObject& object, const engine::Rect& r, std::vector<std::string>& out) {
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    if (r.width <= 0 || r.height <= 0) return;
    const bool onScreen = r.x < w && r.x + r.width > 0 && r.y < h && r.y + r.height > 0;
    const bool fullScreen = r.x <= 0 && r.y <= 0 && r.x + r.width >= w && r.y + r.height >= h;
    if (!onScreen || fullScreen) return;
    // What shows of it: an element may hang past the screen's edge (a button peeking in).
    const float left = std::max(r.x, 0.0f), bottom = std::max(r.y, 0.0f);
    const float right = std::min(r.x + r.width, w), top = std::min(r.y + r.height, h);
    const engine::Rect safe = engine::Screen::safeArea();
    const bool inside = left >= safe.x - kTolerance && bottom >= safe.y - kTolerance &&
                        right <= safe.x + safe.width + kTolerance && top <= safe.y + safe.height + kTolerance;
    if (!inside) {
      out.push_back(object.name + " [" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
                    std::to_string(r.width) + ", " + std::to_string(r.height) + "]");
    }
  }
};
