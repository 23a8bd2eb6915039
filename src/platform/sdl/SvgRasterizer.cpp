#include "platform/sdl/SvgRasterizer.h"

#include <SDL.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

#include "engine/services/Log.h"

namespace platform {
namespace {

// Cairo keeps premultiplied alpha; SDL's software renderer only blends straight alpha.
void Unpremultiply(uint32_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    const uint32_t a = p >> 24;
    if (a == 0 || a == 255) continue;
    auto channel = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    pixels[i] = (a << 24) | (channel((p >> 16) & 0xff) << 16) | (channel((p >> 8) & 0xff) << 8) | channel(p & 0xff);
  }
}

bool Near(int have, int want) {
  const float r = static_cast<float>(have) / static_cast<float>(want);
  return r <= SvgRasterizer::kReuseRatio && r >= 1.0f / SvgRasterizer::kReuseRatio;
}

}  // namespace

SvgRasterizer::SvgRasterizer(SDL_Renderer* renderer, std::string assetRoot)
    : renderer_(renderer), assetRoot_(std::move(assetRoot)) {}

SvgRasterizer::~SvgRasterizer() {
  Clear();
  for (auto& [name, doc] : documents_) {
    if (doc.handle) g_object_unref(doc.handle);
  }
}

void SvgRasterizer::Clear() {
  for (auto& [name, entries] : textures_) {
    for (Entry& e : entries) SDL_DestroyTexture(e.texture);
  }
  textures_.clear();
}

size_t SvgRasterizer::cachedTextureCount() const {
  size_t n = 0;
  for (const auto& [name, entries] : textures_) n += entries.size();
  return n;
}

SvgRasterizer::Document& SvgRasterizer::Load(const std::string& asset) {
  auto it = documents_.find(asset);
  if (it != documents_.end()) return it->second;
  Document doc;
  const std::string path = assetRoot_ + "/" + asset;
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &error);
  if (!handle) {
    engine::Log::Error("cannot read picture " + path + ": " + (error ? error->message : "unknown error"));
    if (error) g_error_free(error);
  } else {
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
      // No width/height attributes: fall back to the viewBox.
      gboolean hasViewBox = FALSE;
      RsvgRectangle viewBox{};
      rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
      if (hasViewBox) {
        w = viewBox.width;
        h = viewBox.height;
      }
    }
    if (w <= 0 || h <= 0) {
      engine::Log::Error("picture " + path + " has no size");
      g_object_unref(handle);
    } else {
      doc.handle = handle;
      doc.width = w;
      doc.height = h;
    }
  }
  return documents_.emplace(asset, doc).first->second;
}

SDL_Surface* SvgRasterizer::RenderSurface(const std::string& asset, int width, int height, float degrees, bool flipX) {
  Document& doc = Load(asset);
  if (!doc.handle) return nullptr;
  width = std::clamp(width, 1, kMaxSide);
  height = std::clamp(height, 1, kMaxSide);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_FillRect(surface, nullptr, 0);
  cairo_surface_t* upright = cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels),
                                                                 CAIRO_FORMAT_ARGB32, width, height, surface->pitch);
  cairo_t* cr = cairo_create(upright);
  cairo_scale(cr, width / doc.width, height / doc.height);
  const RsvgRectangle viewport{0, 0, doc.width, doc.height};
  GError* error = nullptr;
  const bool ok = rsvg_handle_render_document(doc.handle, cr, &viewport, &error);
  cairo_destroy(cr);
  cairo_surface_flush(upright);
  if (!ok) {
    engine::Log::Error("cannot render picture " + asset + ": " + (error ? error->message : "unknown error"));
    if (error) g_error_free(error);
    cairo_surface_destroy(upright);
    SDL_FreeSurface(surface);
    return nullptr;
  }
  if (degrees != 0 || flipX) {
    // Turned in a second pass by cairo rather than by librsvg itself: librsvg 2.54 fails with
    // "InvalidSize" on semi-transparent or clipped elements under some turned transforms.
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
    // The bounding box of the turned picture plus a pixel each side for the smoothed edge.
    const int turnedW = std::min(kMaxSide, static_cast<int>(std::ceil(width * c + height * s)) + 2);
    const int turnedH = std::min(kMaxSide, static_cast<int>(std::ceil(width * s + height * c)) + 2);
    SDL_Surface* turned = SDL_CreateRGBSurfaceWithFormat(0, turnedW, turnedH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (turned) {
      SDL_FillRect(turned, nullptr, 0);
      cairo_surface_t* target = cairo_image_surface_create_for_data(static_cast<unsigned char*>(turned->pixels),
                                                                    CAIRO_FORMAT_ARGB32, turnedW, turnedH, turned->pitch);
      cairo_t* tc = cairo_create(target);
      cairo_translate(tc, turnedW / 2.0, turnedH / 2.0);
      cairo_rotate(tc, -radians);  // cairo's y points down, so a negative angle turns counter-clockwise
      if (flipX) cairo_scale(tc, -1, 1);
      cairo_translate(tc, -width / 2.0, -height / 2.0);
      cairo_set_source_surface(tc, upright, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(tc), CAIRO_FILTER_GOOD);
      cairo_paint(tc);
      cairo_destroy(tc);
      cairo_surface_flush(target);
      cairo_surface_destroy(target);
    }
    cairo_surface_destroy(upright);
    SDL_FreeSurface(surface);
    if (!turned) return nullptr;
    surface = turned;
  } else {
    cairo_surface_destroy(upright);
  }
  for (int y = 0; y < surface->h; ++y) {
    Unpremultiply(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch),
                  static_cast<size_t>(surface->w));
  }
  return surface;
}

