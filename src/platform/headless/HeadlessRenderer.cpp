#include "platform/headless/HeadlessRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/sdl/SdlRenderer.h"

namespace platform {

HeadlessRenderer::HeadlessRenderer(float renderScale, std::string assetRoot)
    : scale_(renderScale > 0 ? renderScale : 1), assetRoot_(std::move(assetRoot)) {}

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
}

void HeadlessRenderer::Draw(const engine::DrawList& list) {
  const int w = std::max(1, static_cast<int>(std::lround(list.width * scale_)));
  const int h = std::max(1, static_cast<int>(std::lround(list.height * scale_)));
  Resize(w, h);
  painter_->Draw(list);
  SDL_RenderFlush(sdl_);
}

RgbaImage HeadlessRenderer::CaptureFrame() const { return painter_ ? painter_->CaptureFrame() : RgbaImage{}; }

bool HeadlessRenderer::WritePng(const std::string& path) const { return painter_ && painter_->WritePng(path); }

}  // namespace platform
