#include "engine/ui/UiDrawBuilder.h"

#include <cmath>
#include <cstddef>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiWalker.h"

namespace engine {

namespace {

bool CoversFrame(const DrawCommand& c, const DrawList& list) {
  constexpr float kSlack = 0.5f;  // pixels
  return c.kind == DrawCommand::Kind::Rect && c.color.a >= 1 && c.cornerRadius <= 0 && c.clip.width <= 0 &&
         std::abs(std::remainder(c.rotation, 360.0f)) < 0.01f && c.centre.x - c.size.x / 2 <= kSlack &&
         c.centre.y - c.size.y / 2 <= kSlack && c.centre.x + c.size.x / 2 >= static_cast<float>(list.width) - kSlack &&
         c.centre.y + c.size.y / 2 >= static_cast<float>(list.height) - kSlack;
}

// A full-screen opaque page (a full-screen ad) hides everything drawn before it. It becomes the
// frame's background and what it hides is left out, so the page costs only its contents and the
// game moving underneath costs nothing.
void DropCovered(DrawList& list) {
  if (list.width <= 0 || list.height <= 0) return;
  for (size_t i = list.commands.size(); i-- > 0;) {
    if (!CoversFrame(list.commands[i], list)) continue;
    list.clearColor = list.commands[i].color;
    list.commands.erase(list.commands.begin(), list.commands.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return;
  }
}

}  // namespace

void UiDrawBuilder::Append(DrawList& list) {
  for (Canvas* canvas : Canvas::AllInDrawOrder()) AppendCanvas(*canvas, list);
  DropCovered(list);
}

void UiDrawBuilder::AppendCanvas(const Canvas& canvas, DrawList& list) {
  UiWalker::Walk(canvas, [&](const UiWalker::Visit& visit) {
    const UiDrawContext& context = visit.context;
    if (context.alpha <= 0) return;
    const Affine2D& m = context.frame.toScreen;
    if (m.scaleX() < 1e-4f || m.scaleY() < 1e-4f) return;
    for (Graphic* graphic : visit.object.GetComponents<Graphic>()) {
      if (graphic->enabled) graphic->AppendDraw(context, list.commands);
    }
  });
}

}  // namespace engine
