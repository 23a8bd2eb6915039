/*
 * Draws from the first source that applies: decoded pixels, then a named asset, then a box made of
 * shadow, border and body. Commands are appended back to front, so the order of the pushes is the
 * stacking order.
 */
#include "engine/ui/Image.h"

#include <algorithm>

namespace engine {
namespace {
Color Tinted(Color c, Color tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }
}  // namespace

void Image::AppendDraw(const UiDrawContext& context, std::vector<DrawCommand>& out) const {
  const Color fill = Faded(Tinted(color, stateTint), context.alpha);
  const Rect r = context.frame.localRect;
  const float scale = context.frame.toScreen.scaleY();
  if (raster) {
    if (fill.a <= 0) return;
    DrawCommand pixels = Quad(context, r, DrawCommand::Kind::Raster);
    pixels.raster = raster;
    pixels.color = fill;
    out.push_back(std::move(pixels));
    return;
  }
  const std::string& asset = activeSprite();
  if (!asset.empty()) {
    if (fill.a <= 0) return;
    DrawCommand picture = Quad(context, r, DrawCommand::Kind::Picture);
    picture.asset = asset;
    picture.color = fill;
    out.push_back(std::move(picture));
    return;
  }
  // Half the shorter side is the limit: a 100 by 40 rect with cornerRadius 30 gets 20.
  const float radius = std::min(cornerRadius, std::min(r.width, r.height) / 2);
  if (shadowColor.a > 0 && fill.a > 0) {
    DrawCommand shadow = Quad(context, r, DrawCommand::Kind::Rect);
    shadow.centre = shadow.centre + context.frame.toScreen.ApplyVector(shadowOffset);
    shadow.color = Faded(shadowColor, context.alpha * fill.a);
    shadow.cornerRadius = radius * scale;
    out.push_back(std::move(shadow));
  }
  Rect inner = r;
  if (borderWidth > 0 && borderColor.a > 0) {
    // The border is a full rect under the smaller body, not an outline, so a translucent body lets
    // its colour show through.
    DrawCommand border = Quad(context, r, DrawCommand::Kind::Rect);
    border.color = Faded(Tinted(borderColor, stateTint), context.alpha);
    border.cornerRadius = radius * scale;
    out.push_back(std::move(border));
    inner = {r.x + borderWidth, r.y + borderWidth, std::max(0.0f, r.width - 2 * borderWidth),
             std::max(0.0f, r.height - 2 * borderWidth)};
  }
  // With a gradient, a transparent bottom colour may still fade into a visible top one.
  if (fill.a <= 0 && !gradient) return;
  DrawCommand body = Quad(context, inner, gradient ? DrawCommand::Kind::Gradient : DrawCommand::Kind::Rect);
  body.color = fill;
  body.color2 = Faded(Tinted(gradientTopColor, stateTint), context.alpha);
  // Taking the border off the radius keeps both curves concentric: radius 12 with border 3 gives
  // 9, or 18 pixels at scale 2.
  body.cornerRadius = std::max(0.0f, radius - (inner.width < r.width ? borderWidth : 0)) * scale;
  out.push_back(std::move(body));
}

}  // namespace engine
