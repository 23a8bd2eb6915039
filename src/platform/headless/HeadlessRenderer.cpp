/*
 * Renders draw lists into an SDL surface in memory and reads the pixels back. Draw works out the
 * pixel size, lets Resize rebuild the surface, software renderer and painter when that size
 * changes, and then paints. The capture methods read whatever the last Draw left behind.
 */
#include "platform/headless/HeadlessRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/sdl/SdlRenderer.h"

namespace platform {

// A zero, negative or NaN scale falls back to 1.
HeadlessRenderer::HeadlessRenderer(float renderScale, std::string assetRoot)
    : scale_(renderScale > 0 ? renderScale : 1), assetRoot_(std::move(assetRoot)) {}

// Teardown runs opposite to creation: the painter uses the renderer, and the renderer draws into
// the surface.
HeadlessRenderer::~HeadlessRenderer() {
  painter_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

int HeadlessRenderer::width() const { return surface_ ? surface_->w : 0; }
int HeadlessRenderer::height() const { return surface_ ? surface_->h : 0; }

void HeadlessRenderer::Resize(int width, int height) {
  if (surface_ && surface_->w == width && surface_->h == height) return;
  // Textures belong to the renderer, so the caches go with it.
  painter_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) throw std::runtime_error(std::string("off-screen surface: ") + SDL_GetError());
  sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
  painter_ = std::make_unique<SdlRenderer>(sdl_, assetRoot_);
  painter_->SetTargetSurface(surface_);
}

void HeadlessRenderer::Draw(const engine::DrawList& list) {
  // Rounds to the nearest pixel, so a width of 375 at scale 0.5 becomes 188. The minimum of 1
  // keeps an empty list from asking for a zero-sized surface.
  const int w = std::max(1, static_cast<int>(std::lround(list.width * scale_)));
  const int h = std::max(1, static_cast<int>(std::lround(list.height * scale_)));
  Resize(w, h);
  painter_->Draw(list);
  // SDL may queue draw commands; flushing makes them reach the surface before CopyFrameBgra reads
  // its memory directly.
  SDL_RenderFlush(sdl_);
}

RgbaImage HeadlessRenderer::CaptureFrame() const { return painter_ ? painter_->CaptureFrame() : RgbaImage{}; }

void HeadlessRenderer::CopyFrameBgra(RgbaImage& into) const {
  // With no surface yet, the zero size marks the result as empty; the pixel buffer is left as it
  // was.
  into.width = into.height = 0;
  if (!surface_) return;
  static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "ARGB8888 words are B, G, R, A bytes on this machine");
  into.width = surface_->w;
  into.height = surface_->h;
  into.bgra = true;
  const size_t row = static_cast<size_t>(surface_->w) * 4;
  into.pixels.resize(row * surface_->h);
  SDL_LockSurface(surface_);
  const auto* source = static_cast<const uint8_t*>(surface_->pixels);
  // Copies row by row because the surface's pitch may include padding after each row, while the
  // output is tightly packed at four bytes per pixel.
  for (int y = 0; y < surface_->h; ++y) std::memcpy(into.pixels.data() + row * y, source + static_cast<size_t>(surface_->pitch) * y, row);
  SDL_UnlockSurface(surface_);
}

bool HeadlessRenderer::WritePng(const std::string& path) const { return painter_ && painter_->WritePng(path); }

}  // namespace platform
