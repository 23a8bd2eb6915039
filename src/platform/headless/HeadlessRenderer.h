#pragma once

#include <memory>
#include <string>

#include "engine/draw/DrawList.h"
#include "engine/services/InstallPaths.h"
#include "platform/sdl/RgbaImage.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace platform {

class SdlRenderer;

// Draws frames off screen with SDL's software renderer: no display, no video driver. The frame
// is the draw list's size times `renderScale`; the surface follows when the list's size changes.
class HeadlessRenderer {
 public:
  explicit HeadlessRenderer(float renderScale = 1, std::string assetRoot = engine::InstallPaths::AssetDir());
  ~HeadlessRenderer();
  HeadlessRenderer(const HeadlessRenderer&) = delete;
  HeadlessRenderer& operator=(const HeadlessRenderer&) = delete;

  void Draw(const engine::DrawList& list);
  // The last drawn frame; empty before the first Draw.
  RgbaImage CaptureFrame() const;
  // The same frame copied straight from the off-screen surface, in its B, G, R, A order, into
  // `into` (its buffer is reused).
  void CopyFrameBgra(RgbaImage& into) const;
  bool WritePng(const std::string& path) const;

  int width() const;
  int height() const;
  float renderScale() const { return scale_; }
  // Null before the first Draw.
  SdlRenderer* renderer() { return painter_.get(); }

 private:
  void Resize(int width, int height);

  float scale_;
  std::string assetRoot_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<SdlRenderer> painter_;
};

}  // namespace platform
