/*
 * Turns SVG files into SDL textures at the size they will be drawn and caches them by asset, size,
 * angle step and flip. Place is the main way in: it either rasters on the calling thread or, under
 * a background policy, queues a job for the Worker and meanwhile returns the nearest upright
 * picture. Finished surfaces come back through TakeFinished, which uploads them on the calling
 * thread and clears the pending sets that keep jobs from being queued twice. Each frame should run
 * BeginFrame, then Place or Keep, then EndFrame, which ages out textures not used lately.
 */
#include "platform/sdl/SvgRasterizer.h"

#include <SDL.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/services/Log.h"
#include "platform/sdl/PicturePainter.h"

namespace platform {
namespace {

// Cairo keeps premultiplied alpha; SDL's software renderer only blends straight alpha.
void Unpremultiply(uint32_t* pixels, size_t count) {
  // Each colour channel is divided by alpha with rounding: alpha 128 and a stored 64 give (64 *
  // 255 + 64) / 128 = 128. Alpha 0 would divide by zero and alpha 255 changes nothing, so both are
  // skipped. The cap at 255 stops a channel larger than its alpha from spilling into its
  // neighbour.
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    const uint32_t a = p >> 24;
    if (a == 0 || a == 255) continue;
    auto channel = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    pixels[i] = (a << 24) | (channel((p >> 16) & 0xff) << 16) | (channel((p >> 8) & 0xff) << 8) | channel(p & 0xff);
  }
}

// The test is symmetric, so a texture may be larger or smaller than wanted by the same factor. The
// wanted size must not be zero.
bool Near(int have, int want) {
  const float r = static_cast<float>(have) / static_cast<float>(want);
  return r <= SvgRasterizer::kReuseRatio && r >= 1.0f / SvgRasterizer::kReuseRatio;
}

// An asset without a slash belongs to the root folder, written as an empty string.
std::string FolderOf(const std::string& asset) {
  const size_t slash = asset.rfind('/');
  return slash == std::string::npos ? std::string() : asset.substr(0, slash);
}

// Uploads per frame: each is a copy of the picture into a texture; a folder's worth at once
// would cost a frame of its own.
constexpr size_t kUploadsPerFrame = 6;

}  // namespace

