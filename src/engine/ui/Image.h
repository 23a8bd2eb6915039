#pragma once

#include <memory>
#include <string>

#include "engine/core/RasterImage.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A picture (an SVG asset tinted by `color`), or, with no sprite, a filled rect with optional
// rounded corners, border, drop shadow and vertical gradient: panels and buttons need no art.
class Image : public Graphic {
 public:
  std::string sprite;          // asset path under assets/; empty = plain fill
  // Shown instead of `sprite` while non-empty; buttons put their state sprites here.
  std::string overrideSprite;
  float cornerRadius = 0;      // canvas units
  Color borderColor = Color::Clear();
  float borderWidth = 0;       // canvas units
  Color shadowColor = Color::Clear();
  Vec2 shadowOffset{0, -8};
  bool gradient = false;       // fill from `color` (bottom) to `gradientTopColor` (top)
  Color gradientTopColor = Color::White();
  // Multiplies `color`; buttons use it for pressed / disabled feedback so tweens of `color`
  // and state feedback do not fight.
  Color stateTint = Color::White();

  // Decoded pixels drawn instead of any sprite while set (pictures that come from a server).
  std::shared_ptr<const RasterImage> raster;

  const std::string& activeSprite() const { return overrideSprite.empty() ? sprite : overrideSprite; }

  void AppendDraw(const UiDrawContext& context, std::vector<DrawCommand>& out) const override;
};

}  // namespace engine
