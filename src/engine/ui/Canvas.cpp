/*
 * Computes the scale between screen pixels and canvas units, and collects the canvases to draw.
 * Both sizes are read from Screen on each call, so nothing needs refreshing after a resize.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/device/Screen.h"

namespace engine {

float Canvas::ScaleFactorFor(float screenWidth, float screenHeight, ScaleMode mode) {
  const float byWidth = screenWidth / kReferenceResolution.x;
  const float byHeight = screenHeight / kReferenceResolution.y;
  switch (mode) {
    case ScaleMode::MatchWidth: return byWidth;
    case ScaleMode::MatchHeight: return byHeight;
    case ScaleMode::Expand: break;
  }
  // At 1500 x 2001 the ratios are 2 and 1.5; taking 1.5 keeps the full reference height on screen.
  return std::min(byWidth, byHeight);
}

float Canvas::scaleFactor() const {
  const float s = ScaleFactorFor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()), scaleMode);
  // A screen with no width or height would give scale 0, and size() divides by this value.
  return s > 0 ? s : 1.0f;
}

Vec2 Canvas::size() const {
  const float s = scaleFactor();
  return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

std::vector<Canvas*> Canvas::AllInDrawOrder() {
  std::vector<Canvas*> canvases;
  if (!Engine::HasCurrent()) return canvases;
  auto& scenes = Engine::Current().scenes();
  for (Scene* scene : {&scenes.active(), &scenes.persistent()}) {
    for (GameObject* object : scene->Objects()) {
      if (object->transform().parent() || !object->activeInHierarchy()) continue;
      if (auto* canvas = object->GetComponent<Canvas>(); canvas && canvas->enabled) canvases.push_back(canvas);
    }
  }
  // The stable sort keeps canvases of equal sortingOrder in the order collected above.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* l, const Canvas* r) { return l->sortingOrder < r->sortingOrder; });
  return canvases;
}

}  // namespace engine