// Rasters pictures on its own thread with its own librsvg handles (a handle is not shared
// between threads); the results wait as surfaces until the drawing thread takes them.
class SvgRasterizer::Worker {
 public:
  Worker(std::string root, bool premultiplied)
      : root_(std::move(root)), premultiplied_(premultiplied), thread_([this] { Run(); }) {}
  ~Worker() {
    {
      // The flag is set under the lock so that Run cannot miss it between testing its condition
      // and going to sleep. A job already being worked on is finished before the join; jobs still
      // queued are dropped.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // After the join nothing else touches these members. Surfaces nobody took still belong to the
    // worker and are freed here.
    for (Done& d : done_) SDL_FreeSurface(d.surface);
    for (auto& [name, doc] : documents_) {
      if (doc.handle) g_object_unref(doc.handle);
    }
  }

  void Push(Job job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
  }

  // Results leave in the order they were made, so a folder's end mark comes after all of its
  // pictures even when the limit spreads them over several frames.
  std::vector<Done> Take(size_t limit) {
    std::lock_guard lock(mutex_);
    std::vector<Done> out;
    while (!done_.empty() && out.size() < limit) {
      out.push_back(std::move(done_.front()));
      done_.pop_front();
    }
    return out;
  }

  void WaitIdle() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, because Run removes a job before working on it; busy_ covers
    // that gap. On return the results are already in done_.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      // The lock is released while rastering so that Push and Take do not make the drawing thread
      // wait for a picture. documents_ needs no lock, as only this thread uses it until the join.
      lock.unlock();
      std::vector<Done> results = Work(job);
      lock.lock();
      // Results are stored and busy_ is cleared under the same lock, so WaitIdle cannot return
      // before the results can be taken.
      for (Done& d : results) done_.push_back(std::move(d));
      busy_ = false;
      if (jobs_.empty()) idle_.notify_all();
    }
  }

  std::vector<Done> Work(const Job& job) {
    std::vector<Done> out;
    // A turn works from pixels that are already rastered and reads no file. The result is
    // delivered even if the surface is null, because TakeFinished must still release the texture
    // held for it.
    if (job.upright) {
      out.push_back({job, TurnSurface(job.uprightPixels, job.width, job.height, job.uprightPitch, job.angleStep,
                                      job.flipX),
                     true, job});
      return out;
    }
    SDL_Surface* first = RenderSurface(documents_, root_, job.asset, job.width, job.height,
                                       static_cast<float>(job.angleStep) * kAngleStep, job.flipX, premultiplied_);
    // For a whole folder the requested picture goes first but does not finish the job; the end
    // mark below does.
    out.push_back({job, first, !job.wholeFolder, job});
    if (!job.wholeFolder) return out;
    const Document& shown = Load(documents_, root_, job.asset);
    if (shown.handle) {
      // The other pictures follow the scale of the requested one. If a 100x50 document is wanted
      // at 200x100, both factors are 2 and a 30x40 neighbour is rastered at 60x80.
      const double sx = job.width / shown.width, sy = job.height / shown.height;
      std::error_code ec;
      const std::string folder = FolderOf(job.asset);
      // With the error code, a folder that cannot be opened gives an empty range instead of
      // throwing, and the end mark is still sent.
      for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(root_) / folder, ec)) {
        if (file.path().extension() != ".svg") continue;
        const std::string asset = (folder.empty() ? "" : folder + "/") + file.path().filename().string();
        if (asset == job.asset) continue;
        const Document& doc = Load(documents_, root_, asset);
        if (!doc.handle) continue;
        Job each{asset, std::max(1, static_cast<int>(std::lround(doc.width * sx))),
                 std::max(1, static_cast<int>(std::lround(doc.height * sy))), 0, false, true, nullptr};
        out.push_back({each, RenderSurface(documents_, root_, asset, each.width, each.height, 0, false, premultiplied_),
                       false, job});
      }
    }
    // Sent even when the requested picture could not be loaded; otherwise the folder would stay
    // pending for good. Only the job's asset is cleared, so the request keeps the key needed for
    // the bookkeeping.
    out.push_back({job, nullptr, true, job});  // marks the folder as done
    out.back().job.asset.clear();
    return out;
  }

  std::string root_;
  bool premultiplied_;
  Documents documents_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  std::deque<Done> done_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

// No worker is started here; SetPolicy does that when asked. With a null renderer Place returns
// nothing, while Rasterize still works because it makes no texture.
SvgRasterizer::SvgRasterizer(SDL_Renderer* renderer, std::string assetRoot)
    : renderer_(renderer), assetRoot_(std::move(assetRoot)) {}

SvgRasterizer::~SvgRasterizer() {
  // The worker goes first: joining it ends any read of texture pixels before Clear destroys the
  // textures.
  worker_.reset();
  Clear();
  for (auto& [name, doc] : documents_) {
    if (doc.handle) g_object_unref(doc.handle);
  }
}

void SvgRasterizer::Clear() {
  // The worker may be reading an upright texture in place.
  if (worker_) worker_->WaitIdle();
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

// Failures are cached too, as a Document with a null handle, so a broken file is read and logged
// once per map. Each thread passes its own map, and the map's owner unreferences the handles.
SvgRasterizer::Document& SvgRasterizer::Load(Documents& documents, const std::string& root, const std::string& asset) {
  auto it = documents.find(asset);
  if (it != documents.end()) return it->second;
  Document doc;
  const std::string path = root + "/" + asset;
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
    // Callers divide by the document's size, so a picture without a positive size is stored as
    // unreadable.
    if (w <= 0 || h <= 0) {
      engine::Log::Error("picture " + path + " has no size");
      g_object_unref(handle);
    } else {
      doc.handle = handle;
      doc.width = w;
      doc.height = h;
    }
  }
  return documents.emplace(asset, doc).first->second;
}

