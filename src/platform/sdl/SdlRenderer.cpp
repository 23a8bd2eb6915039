/*
 * Turns a DrawList into pixels through SDL, scaled and centred in the output by letterbox_. Draw
 * works out that fit first, because the drawing helpers and the capture of the game area read it,
 * then picks the rectangles to paint again and runs the commands touching them in list order.
 * Where target_ can be written directly, pictures, shapes and see-through fills are blended into
 * its pixels after SDL's queue is flushed; otherwise SDL draws them. List coordinates have y up
 * and output coordinates y down, so positions are flipped on the way. The shape and raster caches
 * are trimmed at the end of Draw.
 */
#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/services/Log.h"
#include "platform/sdl/PicturePainter.h"

namespace platform {
namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

SDL_Color ToSdl(engine::Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

void Tint(SDL_Texture* texture, engine::Color c) {
  SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(texture, Byte(c.a));
}

// Fills the path white into cleared ARGB pixels, as cairo leaves them: premultiplied, so every
// channel holds the coverage.
template <class Path>
void FillWhite(void* pixels, int width, int height, int pitch, Path&& path) {
  // Cairo writes straight into the caller's memory, and the flush makes sure pending drawing has
  // reached it. Cairo's ARGB32 and SDL's ARGB8888 are both native 32-bit words with alpha on top,
  // so nothing is converted.
  cairo_surface_t* target =
      cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height, pitch);
  cairo_t* cr = cairo_create(target);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  path(cr);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
}

// A white shape drawn by cairo into a new texture (anti-aliased edges, straight alpha).
template <class Path>
SDL_Texture* CairoShape(SDL_Renderer* renderer, int width, int height, Path&& path) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_FillRect(surface, nullptr, 0);
  FillWhite(surface->pixels, width, height, surface->pitch, path);
  // White premultiplied equals white straight except for the colour channels of partly covered
  // pixels; set them back to white so tinting gives the exact colour.
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    // A half-covered pixel 0x80808080 becomes 0x80ffffff; an uncovered one stays 0.
    for (int x = 0; x < width; ++x) row[x] = (row[x] & 0xff000000u) | (row[x] ? 0x00ffffffu : 0);
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  }
  return texture;
}

// Runs clockwise from the top right corner, and cairo joins the arcs with straight edges. r may be
// at most half the shorter side; when it is half of both sides the edges vanish and a circle is
// left.
void RoundedPath(cairo_t* cr, double w, double h, double r) {
  constexpr double kPi = 3.14159265358979323846;
  cairo_new_sub_path(cr);
  cairo_arc(cr, w - r, r, r, -kPi / 2, 0);
  cairo_arc(cr, w - r, h - r, r, 0, kPi / 2);
  cairo_arc(cr, r, h - r, r, kPi / 2, kPi);
  cairo_arc(cr, r, r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// A rounded rectangle's outline, or a plain one without a radius.
void RoundedOrPlainPath(cairo_t* cr, int width, int height, int radius) {
  if (radius > 0) {
    RoundedPath(cr, width, height, radius);
  } else {
    cairo_rectangle(cr, 0, 0, width, height);
  }
}

// A white rounded rectangle (a disc when both sides are twice the radius), premultiplied,
// ready to be tinted by PicturePainter.
std::vector<uint32_t> RoundedCoverage(int width, int height, int radius) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
  FillWhite(pixels.data(), width, height, width * 4,
            [&](cairo_t* cr) { RoundedOrPlainPath(cr, width, height, radius); });
  return pixels;
}

}  // namespace

