#include "platform/services/GifClipFile.h"

#include <gif_lib.h>
#include <libimagequant.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace platform {
namespace {

constexpr unsigned kTransparentIndex = 255;
// The palette comes from every frame's colours at once; this speed keeps that under a tenth of a
// second for a whole clip without visible loss.
constexpr int kQuantiserSpeed = 8;

// GIF delays are counted in hundredths of a second.
int ToCentiseconds(int ms) { return std::clamp((ms + 5) / 10, 0, 65535); }

struct LiqAttr {
  liq_attr* p = liq_attr_create();
  ~LiqAttr() { if (p) liq_attr_destroy(p); }
};
struct LiqHistogram {
  liq_histogram* p;
  ~LiqHistogram() { if (p) liq_histogram_destroy(p); }
};
struct LiqImage {
  liq_image* p;
  ~LiqImage() { if (p) liq_image_destroy(p); }
};
struct LiqResult {
  liq_result* p = nullptr;
  ~LiqResult() { if (p) liq_result_destroy(p); }
};

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

bool PutLoopExtension(GifFileType* gif) {
  static const GifByteType kApp[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kApp, kApp) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Maps colours to the nearest palette entry, with a fixed 4 x 4 ordered dither: gradients keep no
// bands, and a pixel that does not change between frames keeps its index, so unchanged areas stay
// unchanged in the file (error diffusion would make them crawl). Lookups are cached per colour.
class PaletteMapper {
 public:
  PaletteMapper(const GifColorType* colours, unsigned count) : colours_(colours), count_(std::max(1u, count)) {
    cache_.assign(1u << 18, kUnmapped);
  }

  void Map(const engine::RasterImage& image, std::vector<uint8_t>& out) {
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    out.resize(static_cast<size_t>(image.width) * image.height);
    const uint8_t* p = image.rgba.data();
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x, p += 4) {
        const int offset = (kBayer[y & 3][x & 3] - 8) * kDitherSpread / 16;
        out[static_cast<size_t>(y) * image.width + x] = Nearest(Clamp(p[0] + offset), Clamp(p[1] + offset), Clamp(p[2] + offset));
      }
    }
  }

 private:
  static constexpr uint16_t kUnmapped = 0xffff;
  static constexpr int kDitherSpread = 6;  // the dither moves a colour by at most this much
  static int Clamp(int v) { return std::clamp(v, 0, 255); }

  uint8_t Nearest(int r, int g, int b) {
    // Six bits a channel: close enough that neighbours share an entry, fine enough for skin tones.
    const unsigned key = static_cast<unsigned>((r >> 2) << 12 | (g >> 2) << 6 | (b >> 2));
    uint16_t& slot = cache_[key];
    if (slot == kUnmapped) {
      const int cr = (r & ~3) + 2, cg = (g & ~3) + 2, cb = (b & ~3) + 2;
      int best = 0, bestDistance = INT32_MAX;
      for (unsigned i = 0; i < count_; ++i) {
        const int dr = cr - colours_[i].Red, dg = cg - colours_[i].Green, db = cb - colours_[i].Blue;
        // Weighted as the eye sees: green differences count most, blue least.
        const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
          bestDistance = distance;
          best = static_cast<int>(i);
        }
      }
      slot = static_cast<uint16_t>(best);
    }
    return static_cast<uint8_t>(slot);
  }

  const GifColorType* colours_;
  unsigned count_;
  std::vector<uint16_t> cache_;
};