// Returns a surface the caller must free, or null on failure. The picture is first drawn upright
// at the given size, then turned or flipped into a second, larger surface if needed, and finally
// converted to straight alpha unless premultiplied is set.
SDL_Surface* SvgRasterizer::RenderSurface(Documents& documents, const std::string& root, const std::string& asset,
                                          int width, int height, float degrees, bool flipX, bool premultiplied) {
  Document& doc = Load(documents, root, asset);
  if (!doc.handle) return nullptr;
  width = std::clamp(width, 1, kMaxSide);
  height = std::clamp(height, 1, kMaxSide);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_FillRect(surface, nullptr, 0);
  // Cairo draws straight into the SDL surface's memory, since both formats are 32-bit words with
  // alpha in the top byte. The cairo surface must therefore be destroyed before the SDL surface is
  // freed.
  cairo_surface_t* upright = cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels),
                                                                 CAIRO_FORMAT_ARGB32, width, height, surface->pitch);
  cairo_t* cr = cairo_create(upright);
  // The two axes scale separately, so a request with another aspect stretches the picture to fill
  // it.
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
    // At 30 degrees a 200x100 picture needs ceil(173.2 + 50) + 2 = 226 by ceil(100 + 86.6) + 2 =
    // 189 pixels.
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
      // Cairo applies the last call to the picture first: its centre moves to the origin, it is
      // flipped, then turned, then moved to the middle of the target. Changing the order would
      // turn it about a corner or reverse the turn of flipped pictures.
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
  // Goes row by row because the pitch may be wider than the pixels in a row.
  for (int y = 0; y < surface->h && !premultiplied; ++y) {
    Unpremultiply(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch),
                  static_cast<size_t>(surface->w));
  }
  return surface;
}