// Takes the smaller of the two ratios so the list fits both ways, then splits the rest evenly. A
// 1024 × 768 list in 1920 × 1080 has ratios 1.875 and 1.40625; the second wins, giving 1440 × 1080
// with offsetX 240 and offsetY 0. With an empty side the scale and offsets keep their defaults.
Letterbox Letterbox::Fit(int outputWidth, int outputHeight, int listWidth, int listHeight) {
  Letterbox box;
  box.listWidth = listWidth;
  box.listHeight = listHeight;
  if (listWidth <= 0 || listHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return box;
  box.scale = std::min(static_cast<float>(outputWidth) / listWidth, static_cast<float>(outputHeight) / listHeight);
  box.offsetX = (outputWidth - listWidth * box.scale) * 0.5f;
  box.offsetY = (outputHeight - listHeight * box.scale) * 0.5f;
  return box;
}

// Undoes the fit: with a 1024 × 768 list in 1920 × 1080, output (240, 0) gives list (0, 768), the
// top left corner. Divides by scale, which must not be zero.
engine::Vec2 Letterbox::ToList(float outputX, float outputY) const {
  return {(outputX - offsetX) / scale, listHeight - (outputY - offsetY) / scale};
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::string assetRoot)
    : renderer_(renderer), svg_(renderer, std::move(assetRoot)), text_(renderer) {}

SdlRenderer::~SdlRenderer() {
  for (auto& [r, texture] : discs_) SDL_DestroyTexture(texture);
  for (auto& [key, entry] : roundedRects_) SDL_DestroyTexture(entry.first);
  for (auto& [key, entry] : rasters_) SDL_DestroyTexture(entry.texture);
}

// The order matters: the fit comes before Bounds and the drawing, which read it; the bounds before
// the choice of passes; and the caches are trimmed last, once the commands have marked what they
// used. With partial_ off the frame is a single pass over the game's area.
void SdlRenderer::Draw(const engine::DrawList& list) {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  letterbox_ = Letterbox::Fit(outW, outH, list.width, list.height);
  const Letterbox& lb = letterbox_;

  svg_.BeginFrame();
  text_.BeginFrame();
  smoothPixels_ = 0;
  const SDL_Rect area{static_cast<int>(std::lround(lb.offsetX)), static_cast<int>(std::lround(lb.offsetY)),
                      static_cast<int>(std::lround(list.width * lb.scale)),
                      static_cast<int>(std::lround(list.height * lb.scale))};
  std::vector<SDL_Rect> bounds(list.commands.size(), SDL_Rect{0, 0, 0, 0});
  // Commands drawn with a stand-in (by Bounds for a label, or when drawn) are drawn again next
  // frame.
  std::vector<bool> standIns(list.commands.size(), false);
  if (partial_) {
    for (size_t i = 0; i < list.commands.size(); ++i) {
      const uint64_t standInsBefore = StandIns();
      bounds[i] = Bounds(list.commands[i]);
      standIns[i] = StandIns() != standInsBefore;
    }
  }
  // On a kept picture only what changed is drawn again, a rectangle at a time; otherwise
  // everything, bars included.
  std::vector<SDL_Rect> passes;
  // ChangedAreas is not asked when nothing was kept. When it returns false, passes may already
  // hold rectangles, which assign replaces with the whole area. When it returns true with none,
  // nothing is painted this frame.
  const bool whole = !partial_ || !ChangedAreas(list, bounds, area, passes);
  if (whole) passes.assign(1, area);
  drawnAreas_ = whole ? std::vector<SDL_Rect>{SDL_Rect{0, 0, outW, outH}} : passes;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  if (whole) {
    // Black bars where the window's aspect differs; the game's area is filled just below, so
    // clearing all of it first would cost a second pass over the whole window.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    const SDL_Rect bars[4] = {{0, 0, area.x, outH},
                              {area.x + area.w, 0, outW - area.x - area.w, outH},
                              {area.x, 0, area.w, area.y},
                              {area.x, area.y + area.h, area.w, outH - area.y - area.h}};
    for (const SDL_Rect& bar : bars) {
      if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    }
  }
  const SDL_Color bg = ToSdl(list.clearColor);
  std::vector<bool> drawn(list.commands.size(), false);
  // The passes do not overlap, so a see-through command crossing two of them blends once on a
  // given pixel. The background goes in first without blending, to wipe the old picture there, and
  // the commands follow in list order so that what lay on top stays on top.
  for (const SDL_Rect& pass : passes) {
    SDL_RenderSetClipRect(renderer_, &pass);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(renderer_, &pass);
    for (size_t i = 0; i < list.commands.size(); ++i) {
      if (partial_ && !SDL_HasIntersection(&bounds[i], &pass)) continue;
      drawn[i] = true;
      const uint64_t standInsBefore = StandIns();
      DrawCommandWithin(list.commands[i], list.height, pass);
      if (StandIns() != standInsBefore) standIns[i] = true;
    }
  }
  // A picture outside the passes still stands in the output, so it is reported to svg_ although no
  // drawing asked for it this frame. Labels need no such step: with partial_ on, Bounds has placed
  // them already.
  for (size_t i = 0; i < list.commands.size(); ++i) {
    if (!drawn[i] && list.commands[i].kind == engine::DrawCommand::Kind::Picture) KeepPicture(list.commands[i]);
  }
  shownBounds_ = std::move(bounds);
  shownStandIns_ = std::move(standIns);
  if (partial_) {
    shown_ = list;
    lastArea_ = area;
    redrawAll_ = false;
  }
  SDL_RenderSetClipRect(renderer_, nullptr);

  // Counted up before the ages are taken: something used in this frame has age 1, and goes after
  // 120 further frames without use. A shape that stands unchanged on a kept picture ages as well
  // and is made again when next drawn.
  ++frame_;
  svg_.EndFrame();
  text_.EndFrame();
  std::erase_if(roundedRects_, [&](auto& item) {
    if (frame_ - item.second.second <= 120) return false;
    SDL_DestroyTexture(item.second.first);
    return true;
  });
  std::erase_if(coverage_, [&](const auto& item) { return frame_ - item.second.lastUsed > 120; });
  std::erase_if(rasters_, [&](auto& item) {
    // An expired image goes at once, as its address, the key here, may be given to a new one.
    if (frame_ - item.second.lastUsed <= 120 && !item.second.image.expired()) return false;
    SDL_DestroyTexture(item.second.texture);
    return true;
  });
  if (discs_.size() > 64) {
    for (auto& [r, texture] : discs_) SDL_DestroyTexture(texture);
    discs_.clear();
  }
}

void SdlRenderer::DrawCommandWithin(const engine::DrawCommand& c, int listHeight, const SDL_Rect& pass) {
  const Letterbox& lb = letterbox_;
  // Everything stays inside the part drawn again (within the game's area); scroll views narrow it.
  SDL_Rect clip = pass;
  // A clip without width or height means none of its own. Its y is the lower edge with y up, so
  // the output's top comes from the upper edge: at scale 1 without an offset, in a list 768 high,
  // y 100 and height 200 give a top of 468.
  if (c.clip.width > 0 && c.clip.height > 0) {
    const float x0 = lb.offsetX + c.clip.x * lb.scale;
    const float y0 = lb.offsetY + (listHeight - c.clip.y - c.clip.height) * lb.scale;
    const SDL_Rect own{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                       static_cast<int>(std::ceil(c.clip.width * lb.scale)),
                       static_cast<int>(std::ceil(c.clip.height * lb.scale))};
    if (!SDL_IntersectRect(&pass, &own, &clip)) return;
  }
  SDL_RenderSetClipRect(renderer_, &clip);
  switch (c.kind) {
    case engine::DrawCommand::Kind::Picture: DrawPicture(c); break;
    case engine::DrawCommand::Kind::Rect: DrawRect(c); break;
    case engine::DrawCommand::Kind::Gradient: DrawGradient(c); break;
    case engine::DrawCommand::Kind::Text: DrawText(c); break;
    case engine::DrawCommand::Kind::Raster: DrawRaster(c); break;
  }
}