// Writes the part of the frame that differs from the previous one; inside that rectangle, pixels
// that did not change are left transparent, which the encoder packs into almost nothing.
bool PutFrame(GifFileType* gif, const std::vector<uint8_t>& indices, const std::vector<uint8_t>& previous, int width,
              int height, int delayMs) {
  int left = 0, top = 0, right = width - 1, bottom = height - 1;
  const bool diff = previous.size() == indices.size();
  if (diff) {
    left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
      const size_t row = static_cast<size_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        if (indices[row + x] == previous[row + x]) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    // A frame identical to the last still needs its own display time: one pixel carries it.
    if (right < 0) left = right = top = bottom = 0;
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = ToCentiseconds(delayMs);
  control.TransparentColor = diff ? kTransparentIndex : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_OK) return false;
  const int w = right - left + 1, h = bottom - top + 1;
  if (EGifPutImageDesc(gif, left, top, w, h, false, nullptr) != GIF_OK) return false;
  std::vector<GifPixelType> line(static_cast<size_t>(w));
  for (int y = top; y <= bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * width;
    for (int x = left; x <= right; ++x) {
      const uint8_t index = indices[row + x];
      line[static_cast<size_t>(x - left)] = diff && index == previous[row + x] ? kTransparentIndex : index;
    }
    if (EGifPutLine(gif, line.data(), w) != GIF_OK) return false;
  }
  return true;
}

// Holds OpenMP (the quantiser's threads) to a number of threads for the calling thread while it
// lives. libgomp keeps the setting per thread, so no other thread sees it.
class QuantiserThreadLimit {
 public:
  explicit QuantiserThreadLimit(int threads) : previous_(omp_get_max_threads()) {
    omp_set_num_threads(std::max(1, threads));
  }
  ~QuantiserThreadLimit() { omp_set_num_threads(previous_); }
  QuantiserThreadLimit(const QuantiserThreadLimit&) = delete;
  QuantiserThreadLimit& operator=(const QuantiserThreadLimit&) = delete;

 private:
  int previous_;
};

// The frames of a clip as the screen shows them, each kept as the packed palette indices of the
// whole picture: a quarter of its colours unpacked, and a few percent packed. A frame becomes a
// picture only when it is about to show.
struct PackedMovieFrames {
  int width = 0;
  int height = 0;
  // R, G, B, A; entries no frame paints stay clear, and the first of them marks what no frame
  // covered yet.
  std::array<std::array<uint8_t, 4>, 256> palette{};
  std::vector<PackedPixels> frames;
  std::vector<int> delaysMs;

  static std::unique_ptr<PackedMovieFrames> Decode(GifFileType& gif, std::string* problem);
  std::shared_ptr<const engine::RasterImage> Picture(std::size_t index) const;
};

std::unique_ptr<PackedMovieFrames> PackedMovieFrames::Decode(GifFileType& gif, std::string* problem) {
  const ColorMapObject* map = gif.SColorMap;
  if (!map) {
    *problem = "no palette";
    return nullptr;
  }
  std::vector<GraphicsControlBlock> controls(static_cast<size_t>(gif.ImageCount));
  std::array<bool, 256> painted{};
  for (int i = 0; i < gif.ImageCount; ++i) {
    const SavedImage& saved = gif.SavedImages[i];
    if (saved.ImageDesc.ColorMap) {
      *problem = "a frame has a palette of its own";
      return nullptr;
    }
    GraphicsControlBlock& control = controls[static_cast<size_t>(i)];
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(&gif, i, &control);
    const size_t count = static_cast<size_t>(saved.ImageDesc.Width) * static_cast<size_t>(saved.ImageDesc.Height);
    for (size_t p = 0; p < count; ++p) {
      const int index = saved.RasterBits[p];
      if (index != control.TransparentColor && index < map->ColorCount) painted[static_cast<size_t>(index)] = true;
    }
  }
  const auto unpainted = std::find(painted.begin(), painted.end(), false);
  if (unpainted == painted.end()) {
    *problem = "every palette entry is painted, none is left for what no frame covers";
    return nullptr;
  }
  auto out = std::make_unique<PackedMovieFrames>();
  out->width = gif.SWidth;
  out->height = gif.SHeight;
  for (int i = 0; i < map->ColorCount && i < 256; ++i) {
    const GifColorType& c = map->Colors[i];
    if (painted[static_cast<size_t>(i)]) out->palette[static_cast<size_t>(i)] = {c.Red, c.Green, c.Blue, 255};
  }
  const auto uncovered = static_cast<uint8_t>(unpainted - painted.begin());
  const int width = gif.SWidth, height = gif.SHeight;
  std::vector<uint8_t> canvas(static_cast<size_t>(width) * height, uncovered);
  for (int i = 0; i < gif.ImageCount; ++i) {
    const SavedImage& saved = gif.SavedImages[i];
    const GraphicsControlBlock& control = controls[static_cast<size_t>(i)];
    const GifImageDesc& d = saved.ImageDesc;
    // Frames are drawn over what the previous ones left, inside the screen only.
    for (int y = 0; y < d.Height; ++y) {
      const int cy = d.Top + y;
      if (cy < 0 || cy >= height) continue;
      for (int x = 0; x < d.Width; ++x) {
        const int cx = d.Left + x;
        if (cx < 0 || cx >= width) continue;
        const int index = saved.RasterBits[static_cast<size_t>(y) * d.Width + x];
        if (index == control.TransparentColor || index >= map->ColorCount) continue;
        canvas[static_cast<size_t>(cy) * width + cx] = static_cast<uint8_t>(index);
      }
    }
    out->frames.emplace_back(canvas.data(), width, height, 1);
    out->delaysMs.push_back(control.DelayTime * 10);
  }
  return out;
}

