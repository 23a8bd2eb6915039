#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/draw/DrawList.h"
#include "engine/core/Math.h"
#include "engine/ui/UiDrawContext.h"

namespace engine {

class RectTransform;

// Base of everything the UI draws. A graphic with raycastTarget set makes its rect accept pointer
// hits (buttons, fields and sliders rely on one on their object).
class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  virtual void AppendDraw(const UiDrawContext& context, std::vector<DrawCommand>& out) const = 0;

  RectTransform* rectTransform() const;

 protected:
  // A command covering `localRect` of the element, placed on screen.
  static DrawCommand Quad(const UiDrawContext& context, Rect localRect, DrawCommand::Kind kind);
  static Color Faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }
};

}  // namespace engine