// Shared by drawing and keeping, so both ask svg_ for the same raster size. Nothing is drawn under
// half a pixel on either side; from there to one pixel a side counts as 1, and 40.6 becomes 41.
std::optional<std::pair<int, int>> SdlRenderer::PictureSize(const engine::DrawCommand& c) const {
  if (c.asset.empty() || c.color.a <= 0) return std::nullopt;
  const float w = c.size.x * letterbox_.scale, h = c.size.y * letterbox_.scale;
  if (w < 0.5f || h < 0.5f) return std::nullopt;
  return std::make_pair(static_cast<int>(std::lround(std::max(1.0f, w))),
                        static_cast<int>(std::lround(std::max(1.0f, h))));
}

void SdlRenderer::KeepPicture(const engine::DrawCommand& c) {
  if (const auto size = PictureSize(c)) svg_.Keep(c.asset, size->first, size->second, c.rotation, c.flipX);
}

// Gets a raster from svg_, tries to blend it straight into the target, and falls back on an SDL
// copy. Size, turn and flip then come from what svg_ returned, not from the command.
void SdlRenderer::DrawPicture(const engine::DrawCommand& c) {
  const auto size = PictureSize(c);
  if (!size) return;
  const SvgRasterizer::Placed placed =
      svg_.Place(c.asset, size->first, size->second, c.rotation, c.flipX, c.sizeVaries);
  if (!placed.texture) return;
  const float cx = letterbox_.offsetX + c.centre.x * letterbox_.scale;
  const float cy = letterbox_.offsetY + (letterbox_.listHeight - c.centre.y) * letterbox_.scale;
  if (PaintPicture(placed, cx, cy, ToSdl(c.color), c.sizeVaries)) return;
  Tint(placed.texture, c.color);
  const SDL_FRect dst{cx - placed.drawWidth / 2, cy - placed.drawHeight / 2, placed.drawWidth, placed.drawHeight};
  if (placed.turnDegrees == 0 && !placed.flipX) {
    SDL_RenderCopyF(renderer_, placed.texture, nullptr, &dst);
    return;
  }
  SDL_RenderCopyExF(renderer_, placed.texture, nullptr, &dst, -placed.turnDegrees, nullptr,
                    placed.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

bool SdlRenderer::PaintPicture(const SvgRasterizer::Placed& placed, float cx, float cy, SDL_Color tint, bool small) {
  if (!target_ || !svg_.policy().painted || !PicturePainter::CanPaint(target_)) return false;
  PicturePainter::Source source;
  if (!SvgRasterizer::ReadPixels(placed.texture, source.pixels, source.width, source.height, source.pitch)) return false;
  // Pictures in motion are smoothed up to a budget a frame; past it (a tower falling apart)
  // they take the nearest texel, which costs a third: the eye does not catch it while they move.
  const bool transformed = placed.turnDegrees != 0 || placed.flipX ||
                           std::abs(placed.drawWidth - static_cast<float>(source.width)) >= 0.01f ||
                           std::abs(placed.drawHeight - static_cast<float>(source.height)) >= 0.01f;
  const float pixels = placed.drawWidth * placed.drawHeight;
  // A picture that would pass the budget takes the nearest texel and is not charged, so a smaller
  // one later in the frame may still be smoothed. One drawn at its raster's own size, neither
  // turned nor flipped, costs the budget nothing.
  const bool smooth = !transformed || small || smoothPixels_ + pixels <= kSmoothPixelsPerFrame;
  if (transformed && smooth && !small) smoothPixels_ += pixels;
  SDL_Rect clip{0, 0, target_->w, target_->h};
  // The painter writes past SDL and knows nothing of its clip, so the clip set for this command is
  // handed on.
  if (SDL_RenderIsClipEnabled(renderer_)) SDL_RenderGetClipRect(renderer_, &clip);
  // What SDL queued so far lands first.
  SDL_RenderFlush(renderer_);
  return PicturePainter::Paint(target_, clip, source,
                               {cx, cy, placed.drawWidth, placed.drawHeight, placed.turnDegrees, placed.flipX, smooth},
                               tint);
}

// Uploads an image once and reuses the texture while that image lives. The key is the raw address,
// which a new image can inherit after the old one is freed; comparing the locked pointer tells
// them apart, and the stale texture is dropped first.
SDL_Texture* SdlRenderer::RasterTexture(const std::shared_ptr<const engine::RasterImage>& image) {
  auto it = rasters_.find(image.get());
  if (it != rasters_.end() && it->second.image.lock() == image) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  if (it != rasters_.end()) {
    SDL_DestroyTexture(it->second.texture);
    rasters_.erase(it);
  }
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                           image->width, image->height);
  if (!texture) return nullptr;
  SDL_UpdateTexture(texture, nullptr, image->rgba.data(), image->width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  rasters_[image.get()] = RasterEntry{image, texture, frame_};
  return texture;
}

void SdlRenderer::DrawRaster(const engine::DrawCommand& c) {
  if (!c.raster || c.raster->empty() || c.color.a <= 0) return;
  // Counted in size_t so a large image does not overflow int; the upload would read past a shorter
  // buffer.
  const size_t expected = static_cast<size_t>(c.raster->width) * c.raster->height * 4;
  if (c.raster->rgba.size() < expected) return;
  const Letterbox& lb = letterbox_;
  const float w = c.size.x * lb.scale, h = c.size.y * lb.scale;
  if (w < 0.5f || h < 0.5f) return;
  SDL_Texture* texture = RasterTexture(c.raster);
  if (!texture) return;
  Tint(texture, c.color);
  const float cx = lb.offsetX + c.centre.x * lb.scale;
  const float cy = lb.offsetY + (lb.listHeight - c.centre.y) * lb.scale;
  const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
  SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, -c.rotation, nullptr, c.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

// The disc is 2 * radius on a side, so its quarters serve as the corners in DrawRect. A failed
// texture is stored too and not tried again until the cache is cleared.
SDL_Texture* SdlRenderer::Disc(int radius) {
  if (auto it = discs_.find(radius); it != discs_.end()) return it->second;
  SDL_Texture* texture = CairoShape(renderer_, 2 * radius, 2 * radius, [radius](cairo_t* cr) {
    cairo_arc(cr, radius, radius, radius, 0, 2 * 3.14159265358979323846);
  });
  discs_.emplace(radius, texture);
  return texture;
}

SDL_Texture* SdlRenderer::RoundedRectTexture(int width, int height, int radius) {
  const auto key = std::make_tuple(width, height, radius);
  if (auto it = roundedRects_.find(key); it != roundedRects_.end()) {
    it->second.second = frame_;
    return it->second.first;
  }
  SDL_Texture* texture =
      CairoShape(renderer_, width, height, [&](cairo_t* cr) { RoundedOrPlainPath(cr, width, height, radius); });
  roundedRects_.emplace(key, std::make_pair(texture, frame_));
  return texture;
}

// Must hold before PaintCoverage is called, which uses target_ without a check.
bool SdlRenderer::PaintsShapes() const {
  return target_ && svg_.policy().painted && PicturePainter::CanPaint(target_);
}

const std::vector<uint32_t>& SdlRenderer::Coverage(int width, int height, int radius) {
  const auto key = std::make_tuple(width, height, radius);
  auto it = coverage_.find(key);
  if (it == coverage_.end()) it = coverage_.emplace(key, CoverageEntry{RoundedCoverage(width, height, radius)}).first;
  it->second.lastUsed = frame_;
  return it->second.pixels;
}

void SdlRenderer::PaintCoverage(const PicturePainter::Source& source, float cx, float cy, float width, float height,
                                float degrees, SDL_Color tint) {
  SDL_Rect clip{0, 0, target_->w, target_->h};
  if (SDL_RenderIsClipEnabled(renderer_)) SDL_RenderGetClipRect(renderer_, &clip);
  // What SDL queued so far lands first.
  SDL_RenderFlush(renderer_);
  PicturePainter::Paint(target_, clip, source, {cx, cy, width, height, degrees, false, true}, tint);
}

// A turned rectangle is drawn whole from a mask or texture of its shape; an upright one without
// corners is a single fill, and an upright rounded one is put together from four quarter discs and
// up to three fills.
void SdlRenderer::DrawRect(const engine::DrawCommand& c) {
  if (c.color.a <= 0) return;
  const Letterbox& lb = letterbox_;
  const float w = c.size.x * lb.scale, h = c.size.y * lb.scale;
  if (w <= 0 || h <= 0) return;
  const float cx = lb.offsetX + c.centre.x * lb.scale;
  const float cy = lb.offsetY + (lb.listHeight - c.centre.y) * lb.scale;
  const float radius = std::min({c.cornerRadius * lb.scale, w / 2, h / 2});
  const SDL_Color col = ToSdl(c.color);
  // remainder folds the angle into -180 to 180, so 720 counts as upright and so does 359.995.
  const bool rotated = std::abs(std::remainder(c.rotation, 360.0f)) > 0.01f;

  if (rotated) {
    const int tw = std::max(1, static_cast<int>(std::lround(w))), th = std::max(1, static_cast<int>(std::lround(h)));
    if (PaintsShapes()) {
      // Turned in one pass (confetti: hundreds a frame); SDL's software turn copies each twice.
      const std::vector<uint32_t>& shape = Coverage(tw, th, static_cast<int>(std::lround(radius)));
      PaintCoverage({shape.data(), tw, th, tw * 4}, cx, cy, w, h, c.rotation, col);
      return;
    }
    SDL_Texture* texture = RoundedRectTexture(tw, th, static_cast<int>(std::lround(radius)));
    if (!texture) return;
    Tint(texture, c.color);
    const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, -c.rotation, nullptr, SDL_FLIP_NONE);
    return;
  }

  // Snap to whole pixels so the pieces of a rounded rectangle neither overlap nor leave seams.
  const int x0 = static_cast<int>(std::lround(cx - w / 2)), x1 = static_cast<int>(std::lround(cx + w / 2));
  // The edges are rounded, not the size, so neighbours sharing an edge meet: centre 50 and width
  // 21 give edges 39.5 and 60.5, rounded to 40 and 61.
  const int y0 = static_cast<int>(std::lround(cy - h / 2)), y1 = static_cast<int>(std::lround(cy + h / 2));
  if (x1 <= x0 || y1 <= y0) return;
  // An opaque fill is a plain store: SDL's blended fill weighs every pixel even at full opacity.
  SDL_SetRenderDrawBlendMode(renderer_, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // FillRect reads mode and colour back from the renderer, so both are set before the fills below.
  SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
  // Limited again by the snapped sides, which may be smaller than the exact ones, so the corners
  // cannot overlap.
  const int r = std::min({static_cast<int>(std::lround(radius)), (x1 - x0) / 2, (y1 - y0) / 2});
  if (r < 1) {
    FillRect({x0, y0, x1 - x0, y1 - y0});
    return;
  }
  const SDL_Rect corners[4][2] = {
      {{0, 0, r, r}, {x0, y0, r, r}},
      {{r, 0, r, r}, {x1 - r, y0, r, r}},
      {{0, r, r, r}, {x0, y1 - r, r, r}},
      {{r, r, r, r}, {x1 - r, y1 - r, r, r}},
  };
  if (PaintsShapes()) {
    // Each corner is a quarter of a disc, blended as it is (SDL's tinted copy weighs every pixel
    // several times over).
    const std::vector<uint32_t>& disc = Coverage(2 * r, 2 * r, r);
    for (const auto& [src, dst] : corners) {
      // Points into the full disc and keeps its row pitch, so no quarter is copied out: for r = 10
      // the bottom right one starts at pixel 10 * 20 + 10 = 210, with rows 80 bytes apart.
      const PicturePainter::Source quarter{disc.data() + static_cast<size_t>(src.y) * 2 * r + src.x, r, r, 2 * r * 4};
      PaintCoverage(quarter, dst.x + r / 2.0f, dst.y + r / 2.0f, static_cast<float>(r), static_cast<float>(r), 0, col);
    }
  } else {
    SDL_Texture* disc = Disc(r);
    if (!disc) return;
    Tint(disc, c.color);
    for (const auto& [src, dst] : corners) SDL_RenderCopy(renderer_, disc, &src, &dst);
  }
  // A full-height middle and two side strips between the corners, with no overlap, or a
  // see-through colour would blend twice there. 100 × 40 with r = 10 gives 80 × 40 and twice 10 ×
  // 20, which with four 10 × 10 corners make up the 4000 pixels.
  const SDL_Rect fills[3] = {
      {x0 + r, y0, x1 - x0 - 2 * r, y1 - y0},
      {x0, y0 + r, r, y1 - y0 - 2 * r},
      {x1 - r, y0 + r, r, y1 - y0 - 2 * r},
  };
  for (const SDL_Rect& f : fills) {
    if (f.w > 0 && f.h > 0) FillRect(f);
  }
}

// Draws with the mode and colour set on the renderer, and blends see-through colours itself where
// it can. Opacity 0 changes nothing and is left out when blending; opaque fills and refused
// targets go to SDL.
void SdlRenderer::FillRect(const SDL_Rect& rect) {
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_Color color{};
  SDL_GetRenderDrawBlendMode(renderer_, &mode);
  SDL_GetRenderDrawColor(renderer_, &color.r, &color.g, &color.b, &color.a);
  const bool seeThrough = mode == SDL_BLENDMODE_BLEND && color.a < 255;
  if (seeThrough && color.a == 0) return;
  if (seeThrough && BlendIntoTarget(rect, color)) return;
  SDL_RenderFillRect(renderer_, &rect);
}

// True means the rectangle is dealt with, which includes lying wholly outside the clip. False
// comes before a pixel is touched, so the caller can still fill it without blending twice.
bool SdlRenderer::BlendIntoTarget(const SDL_Rect& rect, SDL_Color color) {
  if (!target_ || target_->format->BytesPerPixel != 4 ||
      (target_->format->format != SDL_PIXELFORMAT_ARGB8888 && target_->format->format != SDL_PIXELFORMAT_RGB888)) {
    return false;
  }
  SDL_Rect clip{0, 0, target_->w, target_->h};
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_Rect own;
    SDL_RenderGetClipRect(renderer_, &own);
    if (!SDL_IntersectRect(&own, &clip, &clip)) return true;
  }
  SDL_Rect area;
  if (!SDL_IntersectRect(&rect, &clip, &area)) return true;
  // What SDL queued so far lands first; what comes later is queued after these pixels.
  SDL_RenderFlush(renderer_);
  if (SDL_MUSTLOCK(target_) && SDL_LockSurface(target_) != 0) return false;
  // SDL's blend: the source premultiplied, plus the destination times what the source leaves,
  // two channels at a time (each in its own 16-bit lane of a word).
  const uint32_t a = color.a;
  // Rounds down: colour 200 at opacity 128 gives 100. Over a destination of 100 with keep 127,
  // 12700 / 255 gives 49, so 149 in all. A source channel is at most a and the kept part at most
  // 255 - a, so a sum stays within 255 and cannot carry into the next lane.
  auto premultiplied = [a](uint32_t c) { return c * a / 255; };
  const uint32_t sourceRb = (premultiplied(color.r) << 16) | premultiplied(color.b);
  const uint32_t sourceAg = (a << 16) | premultiplied(color.g);
  const uint32_t keep = 255 - a;
  const bool withAlpha = target_->format->format == SDL_PIXELFORMAT_ARGB8888;
  constexpr uint32_t kLanes = 0x00ff00ffu;
  // x / 255 rounded down for x up to 255 × 255, both lanes at once: (x + 1 + (x >> 8)) >> 8.
  auto divide = [](uint32_t x) { return ((x + 0x00010001u + ((x >> 8) & kLanes)) >> 8) & kLanes; };
#if defined(__SSE2__)
  // Four pixels at a time, each channel in a 16-bit lane: the same sums as below.
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
  const __m128i keepLanes = _mm_set1_epi16(static_cast<short>(keep));
  const __m128i source = _mm_set1_epi32(static_cast<int>((sourceAg << 8) | sourceRb));
  const __m128i alphaOnly = _mm_set1_epi32(static_cast<int>(0xff000000u));
  // 255 * 255 is 65025, and with 1 and 254 added 65280, so the sums fit an unsigned 16-bit lane.
  // The shifts must be the logical ones, since values above 32767 would count as negative.
  auto scale = [&](__m128i lanes) {
    const __m128i x = _mm_mullo_epi16(lanes, keepLanes);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
  };
#endif
  for (int y = area.y; y < area.y + area.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target_->pixels) + y * target_->pitch) + area.x;
    int x = 0;
#if defined(__SSE2__)
    // Unaligned load and store, since the clipped row can start at whatever pixel. Up to three
    // pixels left over go through the plain loop.
    for (; x + 4 <= area.w; x += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      __m128i out = _mm_add_epi8(source, _mm_packus_epi16(scale(_mm_unpacklo_epi8(p, zero)),
                                                          scale(_mm_unpackhi_epi8(p, zero))));
      // RGB888 has no alpha: its top byte is put back as it was.
      if (!withAlpha) out = _mm_or_si128(_mm_andnot_si128(alphaOnly, out), _mm_and_si128(alphaOnly, p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
    }
#endif
    for (; x < area.w; ++x) {
      const uint32_t p = row[x];
      const uint32_t rb = sourceRb + divide((p & kLanes) * keep);
      uint32_t ag = sourceAg + divide(((p >> 8) & kLanes) * keep);
      if (!withAlpha) ag = (ag & 0xffu) | ((p >> 8) & 0x00ff0000u);
      row[x] = rb | (ag << 8);
    }
  }
  if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
  return true;
}

// color2 is at the top and color at the bottom before turning. An upright gradient is filled row
// by row; for a turned one SDL blends the corner colours over two triangles.
void SdlRenderer::DrawGradient(const engine::DrawCommand& c) {
  const Letterbox& lb = letterbox_;
  SDL_SetRenderDrawBlendMode(renderer_, c.color.a < 1 || c.color2.a < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  if (std::abs(std::remainder(c.rotation, 360.0f)) <= 0.01f) {
    // One row at a time: SDL's software triangle filler is several times slower than filled rows.
    const float cx = lb.offsetX + c.centre.x * lb.scale, cy = lb.offsetY + (lb.listHeight - c.centre.y) * lb.scale;
    const float w = c.size.x * lb.scale, h = c.size.y * lb.scale;
    const int x0 = static_cast<int>(std::lround(cx - w / 2)), x1 = static_cast<int>(std::lround(cx + w / 2));
    const int y0 = static_cast<int>(std::lround(cy - h / 2)), y1 = static_cast<int>(std::lround(cy + h / 2));
    if (x1 <= x0 || y1 <= y0) return;
    for (int y = y0; y < y1; ++y) {
      // Measured at the middle of the row: a height of 4 starting at 0 gives 0.125, 0.375, 0.625
      // and 0.875.
      const float t = (static_cast<float>(y) + 0.5f - (cy - h / 2)) / h;  // 0 at the top
      const engine::Color col{engine::Lerp(c.color2.r, c.color.r, t), engine::Lerp(c.color2.g, c.color.g, t),
                              engine::Lerp(c.color2.b, c.color.b, t), engine::Lerp(c.color2.a, c.color.a, t)};
      const SDL_Color s = ToSdl(col);
      SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
      FillRect({x0, y, x1 - x0, 1});
    }
    return;
  }
  const engine::Vec2 half = c.size * 0.5f;
  const engine::Vec2 local[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    // Turned in list space, before y is flipped, so the angle is not negated here as it is for
    // SDL's copies.
    const engine::Vec2 p = c.centre + engine::Rotate(local[i], c.rotation);
    v[i].position = {lb.offsetX + p.x * lb.scale, lb.offsetY + (lb.listHeight - p.y) * lb.scale};
    v[i].color = ToSdl(i < 2 ? c.color : c.color2);
    v[i].tex_coord = {0, 0};
  }
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
}

uint64_t SdlRenderer::TextPlace(const engine::DrawCommand& c) {
  // Where the label sits and how it is aligned there: a label whose text or size changes keeps
  // its centre, one sliding in keeps its text (and so its raster).
  const auto x = static_cast<uint32_t>(std::lround(c.centre.x * 4));
  const auto y = static_cast<uint32_t>(std::lround(c.centre.y * 4));
  // Positions count in quarter units: centre (10, 5) with align 4 gives x 40 in the upper half and
  // 20 * 16 + 4 + 1 = 325 below it. The added 1 keeps a label at the origin with align 0 from
  // giving 0.
  return ((static_cast<uint64_t>(x) << 32) | (static_cast<uint64_t>(y) << 4) | static_cast<uint64_t>(c.align)) + 1;
}

void SdlRenderer::FinishBackgroundWork() {
  svg_.FinishBackgroundWork();
  text_.FinishBackgroundWork();
}

// Bounds and DrawText both place a label through here, so what is marked and what is drawn agree.
// A label with nothing to show comes back without a texture, which both check for.
SdlRenderer::PlacedText SdlRenderer::PlaceText(const engine::DrawCommand& c) {
  PlacedText out;
  if (c.text.empty() || c.color.a <= 0 || c.fontSize <= 0) return out;
  const Letterbox& lb = letterbox_;
  TextRenderer::Style style;
  style.fontSize = c.fontSize * lb.scale;
  style.bold = c.bold;
  // Opacity is left at 1 and applied by DrawText, so a fading label keeps asking for the same
  // style.
  style.color = {c.color.r, c.color.g, c.color.b, 1};
  if (c.outlineWidth > 0 && c.outlineColor.a > 0) {
    style.outlineColor = c.outlineColor;
    style.outlineWidth = std::max(1, static_cast<int>(std::lround(c.outlineWidth * lb.scale)));
  }
  const int column = static_cast<int>(c.align) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(c.align) / 3;     // 0 upper, 1 middle, 2 lower
  const TextRenderer::Rendered rendered = text_.Render(c.text, style, column, TextPlace(c));
  if (!rendered.texture) return out;
  const float w = c.size.x * lb.scale, h = c.size.y * lb.scale;
  const float tw = static_cast<float>(rendered.width), th = static_cast<float>(rendered.height);
  const float cx = lb.offsetX + c.centre.x * lb.scale;
  const float cy = lb.offsetY + (lb.listHeight - c.centre.y) * lb.scale;
  // Offset of the raster from the box's centre: a text 80 wide in a box of 200 gets -100, -40 or
  // 20 for left, centre or right.
  const float left = column == 0 ? -w / 2 : column == 1 ? -tw / 2 : w / 2 - tw;
  const float top = row == 0 ? -h / 2 : row == 1 ? -th / 2 : h / 2 - th;
  out.texture = rendered.texture;
  // Whole pixels keep unscaled glyphs crisp.
  out.dst = {std::round(cx + left), std::round(cy + top), tw, th};
  // Measured from the rounded corner, so the turn stays about the exact centre, which is the box's
  // and not the raster's.
  out.pivot = {cx - out.dst.x, cy - out.dst.y};
  return out;
}

void SdlRenderer::DrawText(const engine::DrawCommand& c) {
  const PlacedText placed = PlaceText(c);
  if (!placed.texture) return;
  SDL_SetTextureAlphaMod(placed.texture, Byte(c.color.a));
  SDL_RenderCopyExF(renderer_, placed.texture, nullptr, &placed.dst, -c.rotation, &placed.pivot, SDL_FLIP_NONE);
}

// Gives the output pixels a command may touch, rather too many than too few, since a place left
// out would keep stale pixels. For a label this already asks for the rendered text.
SDL_Rect SdlRenderer::Bounds(const engine::DrawCommand& c) {
  const Letterbox& lb = letterbox_;
  // Every corner of the quad, turned about its centre (text about its pivot), plus a margin for
  // smoothed edges and outlines.
  float cx = lb.offsetX + c.centre.x * lb.scale;
  float cy = lb.offsetY + (lb.listHeight - c.centre.y) * lb.scale;
  float x0 = cx - c.size.x * lb.scale / 2, y0 = cy - c.size.y * lb.scale / 2;
  float x1 = cx + c.size.x * lb.scale / 2, y1 = cy + c.size.y * lb.scale / 2;
  if (c.kind == engine::DrawCommand::Kind::Text) {
    const PlacedText placed = PlaceText(c);
    if (!placed.texture) return {};
    x0 = placed.dst.x;
    y0 = placed.dst.y;
    x1 = x0 + placed.dst.w;
    y1 = y0 + placed.dst.h;
    cx = x0 + placed.pivot.x;
    cy = y0 + placed.pivot.y;
  }
  float minX = x0, maxX = x1, minY = y0, maxY = y1;
  if (std::abs(std::remainder(c.rotation, 360.0f)) > 0.01f) {
    minX = minY = 1e9f;
    maxX = maxY = -1e9f;
    const float radians = -c.rotation * 3.14159265f / 180.0f;  // y points down on the output
    const float cs = std::cos(radians), sn = std::sin(radians);
    for (const SDL_FPoint p : {SDL_FPoint{x0, y0}, SDL_FPoint{x1, y0}, SDL_FPoint{x0, y1}, SDL_FPoint{x1, y1}}) {
      const float dx = p.x - cx, dy = p.y - cy;
      const float x = cx + dx * cs - dy * sn, y = cy + dx * sn + dy * cs;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  constexpr float kMargin = 3;
  const int left = static_cast<int>(std::floor(minX - kMargin)), topY = static_cast<int>(std::floor(minY - kMargin));
  return {left, topY, static_cast<int>(std::ceil(maxX + kMargin)) - left,
          static_cast<int>(std::ceil(maxY + kMargin)) - topY};
}

// Compares this list with the one last shown and fills `out` with rectangles to paint again. False
// asks for a full redraw, whatever `out` holds; true with an empty `out` means nothing has to be
// painted.
bool SdlRenderer::ChangedAreas(const engine::DrawList& list, const std::vector<SDL_Rect>& bounds, const SDL_Rect& area,
                               std::vector<SDL_Rect>& out) {
  out.clear();
  // Old pixels can stay just when the area, list size and background are the same and the kept
  // bounds and flags match the kept commands one to one, as they are read by the same index.
  const bool comparable = !redrawAll_ && lastArea_.w > 0 && SDL_RectEquals(&area, &lastArea_) &&
                          shown_.width == list.width && shown_.height == list.height &&
                          shown_.clearColor == list.clearColor && shownBounds_.size() == shown_.commands.size() &&
                          shownStandIns_.size() == shown_.commands.size();
  if (!comparable || area.w <= 0 || area.h <= 0) return false;
  // What changed is marked on a grid of tiles, and the marked tiles go back as a few rectangles:
  // confetti at the top and a card in the middle are drawn again, not everything between them.
  const int columns = (area.w + kTile - 1) / kTile, rows = (area.h + kTile - 1) / kTile;
  std::vector<uint8_t> marked(static_cast<size_t>(columns) * rows, 0);
  auto mark = [&](const SDL_Rect& r) {
    SDL_Rect inside;
    if (r.w <= 0 || r.h <= 0 || !SDL_IntersectRect(&r, &area, &inside)) return;
    // The last tile comes from the last pixel inside, hence the - 1: a rectangle ending on a
    // tile's edge does not mark the next tile.
    const int x0 = (inside.x - area.x) / kTile, x1 = (inside.x + inside.w - 1 - area.x) / kTile;
    const int y0 = (inside.y - area.y) / kTile, y1 = (inside.y + inside.h - 1 - area.y) / kTile;
    for (int y = y0; y <= y1; ++y) std::fill_n(&marked[static_cast<size_t>(y) * columns + x0], x1 - x0 + 1, 1);
  };
  const std::vector<engine::DrawCommand>& before = shown_.commands;
  const std::vector<engine::DrawCommand>& now = list.commands;
  if (before.size() == now.size()) {
    for (size_t i = 0; i < now.size(); ++i) {
      if (!shownStandIns_[i] && engine::DrawList::CommandLooksLike(before[i], now[i])) continue;
      // Both places are marked: the old one to wipe what stood there, the new one to draw it.
      mark(shownBounds_[i]);
      mark(bounds[i]);
    }
  } else {
    // Particles are born and die every frame, so the lists differ in length: what both share at
    // the front and at the back lines up, and everything in the run between them changed.
    const size_t common = std::min(before.size(), now.size());
    // From A B C D to A X Y C D, front is 1 and back 2, so B's old place and those of X and Y are
    // marked. Stopping at the shorter length keeps a command from being counted at both ends.
    size_t front = 0, back = 0;
    while (front < common && engine::DrawList::CommandLooksLike(before[front], now[front])) ++front;
    while (front + back < common &&
           engine::DrawList::CommandLooksLike(before[before.size() - 1 - back], now[now.size() - 1 - back])) {
      ++back;
    }
    for (size_t i = front; i + back < before.size(); ++i) mark(shownBounds_[i]);
    for (size_t i = front; i + back < now.size(); ++i) mark(bounds[i]);
    // What lines up but was drawn with a stand-in is drawn again with its own raster.
    auto again = [&](size_t was, size_t is) {
      if (!shownStandIns_[was]) return;
      mark(shownBounds_[was]);
      mark(bounds[is]);
    };
    for (size_t i = 0; i < front; ++i) again(i, i);
    for (size_t k = 0; k < back; ++k) again(before.size() - 1 - k, now.size() - 1 - k);
  }
  // Runs of marked tiles along each row; a run lying just under one of the same span above
  // lengthens that rectangle.
  size_t markedTiles = 0;
  std::vector<size_t> openAbove;  // rectangles that reached the row above
  for (int y = 0; y < rows; ++y) {
    std::vector<size_t> open;
    for (int x = 0; x < columns;) {
      if (!marked[static_cast<size_t>(y) * columns + x]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < columns && marked[static_cast<size_t>(y) * columns + end]) ++end;
      // Counted for the last test: with 100 tiles, 69 marked are still painted by rectangle and 70
      // are not.
      markedTiles += static_cast<size_t>(end - x);
      const SDL_Rect run{area.x + x * kTile, area.y + y * kTile, (end - x) * kTile, kTile};
      // A run at the same x and width in the row above is taken over, so a block 3 tiles wide and
      // 2 high gives one rectangle. A different span starts a new one.
      auto above = std::find_if(openAbove.begin(), openAbove.end(),
                                [&](size_t k) { return out[k].x == run.x && out[k].w == run.w; });
      if (above != openAbove.end()) {
        out[*above].h += kTile;
        open.push_back(*above);
      } else {
        out.push_back(run);
        open.push_back(out.size() - 1);
      }
      x = end;
    }
    openAbove = std::move(open);
  }
  // Tiles in the last column and row may reach past the area, and the bars there must not be
  // painted over.
  for (SDL_Rect& r : out) SDL_IntersectRect(&r, &area, &r);
  // Past most of the area one pass over all of it costs less than many.
  return markedTiles * 10 < static_cast<size_t>(columns) * rows * 7;
}

RgbaImage SdlRenderer::CaptureFrame() const {
  RgbaImage image;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return image;
  image.width = w;
  image.height = h;
  image.pixels.resize(static_cast<size_t>(w) * h * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), w * 4) != 0) {
    engine::Log::Error(std::string("cannot read the frame: ") + SDL_GetError());
    return {};
  }
  return image;
}

RgbaImage SdlRenderer::CaptureGameArea(bool bgra) const {
  RgbaImage image;
  CaptureGameArea(image, bgra);
  return image;
}

// Takes the area the last Draw used, rounded the same way. The caller's buffer is reused, and
// width and height stay 0 until the read succeeds, so after a failure empty() is true though old
// bytes may remain in pixels.
void SdlRenderer::CaptureGameArea(RgbaImage& into, bool bgra) const {
  const Letterbox& lb = letterbox_;
  const SDL_Rect area{static_cast<int>(std::lround(lb.offsetX)), static_cast<int>(std::lround(lb.offsetY)),
                      static_cast<int>(std::lround(lb.listWidth * lb.scale)),
                      static_cast<int>(std::lround(lb.listHeight * lb.scale))};
  into.width = into.height = 0;
  if (area.w <= 0 || area.h <= 0) return;
  into.pixels.resize(static_cast<size_t>(area.w) * area.h * 4);
  into.bgra = bgra;
  const Uint32 format = bgra ? SDL_PIXELFORMAT_BGRA32 : SDL_PIXELFORMAT_RGBA32;
  if (SDL_RenderReadPixels(renderer_, &area, format, into.pixels.data(), area.w * 4) != 0) {
    engine::Log::Error(std::string("cannot read the frame: ") + SDL_GetError());
    return;
  }
  into.width = area.w;
  into.height = area.h;
}

bool SdlRenderer::WritePng(const std::string& path) const { return platform::WritePng(CaptureFrame(), path); }

// The surface borrows the image's bytes rather than copying them: the const_cast holds because
// saving just reads, and freeing the surface leaves them alone. They are taken as R, G, B, A, the
// order CaptureFrame gives.
bool WritePng(const RgbaImage& image, const std::string& path) {
  if (image.empty()) return false;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                            image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok) engine::Log::Error("cannot write " + path + ": " + IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace platform