std::shared_ptr<const engine::RasterImage> PackedMovieFrames::Picture(std::size_t index) const {
  std::vector<uint8_t> indices;
  if (index >= frames.size() || !frames[index].UnpackInto(indices)) return nullptr;
  auto image = std::make_shared<engine::RasterImage>();
  image->width = width;
  image->height = height;
  image->rgba.resize(indices.size() * 4);
  uint8_t* out = image->rgba.data();
  for (const uint8_t i : indices) {
    std::memcpy(out, palette[i].data(), 4);
    out += 4;
  }
  return image;
}

}  // namespace

engine::RasterImage GifClipFile::ScaleToWidth(const engine::RasterImage& image, int width) {
  if (image.empty() || width <= 0) return {};
  const int height = std::max(1, static_cast<int>(std::lround(static_cast<double>(image.height) * width / image.width)));
  return ScaleTo(image, width, height);
}

engine::RasterImage GifClipFile::ScaleTo(const engine::RasterImage& image, int width, int height) {
  engine::RasterImage out;
  if (image.empty() || width <= 0 || height <= 0) return out;
  if (image.width == width && image.height == height) return image;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * height * 4);
  const double sx = static_cast<double>(image.width) / width;
  const double sy = static_cast<double>(image.height) / height;
  // Each output pixel averages the source pixels its area covers (at least one), so thin lines
  // fade instead of flickering in and out between frames.
  for (int y = 0; y < height; ++y) {
    const int y0 = static_cast<int>(y * sy);
    const int y1 = std::max(y0 + 1, std::min(image.height, static_cast<int>(std::ceil((y + 1) * sy))));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(x * sx);
      const int x1 = std::max(x0 + 1, std::min(image.width, static_cast<int>(std::ceil((x + 1) * sx))));
      unsigned sum[4] = {0, 0, 0, 0};
      for (int yy = y0; yy < y1; ++yy) {
        const uint8_t* p = image.rgba.data() + (static_cast<size_t>(yy) * image.width + x0) * 4;
        for (int xx = x0; xx < x1; ++xx, p += 4) {
          for (int c = 0; c < 4; ++c) sum[c] += p[c];
        }
      }
      const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      uint8_t* q = out.rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
      for (int c = 0; c < 4; ++c) q[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  }
  return out;
}