bool SvgRasterizer::Rasterize(const std::string& asset, int width, int height, RgbaImage& out) {
  SDL_Surface* surface = RenderSurface(asset, width, height);
  if (!surface) return false;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  if (!rgba) return false;
  out.width = rgba->w;
  out.height = rgba->h;
  out.pixels.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  for (int y = 0; y < rgba->h; ++y) {
    std::copy_n(static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, rgba->w * 4, &out.pixels[y * rgba->w * 4]);
  }
  SDL_FreeSurface(rgba);
  return true;
}

SDL_Texture* SvgRasterizer::Texture(const std::string& asset, int width, int height) {
  return Place(asset, width, height, 0, false).texture;
}

SvgRasterizer::Placed SvgRasterizer::Place(const std::string& asset, int width, int height, float degrees, bool flipX) {
  if (!renderer_ || width <= 0 || height <= 0) return {};
  width = std::min(width, kMaxSide);
  height = std::min(height, kMaxSide);
  const int steps = static_cast<int>(std::lround(360.0f / kAngleStep));
  int angleStep = static_cast<int>(std::lround(degrees / kAngleStep)) % steps;
  if (angleStep < 0) angleStep += steps;
  auto& entries = textures_[asset];
  Entry* best = nullptr;
  float bestError = 1e9f;
  for (Entry& e : entries) {
    if (e.angleStep != angleStep || e.flipX != flipX) continue;
    if (!Near(e.width, width) || !Near(e.height, height)) continue;
    const float error = std::abs(std::log(static_cast<float>(e.width) / width)) +
                        std::abs(std::log(static_cast<float>(e.height) / height));
    if (error < bestError) {
      bestError = error;
      best = &e;
    }
  }
  if (!best) {
    SDL_Surface* surface = RenderSurface(asset, width, height, angleStep * kAngleStep, flipX);
    if (!surface) return {};
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    const int tw = surface->w, th = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) return {};
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    ++renderCount_;
    entries.push_back({width, height, angleStep, flipX, texture, tw, th, frame_});
    best = &entries.back();
  }
  best->lastUsed = frame_;
  // A cached texture of a slightly different size is scaled to the requested one.
  return {best->texture, best->textureWidth * (static_cast<float>(width) / best->width),
          best->textureHeight * (static_cast<float>(height) / best->height)};
}

void SvgRasterizer::EndFrame(int keepFrames) {
  ++frame_;
  for (auto it = textures_.begin(); it != textures_.end();) {
    auto& entries = it->second;
    std::erase_if(entries, [&](const Entry& e) {
      const bool plain = e.angleStep == 0 && !e.flipX;
      if (frame_ - e.lastUsed <= static_cast<uint64_t>(plain ? keepFrames : std::min(keepFrames, 2))) return false;
      SDL_DestroyTexture(e.texture);
      return true;
    });
    it = entries.empty() ? textures_.erase(it) : std::next(it);
  }
}

}  // namespace platform
