#pragma once

// engine/ui: canvases, rect transforms and the widget kit (images, texts, buttons, sliders, input
// fields, scroll views, layout, scene fades), the event system that turns touches into clicks,
// and the UI's part of the DrawList. It may use engine/core, device, draw, services and time;
// nothing outside the engine.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// The root of a UI tree. Layout is authored on a 750 x 1334 reference canvas; the canvas covers the
// whole screen and maps one canvas unit to scaleFactor() pixels.
//
// Match rule (Expand, the default): the scale is the smaller of width/750 and height/1334, so the
// whole reference area always fits and the spare length goes to the longer side. A tall phone
// (1080 x 2340) gets a 750 x 1625 canvas, a tablet (1536 x 2048) a 1000 x 1334 one; anchors decide
// where elements go in the extra room. MatchWidth / MatchHeight pin one axis instead.
//
// Canvas units have their origin at the bottom-left corner, y up, like screen pixels. The canvas
// object's own Transform is ignored: a canvas is always the full screen.
class Canvas : public Component {
 public:
  static constexpr Vec2 kReferenceResolution{750, 1334};
  enum class ScaleMode { Expand, MatchWidth, MatchHeight };

  ScaleMode scaleMode = ScaleMode::Expand;
  // Canvases draw in ascending order (ties in scene order: active scene, then persistent);
  // the last drawn is the topmost for the pointer.
  int sortingOrder = 0;

  static float ScaleFactorFor(float screenWidth, float screenHeight, ScaleMode mode);

  // Pixels per canvas unit for the current screen size (follows window resizes).
  float scaleFactor() const;
  // The canvas size in canvas units.
  Vec2 size() const;

  // Root canvases of the active and the persistent scene that are active, in drawing order.
  static std::vector<Canvas*> AllInDrawOrder();
};

}  // namespace engine