bool GifClipFile::Write(const std::string& path, const std::vector<Frame>& frames, std::string* error,
                        int quantiserThreads) {
  if (frames.empty() || !frames.front().picture || frames.front().picture->empty()) return Fail(error, "no frames");
  const int width = frames.front().picture->width();
  const int height = frames.front().picture->height();
  // Frames are unpacked one at a time, once for the palette and once to be written, so a clip
  // never lies unpacked in memory all at once.
  engine::RasterImage image;
  const auto unpack = [&](const Frame& frame) {
    if (!frame.picture || !frame.picture->UnpackInto(image)) return false;
    if (image.width != width || image.height != height) image = ScaleTo(image, width, height);
    return true;
  };

  const QuantiserThreadLimit limit(quantiserThreads);
  LiqAttr attr;
  if (!attr.p) return Fail(error, "quantiser unavailable");
  // One palette entry stays free for "unchanged since the last frame".
  liq_set_max_colors(attr.p, kTransparentIndex);
  liq_set_speed(attr.p, kQuantiserSpeed);
  LiqHistogram histogram{liq_histogram_create(attr.p)};
  for (const Frame& frame : frames) {
    if (!unpack(frame)) return Fail(error, "missing frame");
    LiqImage liq{liq_image_create_rgba(attr.p, image.rgba.data(), width, height, 0)};
    if (!liq.p || liq_histogram_add_image(histogram.p, attr.p, liq.p) != LIQ_OK) return Fail(error, "quantiser refused a frame");
  }
  LiqResult result;
  if (liq_histogram_quantize(histogram.p, attr.p, &result.p) != LIQ_OK) return Fail(error, "quantiser found no palette");
  const liq_palette* palette = liq_get_palette(result.p);

  GifColorType colours[256] = {};
  for (unsigned i = 0; i < palette->count && i < kTransparentIndex; ++i) {
    colours[i] = {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
  }
  std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)> map(GifMakeMapObject(256, colours), &GifFreeMapObject);
  PaletteMapper mapper(colours, std::min<unsigned>(palette->count, kTransparentIndex));

  const std::string temporary = path + ".part";
  int code = 0;
  GifFileType* gif = EGifOpenFileName(temporary.c_str(), false, &code);
  if (!gif) return Fail(error, "cannot write " + temporary + ": " + GifErrorString(code));
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map.get()) == GIF_OK && PutLoopExtension(gif);
  std::vector<uint8_t> previous, indices(static_cast<size_t>(width) * height);
  for (size_t i = 0; ok && i < frames.size(); ++i) {
    ok = unpack(frames[i]);
    if (!ok) break;
    mapper.Map(image, indices);
    ok = PutFrame(gif, indices, previous, width, height, frames[i].delayMs);
    previous.swap(indices);
    indices.resize(previous.size());
  }
  if (!ok) code = gif->Error;
  const bool closed = EGifCloseFile(gif, &code) == GIF_OK;
  std::error_code ec;
  if (!ok || !closed) {
    std::filesystem::remove(temporary, ec);
    return Fail(error, std::string("cannot encode the clip: ") + GifErrorString(code));
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return Fail(error, "cannot replace " + path + ": " + ec.message());
  }
  return true;
}

std::shared_ptr<engine::ClipMovie> GifClipFile::Read(const std::string& path, std::string* error) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (!gif) {
    Fail(error, "cannot open " + path + ": " + GifErrorString(code));
    return nullptr;
  }
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> owner(gif, [](GifFileType* g) {
    int ignored = 0;
    DGifCloseFile(g, &ignored);
  });
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount <= 0 || gif->SWidth <= 0 || gif->SHeight <= 0) {
    Fail(error, "cannot read " + path + ": " + GifErrorString(gif->Error));
    return nullptr;
  }
  std::string problem;
  auto frames = PackedMovieFrames::Decode(*gif, &problem);
  if (!frames) {
    Fail(error, "cannot read " + path + ": " + problem);
    return nullptr;
  }
  auto movie = std::make_shared<engine::ClipMovie>();
  movie->path = path;
  for (int delayMs : frames->delaysMs) movie->frames.push_back({nullptr, delayMs});
  movie->unpack = [frames = std::shared_ptr<const PackedMovieFrames>(std::move(frames))](std::size_t index) {
    return frames->Picture(index);
  };
  return movie;
}

}  // namespace platform
