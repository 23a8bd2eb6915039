#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/RgbaImage.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct _RsvgHandle;

namespace platform {

// Turns SVG assets into anti-aliased textures with librsvg and cairo. The picture is stretched
// over the requested size (the quad may have another aspect than the viewBox). Hidden groups,
// such as an animal's collider group, are not drawn.
//
// Textures are cached per asset. A request is served by a cached texture when both its sides are
// within kReuseRatio of the request, so a sprite is rendered again only when its on-screen size
// changes by more than that (camera zoom); SDL scales the texture in between.
class SvgRasterizer {
 public:
  static constexpr float kReuseRatio = 1.25f;
  static constexpr int kMaxSide = 4096;

  // `renderer` may be null when only Rasterize is used. Assets are looked up under `assetRoot`.
  SvgRasterizer(SDL_Renderer* renderer, std::string assetRoot);
  ~SvgRasterizer();
  SvgRasterizer(const SvgRasterizer&) = delete;
  SvgRasterizer& operator=(const SvgRasterizer&) = delete;

  // Renders the asset at exactly width × height pixels. False (and one logged error per asset)
  // when the file is missing or not valid SVG.
  bool Rasterize(const std::string& asset, int width, int height, RgbaImage& out);

  // A texture for drawing the asset at about width × height pixels, or nullptr when the asset
  // cannot be read. Valid until the next EndFrame.
  SDL_Texture* Texture(const std::string& asset, int width, int height);

  // The asset at width × height, turned `degrees` counter-clockwise and optionally mirrored, as a
  // texture to draw unrotated, centred on the quad, at drawWidth × drawHeight. Turning is done by
  // cairo while rasterising: it is much cheaper than SDL's software rotation each frame and keeps
  // the edges smooth. Angles are cached in steps of kAngleStep; a turned picture that was not
  // drawn in the last frames is dropped, since a moving one will not come back to the same angle.
  struct Placed {
    SDL_Texture* texture = nullptr;
    float drawWidth = 0, drawHeight = 0;
  };
  static constexpr float kAngleStep = 0.25f;
  Placed Place(const std::string& asset, int width, int height, float degrees, bool flipX);

  // Frees textures not used for `keepFrames` frames.
  void EndFrame(int keepFrames = 120);
  void Clear();

  // How many times a texture was rendered (not served from the cache).
  uint64_t renderCount() const { return renderCount_; }
  size_t cachedTextureCount() const;

 private:
  struct Entry {
    int width = 0, height = 0;  // size of the unturned picture
    int angleStep = 0;          // degrees / kAngleStep, in [0, 360 / kAngleStep)
    bool flipX = false;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    uint64_t lastUsed = 0;
  };
  struct Document {
    _RsvgHandle* handle = nullptr;  // null when the asset failed to load
    double width = 0, height = 0;   // intrinsic size in user units
  };

  Document& Load(const std::string& asset);
  SDL_Surface* RenderSurface(const std::string& asset, int width, int height, float degrees = 0, bool flipX = false);

  SDL_Renderer* renderer_;
  std::string assetRoot_;
  std::map<std::string, Document> documents_;
  std::map<std::string, std::vector<Entry>> textures_;
  uint64_t frame_ = 0;
  uint64_t renderCount_ = 0;
};

}  // namespace platform
