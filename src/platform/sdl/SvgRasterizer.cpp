#include "platform/sdl/SvgRasterizer.h"

#include <SDL.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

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

SDL_Surface* SvgRasterizer::RenderSurface(const std::string& asset, int width, int height) {
  Document& doc = Load(asset);
  if (!doc.handle) return nullptr;
  width = std::clamp(width, 1, kMaxSide);
  height = std::clamp(height, 1, kMaxSide);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_FillRect(surface, nullptr, 0);
  cairo_surface_t* target = cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels),
                                                                CAIRO_FORMAT_ARGB32, width, height, surface->pitch);
  cairo_t* cr = cairo_create(target);
  cairo_scale(cr, width / doc.width, height / doc.height);
  const RsvgRectangle viewport{0, 0, doc.width, doc.height};
  GError* error = nullptr;
  const bool ok = rsvg_handle_render_document(doc.handle, cr, &viewport, &error);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  if (!ok) {
    engine::Log::Error("cannot render picture " + asset + ": " + (error ? error->message : "unknown error"));
    if (error) g_error_free(error);
    SDL_FreeSurface(surface);
    return nullptr;
  }
  for (int y = 0; y < height; ++y) {
    Unpremultiply(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch),
                  static_cast<size_t>(width));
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
  if (!renderer_ || width <= 0 || height <= 0) return nullptr;
  width = std::min(width, kMaxSide);
  height = std::min(height, kMaxSide);
  auto& entries = textures_[asset];
  Entry* best = nullptr;
  float bestError = 1e9f;
  for (Entry& e : entries) {
    if (!Near(e.width, width) || !Near(e.height, height)) continue;
    const float error = std::abs(std::log(static_cast<float>(e.width) / width)) +
                        std::abs(std::log(static_cast<float>(e.height) / height));
    if (error < bestError) {
      bestError = error;
      best = &e;
    }
  }
  if (best) {
    best->lastUsed = frame_;
    return best->texture;
  }
  SDL_Surface* surface = RenderSurface(asset, width, height);
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  ++renderCount_;
  entries.push_back({width, height, texture, frame_});
  return texture;
}

void SvgRasterizer::EndFrame(int keepFrames) {
  ++frame_;
  for (auto it = textures_.begin(); it != textures_.end();) {
    auto& entries = it->second;
    std::erase_if(entries, [&](const Entry& e) {
      if (frame_ - e.lastUsed <= static_cast<uint64_t>(keepFrames)) return false;
      SDL_DestroyTexture(e.texture);
      return true;
    });
    it = entries.empty() ? textures_.erase(it) : std::next(it);
  }
}

}  // namespace platform
