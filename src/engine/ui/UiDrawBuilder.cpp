#include "engine/ui/UiDrawBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiWalker.h"

namespace engine {

void UiDrawBuilder::Append(DrawList& list) {
  for (Canvas* canvas : Canvas::AllInDrawOrder()) AppendCanvas(*canvas, list);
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
