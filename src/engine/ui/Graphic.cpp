/*
 * Turns a rect in an element's local space into a screen-space draw command that carries the
 * context's clip.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

DrawCommand Graphic::Quad(const UiDrawContext& context, Rect localRect, DrawCommand::Kind kind) {
  const Affine2D& m = context.frame.toScreen;
  DrawCommand command;
  command.kind = kind;
  command.centre = m.Apply({localRect.x + localRect.width / 2, localRect.y + localRect.height / 2});
  command.size = {localRect.width * m.scaleX(), localRect.height * m.scaleY()};
  command.rotation = m.rotationDegrees();
  // A negative determinant means the transform mirrors, which a rotation alone cannot express, so
  // it is passed on as a flip.
  command.flipX = m.Determinant() < 0;
  command.clip = context.clip;
  return command;
}

}  // namespace engine
