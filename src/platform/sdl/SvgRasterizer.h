#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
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
// Textures are cached per asset. Without a Policy a request is served by a cached texture when
// both its sides are within kReuseRatio of the request, so a sprite is rendered again only when
// its on-screen size changes by more than that; SDL scales the texture in between.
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
  // texture to draw centred on the quad at drawWidth × drawHeight, turned by turnDegrees and
  // mirrored by flipX. Without a Policy, turning is done by cairo while rasterising (cached in
  // steps of kAngleStep; a turned picture not drawn in the last frames is dropped, since a moving
  // one will not come back to the same angle) and the texture is drawn unturned.
  //
  // With a Policy set (the window does), pictures come to the screen differently:
  // - inBackground: each picture is rastered once per size, at its exact pixel size, on a worker
  //   thread, and the renderer turns it. While it is being rastered the frame is drawn with a
  //   stand-in (the same picture at another size, or nothing for a frame or two). Drawing one
  //   picture of a folder also rasters every other picture of that folder at the same scale (its
  //   pictures share one unit), so the next animal is ready before it first shows. A picture
  //   whose size changes every frame (`sizeVaries`, a particle) is rastered at the nearest step
  //   of a ladder kSizeStep apart and scaled the rest of the way.
  // - painted: the textures are premultiplied and readable, for a renderer that blends pictures
  //   into its surface itself (PicturePainter). A turned picture that holds still (asked for at
  //   one angle two frames in a row) is turned once from its upright raster by the worker and
  //   kept, so a resting tower costs plain copies when everything is drawn again.
  struct Placed {
    SDL_Texture* texture = nullptr;
    float drawWidth = 0, drawHeight = 0;
    float turnDegrees = 0;  // counter-clockwise turn the renderer still has to apply
    bool flipX = false;     // mirroring the renderer still has to apply
  };
  struct Policy {
    bool inBackground = false;
    bool painted = false;
  };
  void SetPolicy(Policy policy);
  const Policy& policy() const { return policy_; }
  static constexpr float kAngleStep = 0.25f;
  static constexpr int kSnapPixels = 2;
  static constexpr float kSizeStep = 1.08f;
  // Resting pictures handed to the worker to be turned, per frame (each a copy of the picture).
  static constexpr int kTurnsPerFrame = 6;
  Placed Place(const std::string& asset, int width, int height, float degrees, bool flipX, bool sizeVaries = false);
  // For a picture that stays on the output without being drawn again (a partial redraw left it
  // alone): keeps what Place would use for it, and has a resting turned one made, so a later full
  // redraw (the camera moving) finds every resting picture ready.
  void Keep(const std::string& asset, int width, int height, float degrees, bool flipX);
  // Where a texture's premultiplied pixels can be read (painted policy only); false otherwise.
  static bool ReadPixels(SDL_Texture* texture, const uint32_t*& pixels, int& width, int& height, int& pitch);

  // Frees textures not used for `keepFrames` frames.
  void EndFrame(int keepFrames = 120);
  void Clear();

  // True when the last frame drew a stand-in for a picture that is still being rastered, so the
  // same frame has to be drawn again once it is ready.
  bool incomplete() const { return incomplete_; }
  // How many stand-ins (or blanks) were drawn so far, to tell which picture was one.
  uint64_t standIns() const { return standIns_; }
  // Waits for the worker and takes in everything it has rastered (before a screenshot).
  void FinishBackgroundWork();
  // Takes in what the worker has finished since the last frame (a few pictures a frame).
  void BeginFrame();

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
    bool sticky = false;  // rastered ahead of use: kept while its folder's scale holds
    int held = 0;         // turns the worker is making from its pixels: not freed meanwhile
  };
  struct Document {
    _RsvgHandle* handle = nullptr;  // null when the asset failed to load
    double width = 0, height = 0;   // intrinsic size in user units
  };

  struct Job {
    std::string asset;
    int width = 0, height = 0, angleStep = 0;
    bool flipX = false;
    bool wholeFolder = false;  // also every other picture of the asset's folder, at the asset's scale
    // Set: not rastered but turned from the pixels of this upright texture (premultiplied,
    // width × height), read in place by the worker; its entry is held until the result is in.
    SDL_Texture* upright = nullptr;
    const uint32_t* uprightPixels = nullptr;
    int uprightPitch = 0;
    using KeyType = std::tuple<std::string, int, int, int, bool, bool>;
    KeyType Key() const { return {asset, width, height, angleStep, flipX, wholeFolder}; }
  };
  struct Done {
    Job job;                         // for a folder's pictures: that picture, wholeFolder set
    SDL_Surface* surface = nullptr;  // null when the asset cannot be read
    bool finishesJob = true;         // the last result of its job
    Job request;                     // the job this result belongs to
  };
  class Worker;
  using Documents = std::map<std::string, Document>;

  static Document& Load(Documents& documents, const std::string& root, const std::string& asset);
  static SDL_Surface* RenderSurface(Documents& documents, const std::string& root, const std::string& asset,
                                    int width, int height, float degrees = 0, bool flipX = false,
                                    bool premultiplied = false);
  // The closest cached texture within kReuseRatio, or with `exact` within kSnapPixels.
  Entry* Find(const std::string& asset, int width, int height, int angleStep, bool flipX, bool exact = false);
  static int AngleStep(float degrees);
  // Nearest upright texture of the asset, and whether it is the exact size.
  Entry* NearestUpright(const std::string& asset, int width, int height, bool& exact);
  // A resting turned picture, made from the exact upright one once its angle holds still.
  Entry* TurnedWhenStill(const std::string& asset, Entry& upright, int angleStep, bool flipX);
  // The upright picture turned in a new surface (premultiplied, the turned bounding box).
  static SDL_Surface* TurnSurface(const uint32_t* pixels, int width, int height, int pitch, int angleStep, bool flipX);
  Placed Fit(const Entry& e, int width, int height) const;
  Entry* Upload(const std::string& asset, SDL_Surface* surface, int width, int height, int angleStep, bool flipX,
                bool sticky);
  SDL_Texture* CreateTexture(int width, int height);
  Placed PlaceInBackground(const std::string& asset, int width, int height, int angleStep, float degrees, bool flipX,
                           bool sizeVaries);
  void Request(Job job);
  void TakeFinished(size_t limit);
  // A finished turn no longer holds the upright texture it was made from.
  void Release(const Job& turn);
  void PrefetchFolder(const std::string& asset, int width, int height);

  SDL_Renderer* renderer_;
  std::string assetRoot_;
  std::map<std::string, Document> documents_;
  std::map<std::string, std::vector<Entry>> textures_;
  uint64_t frame_ = 0;
  uint64_t renderCount_ = 0;
  Policy policy_;
  bool incomplete_ = false;
  uint64_t standIns_ = 0;
  std::unique_ptr<Worker> worker_;
  std::set<Job::KeyType> pending_;
  std::set<std::string> assetsPending_;  // one size at a time per asset: a zooming one asks anew
  int turnsThisFrame_ = 0;
  std::set<std::string> unreadable_;
  // Angle steps asked for in the last two frames, to tell a resting angle from a moving one.
  std::set<std::tuple<std::string, int, bool>> turnedLastFrame_, turnedThisFrame_;
  // Folder → picture → width it was rastered at ahead of use; folders being rastered now.
  std::map<std::string, std::map<std::string, int>> prefetched_;
  std::set<std::string> foldersPending_;
};

}  // namespace platform
