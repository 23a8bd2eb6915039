/*
 * Derives the camera's size and height from the current window, first turning pixels into canvas
 * units so that the world lines up with the UI. No state is kept between calls, so a resize needs
 * no event.
 */
#include "title/TitleCameraFit.h"

#include <algorithm>

#include "engine/draw/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SafeArea.h"

void TitleCameraFit::Fit() {
  auto* camera = GetComponent<engine::Camera>();
  const float width = static_cast<float>(engine::Screen::width());
  const float height = static_cast<float>(engine::Screen::height());
  const float span = worldTop - worldBottom;
  if (!camera || width <= 0 || height <= 0 || span <= 0) return;
  const float scale = engine::Canvas::ScaleFactorFor(width, height, engine::Canvas::ScaleMode::Expand);
  const float canvasHeight = height / scale;
  const engine::SafeArea::Insets safe = engine::SafeArea::InCanvas({width / scale, canvasHeight});
  const float band = std::max(1.0f, canvasHeight - safe.top - safe.bottom - canvasTopInset - canvasBottom);
  // With the default span of 6, a band of 600 gives 100 units. A band of 900 would give 150, is
  // capped at 120, and leaves 180 spare, half of it below the backdrop.
  const float units = std::min(maxUnitsPerWorldUnit, band / span);
  const float bottomLine = safe.bottom + canvasBottom + (band - span * units) / 2;
  camera->orthographicSize = canvasHeight / (2 * units);
  // The camera's centre is half the canvas above its bottom edge; worldBottom sits on bottomLine.
  transform().localPosition.y = worldBottom + (canvasHeight / 2 - bottomLine) / units;
}