// Works on the calling thread with the rasterizer's own documents and leaves the texture cache
// alone. The output has four bytes per pixel in R, G, B, A order with no padding between rows; on
// failure it is left untouched.
bool SvgRasterizer::Rasterize(const std::string& asset, int width, int height, RgbaImage& out) {
  SDL_Surface* surface = RenderSurface(documents_, assetRoot_, asset, width, height);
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

void SvgRasterizer::SetPolicy(Policy policy) {
  // Textures of the old kind would be drawn the wrong way.
  worker_.reset();
  // Jobs dropped with the old worker will never report back, so their pending marks must go too,
  // or the same pictures could not be requested again.
  pending_.clear();
  assetsPending_.clear();
  foldersPending_.clear();
  prefetched_.clear();
  Clear();
  policy_ = policy;
  if (policy_.inBackground) worker_ = std::make_unique<Worker>(assetRoot_, policy_.painted);
}

// Accepts only the kind of texture CreateTexture makes. The pointer is used after the unlock, so
// it depends on the texture staying alive; TurnedWhenStill ensures that by raising held.
bool SvgRasterizer::ReadPixels(SDL_Texture* texture, const uint32_t*& pixels, int& width, int& height, int& pitch) {
  Uint32 format = 0;
  int access = 0;
  if (!texture || SDL_QueryTexture(texture, &format, &access, &width, &height) != 0 ||
      access != SDL_TEXTUREACCESS_STREAMING || format != SDL_PIXELFORMAT_ARGB8888) {
    return false;
  }
  void* data = nullptr;
  // A software renderer's streaming texture is locked in place: no copy, nothing to write back.
  if (SDL_LockTexture(texture, nullptr, &data, &pitch) != 0) return false;
  SDL_UnlockTexture(texture);
  pixels = static_cast<const uint32_t*>(data);
  return true;
}

SDL_Texture* SvgRasterizer::CreateTexture(int width, int height) {
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

// Returns the closest cached size with the same angle step and flip, or null. Distance is measured
// in logarithms, so half and double count the same: for 100x100, a 95x95 entry (0.10) beats a
// 110x110 one (0.19). With exact set, each side must also be within kSnapPixels.
SvgRasterizer::Entry* SvgRasterizer::Find(const std::string& asset, int width, int height, int angleStep, bool flipX,
                                          bool exact) {
  auto it = textures_.find(asset);
  if (it == textures_.end()) return nullptr;
  Entry* best = nullptr;
  float bestError = 1e9f;
  for (Entry& e : it->second) {
    if (e.angleStep != angleStep || e.flipX != flipX) continue;
    if (!Near(e.width, width) || !Near(e.height, height)) continue;
    if (exact && (std::abs(e.width - width) > kSnapPixels || std::abs(e.height - height) > kSnapPixels)) continue;
    const float error = std::abs(std::log(static_cast<float>(e.width) / width)) +
                        std::abs(std::log(static_cast<float>(e.height) / height));
    if (error < bestError) {
      bestError = error;
      best = &e;
    }
  }
  return best;
}

// Takes over the surface and frees it whether or not the upload works. The entry keeps the
// requested size apart from the texture's, because a turned texture is larger than the picture in
// it.
SvgRasterizer::Entry* SvgRasterizer::Upload(const std::string& asset, SDL_Surface* surface, int width, int height,
                                            int angleStep, bool flipX, bool sticky) {
  SDL_Texture* texture = nullptr;
  // Painted textures are streaming ones so that ReadPixels can later hand their pixels to the
  // worker for turning.
  if (policy_.painted) {
    texture = CreateTexture(surface->w, surface->h);
    if (texture) SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch);
  } else {
    texture = SDL_CreateTextureFromSurface(renderer_, surface);
  }
  const int tw = surface->w, th = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  ++renderCount_;
  auto& entries = textures_[asset];
  entries.push_back({width, height, angleStep, flipX, texture, tw, th, frame_, sticky});
  return &entries.back();
}

SvgRasterizer::Placed SvgRasterizer::Place(const std::string& asset, int width, int height, float degrees, bool flipX,
                                           bool sizeVaries) {
  if (!renderer_ || width <= 0 || height <= 0) return {};
  width = std::min(width, kMaxSide);
  height = std::min(height, kMaxSide);
  const int angleStep = AngleStep(degrees);
  if (policy_.inBackground) {
    if (!sizeVaries) return PlaceInBackground(asset, width, height, angleStep, degrees, flipX, false);
    // The nearest rung of the size ladder, scaled to the quad.
    const float longest = static_cast<float>(std::max(width, height));
    // Rounding the logarithm picks the nearest power of kSizeStep, so a picture that keeps growing
    // or shrinking reuses a few sizes. If the step were 2, 100x50 would be rastered at 128x64 and
    // its drawn width multiplied by 100/128 below.
    const float rung = std::pow(kSizeStep, std::round(std::log(longest) / std::log(kSizeStep)));
    const int w = std::max(1, static_cast<int>(std::lround(width * rung / longest)));
    const int h = std::max(1, static_cast<int>(std::lround(height * rung / longest)));
    Placed placed = PlaceInBackground(asset, w, h, angleStep, degrees, flipX, true);
    placed.drawWidth *= static_cast<float>(width) / static_cast<float>(w);
    placed.drawHeight *= static_cast<float>(height) / static_cast<float>(h);
    return placed;
  }
  Entry* best = Find(asset, width, height, angleStep, flipX);
  if (!best) {
    // Uses the snapped angle, not the raw one, so that all angles falling on one step share a
    // texture. The turn is already in the pixels, so the caller has nothing left to turn.
    SDL_Surface* surface = RenderSurface(documents_, assetRoot_, asset, width, height, angleStep * kAngleStep, flipX);
    if (!surface) return {};
    best = Upload(asset, surface, width, height, angleStep, flipX, false);
    if (!best) return {};
  }
  best->lastUsed = frame_;
  return Fit(*best, width, height);
}

int SvgRasterizer::AngleStep(float degrees) {
  const int steps = static_cast<int>(std::lround(360.0f / kAngleStep));
  // The remainder keeps the sign in C++, so one step backwards gives -1 and is wrapped to steps -
  // 1; a full turn gives 0.
  const int step = static_cast<int>(std::lround(degrees / kAngleStep)) % steps;
  return step < 0 ? step + steps : step;
}

// Marks a picture's textures as used without drawing it, so that EndFrame does not drop them. It
// never requests a missing upright picture, but may queue a turned copy of one that has the right
// size.
void SvgRasterizer::Keep(const std::string& asset, int width, int height, float degrees, bool flipX) {
  if (!renderer_ || width <= 0 || height <= 0 || unreadable_.count(asset)) return;
  width = std::min(width, kMaxSide);
  height = std::min(height, kMaxSide);
  const int angleStep = AngleStep(degrees);
  // Stays false without a background policy, as only NearestUpright sets it. That keeps
  // TurnedWhenStill, which needs the worker, out of reach there.
  bool exact = false;
  Entry* upright = policy_.inBackground ? NearestUpright(asset, width, height, exact) : Find(asset, width, height, 0, false);
  if (upright) upright->lastUsed = frame_;
  if (angleStep == 0 && !flipX) return;
  if (Entry* turned = Find(asset, width, height, angleStep, flipX, policy_.inBackground)) {
    turned->lastUsed = frame_;
  } else if (policy_.painted && upright && exact) {
    TurnedWhenStill(asset, *upright, angleStep, flipX);
  }
}

// Unlike Find it has no limit on the size difference, since any upright picture is better than a
// gap. The exact flag tells whether the best one can be used as it is.
SvgRasterizer::Entry* SvgRasterizer::NearestUpright(const std::string& asset, int width, int height, bool& exact) {
  exact = false;
  auto it = textures_.find(asset);
  if (it == textures_.end()) return nullptr;
  Entry* best = nullptr;
  int bestError = 0;
  for (Entry& e : it->second) {
    if (e.angleStep != 0 || e.flipX) continue;
    const int error = std::abs(e.width - width) + std::abs(e.height - height);
    if (!best || error < bestError) {
      best = &e;
      bestError = error;
    }
  }
  exact = best && std::abs(best->width - width) <= kSnapPixels && std::abs(best->height - height) <= kSnapPixels;
  return best;
}

SvgRasterizer::Entry* SvgRasterizer::TurnedWhenStill(const std::string& asset, Entry& upright, int angleStep,
                                                     bool flipX) {
  const auto key = std::make_tuple(asset, angleStep, flipX);
  // Noted before any early return, so that the next frame can see the same angle was wanted twice
  // running. A picture whose angle step changes every frame is never queued.
  turnedThisFrame_.insert(key);
  if (!turnedLastFrame_.count(key) || turnsThisFrame_ >= kTurnsPerFrame) return nullptr;
  Job job{asset, upright.width, upright.height, angleStep, flipX, false, nullptr};
  if (pending_.count(job.Key())) return nullptr;
  PicturePainter::Source source;
  // The worker takes the job's width and height as the size of the pixel block, so an entry whose
  // texture has other dimensions must not be passed on.
  if (!ReadPixels(upright.texture, source.pixels, source.width, source.height, source.pitch) ||
      source.width != upright.width || source.height != upright.height) {
    return nullptr;
  }
  // Read where it lies rather than copied: a fresh copy of an animal cost the drawing thread up
  // to a millisecond of page faults. The texture is never written again, and it stays while held.
  job.upright = upright.texture;
  job.uprightPixels = source.pixels;
  job.uprightPitch = source.pitch;
  // While held is above zero EndFrame will not destroy the texture. Release lowers it again once
  // the turn has been taken back.
  ++upright.held;
  ++turnsThisFrame_;
  // Not through Request: turning never holds up the asset's next raster.
  pending_.insert(job.Key());
  worker_->Push(std::move(job));
  return nullptr;
}

SDL_Surface* SvgRasterizer::TurnSurface(const uint32_t* pixels, int width, int height, int pitch, int angleStep,
                                        bool flipX) {
  const double radians = angleStep * kAngleStep * 3.14159265358979323846 / 180.0;
  const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
  // The bounding box of the turned picture plus a pixel each side for the smoothed edge, with
  // the same parity as the picture's sides so that both land on the same pixel grid.
  auto side = [](double extent, int own) {
    int n = static_cast<int>(std::ceil(extent)) + 2;
    // With a picture side of 101 and an extent of 223.2, the side is 224 + 2 = 226; 226 - 101 is
    // odd, so it becomes 227.
    if ((n - own) % 2 != 0) ++n;
    return std::min(kMaxSide, n);
  };
  const int w = side(width * c + height * s, width);
  const int h = side(width * s + height * c, height);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_FillRect(surface, nullptr, 0);
  PicturePainter::Paint(surface, {0, 0, w, h}, {pixels, width, height, pitch},
                        {w / 2.0f, h / 2.0f, static_cast<float>(width), static_cast<float>(height),
                         static_cast<float>(angleStep) * kAngleStep, flipX});
  return surface;
}

SvgRasterizer::Placed SvgRasterizer::Fit(const Entry& e, int width, int height) const {
  // A texture a pixel or two off the request is drawn at its own size: the same picture to the
  // eye, and a plain copy instead of a scaled one for a software renderer.
  if (policy_.inBackground && std::abs(e.width - width) <= kSnapPixels && std::abs(e.height - height) <= kSnapPixels) {
    return {e.texture, static_cast<float>(e.textureWidth), static_cast<float>(e.textureHeight)};
  }
  // A cached texture of a slightly different size is scaled to the requested one.
  return {e.texture, e.textureWidth * (static_cast<float>(width) / e.width),
          e.textureHeight * (static_cast<float>(height) / e.height)};
}

// Never rasters on the calling thread. It prefers a finished turned texture, then the nearest
// upright one with the turn left to the caller, and returns nothing if no size of the picture
// exists yet.
SvgRasterizer::Placed SvgRasterizer::PlaceInBackground(const std::string& asset, int width, int height, int angleStep,
                                                       float degrees, bool flipX, bool sizeVaries) {
  if (unreadable_.count(asset)) return {};
  const bool turned = angleStep != 0 || flipX;
  if (turned && policy_.painted) {
    if (Entry* e = Find(asset, width, height, angleStep, flipX, true)) {
      e->lastUsed = frame_;
      return Fit(*e, width, height);
    }
  }
  bool exact = false;
  Entry* upright = NearestUpright(asset, width, height, exact);
  if (!exact) {
    // Rastered at exactly this size; meanwhile the same picture at another size stands in.
    incomplete_ = true;
    ++standIns_;
    const std::string folder = FolderOf(asset);
    const auto done = prefetched_.find(folder);
    // The width recorded at the last prefetch stands for the folder's scale. If this picture was
    // made 100 wide and is now wanted at 150, its neighbours are taken to have changed as well and
    // the folder is rastered again.
    const bool scaleChanged = done != prefetched_.end() && done->second.count(asset) &&
                              std::abs(done->second.at(asset) - width) > kSnapPixels;
    // A picture whose size keeps changing has no scale for its folder to follow.
    if (!sizeVaries && foldersPending_.count(folder) == 0 && (done == prefetched_.end() || scaleChanged)) {
      PrefetchFolder(asset, width, height);
    } else if (foldersPending_.count(folder) == 0 && assetsPending_.count(asset) == 0) {
      // Held back while the folder is pending, because that job may already bring this picture,
      // and while another raster of the same asset is on its way.
      Request({asset, width, height, 0, false, false, nullptr});
    }
    if (!upright) return {};
  }
  upright->lastUsed = frame_;
  if (turned && policy_.painted && exact) {
    if (Entry* still = TurnedWhenStill(asset, *upright, angleStep, flipX)) {
      still->lastUsed = frame_;
      return Fit(*still, width, height);
    }
  }
  Placed placed = Fit(*upright, width, height);
  placed.turnDegrees = turned ? degrees : 0.0f;
  placed.flipX = flipX;
  return placed;
}

void SvgRasterizer::Request(Job job) {
  // The key stays in pending_ until TakeFinished sees the job end, so asking again every frame
  // queues nothing new.
  if (!pending_.insert(job.Key()).second) return;
  assetsPending_.insert(job.asset);
  worker_->Push(std::move(job));
}

void SvgRasterizer::PrefetchFolder(const std::string& asset, int width, int height) {
  const std::string folder = FolderOf(asset);
  foldersPending_.insert(folder);
  // This also creates the folder's record, which tells PlaceInBackground that a prefetch has
  // already been made.
  prefetched_[folder].clear();
  // What was rastered ahead of use at the old scale ages out like anything else now.
  for (auto& [name, entries] : textures_) {
    if (FolderOf(name) != folder) continue;
    for (Entry& e : entries) e.sticky = false;
  }
  Request({asset, width, height, 0, false, true, nullptr});
}

void SvgRasterizer::TakeFinished(size_t limit) {
  if (!worker_) return;
  for (Done& d : worker_->Take(limit)) {
    // The bookkeeping comes before any of the skips below, so that failed jobs also clear their
    // marks and release their texture.
    if (d.finishesJob) {
      pending_.erase(d.request.Key());
      if (!d.request.upright) assetsPending_.erase(d.request.asset);
      if (d.request.upright) Release(d.request);
    }
    if (d.request.wholeFolder && d.finishesJob) foldersPending_.erase(FolderOf(d.request.asset));
    if (d.job.asset.empty()) continue;  // the folder's end mark
    if (!d.surface) {
      if (d.job.upright) continue;  // out of memory, not a broken picture
      // A neighbour that fails during a prefetch is not marked yet; that happens only if it is
      // requested itself and fails again.
      if (!d.job.wholeFolder || d.job.asset == d.request.asset) unreadable_.insert(d.job.asset);
      continue;
    }
    if (d.job.wholeFolder) prefetched_[FolderOf(d.job.asset)][d.job.asset] = d.job.width;
    bool exact = false;
    const bool have = d.job.upright
                          ? Find(d.job.asset, d.job.width, d.job.height, d.job.angleStep, d.job.flipX, true) != nullptr
                          : NearestUpright(d.job.asset, d.job.width, d.job.height, exact) && exact;
    // The same picture may have arrived through another job, for example a single request and a
    // folder prefetch. The spare surface is freed here because Upload will not take it over.
    if (have) {
      SDL_FreeSurface(d.surface);
      continue;
    }
    Upload(d.job.asset, d.surface, d.job.width, d.job.height, d.job.angleStep, d.job.flipX, d.job.wholeFolder);
  }
}

// Finds the entry by its texture. It may be gone after Clear, and then there is nothing to
// release.
void SvgRasterizer::Release(const Job& turn) {
  auto it = textures_.find(turn.asset);
  if (it == textures_.end()) return;
  for (Entry& e : it->second) {
    if (e.texture == turn.upright && e.held > 0) --e.held;
  }
}

void SvgRasterizer::BeginFrame() {
  incomplete_ = false;
  turnsThisFrame_ = 0;
  // Runs before the frame's Place calls so that new textures can be used at once.
  TakeFinished(kUploadsPerFrame);
}

void SvgRasterizer::FinishBackgroundWork() {
  if (!worker_) return;
  worker_->WaitIdle();
  // The largest size_t means no limit, so everything finished is uploaded in one go.
  TakeFinished(static_cast<size_t>(-1));
}

void SvgRasterizer::EndFrame(int keepFrames) {
  ++frame_;
  turnedLastFrame_ = std::move(turnedThisFrame_);
  // A moved-from set has no guaranteed contents, so it is emptied before the next frame fills it.
  turnedThisFrame_.clear();
  for (auto it = textures_.begin(); it != textures_.end();) {
    auto& entries = it->second;
    std::erase_if(entries, [&](const Entry& e) {
      const bool plain = e.angleStep == 0 && !e.flipX;
      if (e.sticky || e.held > 0) return false;
      // Turned or flipped copies go after at most two idle frames. With keepFrames at 60, a
      // texture last used in frame 10 is destroyed when the counter reaches 71 if upright, but at
      // 13 if turned.
      if (frame_ - e.lastUsed <= static_cast<uint64_t>(plain ? keepFrames : std::min(keepFrames, 2))) return false;
      SDL_DestroyTexture(e.texture);
      return true;
    });
    it = entries.empty() ? textures_.erase(it) : std::next(it);
  }
}

}  // namespace platform
