#include "platform/sdl/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <utility>

#include "engine/services/Log.h"
#include "platform/services/WorkerThread.h"

namespace platform {
namespace {

// SDL_ttf keeps one FreeType library for every font of the process, and FreeType wants the
// opening and closing of faces on a shared library (and its start and end) never to overlap.
std::mutex& FontLock() {
  // Built at the first call, which the language makes safe to reach from two threads at once. The
  // lock is not recursive, so code holding it must not create or destroy another TextRenderer or
  // call Font for a face that is not open yet.
  static std::mutex lock;
  return lock;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Asks fontconfig for a family; empty when the best match is some other family.
TextRenderer::Face FcMatch(const std::string& family) {
  TextRenderer::Face face;
  // The regular pass comes first because the bold pass compares its file with it. A failed query
  // or a foreign family in either pass gives an empty Face, even when the regular file was already
  // found.
  for (int bold = 0; bold < 2; ++bold) {
    const std::string pattern = family + (bold ? ":bold" : "");
    const std::string command = "fc-match -f '%{family}|%{file}|%{index}' '" + pattern + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    char buffer[1024] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    ::pclose(pipe);
    const std::string line(buffer, n);
    // The first and last separators bound the path: in "DejaVu Sans|/x/y.ttf|0" they enclose
    // "/x/y.ttf", and the number after the last one is the face index. Equal positions mean there
    // was only one separator.
    const size_t a = line.find('|'), b = line.rfind('|');
    if (a == std::string::npos || a == b) return {};
    // A substring test, since fontconfig may list several names for one family, separated by
    // commas.
    if (line.substr(0, a).find(family) == std::string::npos) return {};
    const std::string file = line.substr(a + 1, b - a - 1);
    const int index = std::atoi(line.c_str() + b + 1);
    if (!FileExists(file)) return {};
    if (bold) {
      // The same file for both weights is taken as having no bold of its own; bold stays empty and
      // Font then uses the synthetic style.
      if (file != face.regular) {
        face.bold = file;
        face.boldIndex = index;
      }
    } else {
      face.regular = file;
      face.regularIndex = index;
    }
  }
  return face;
}

// Builds a Face from fixed paths, leaving both collection indices at 0. Without the regular file
// the result is empty and the bold path is not looked at; without the bold file only bold stays
// empty.
TextRenderer::Face Known(const std::string& regular, const std::string& bold) {
  TextRenderer::Face face;
  if (!FileExists(regular)) return face;
  face.regular = regular;
  if (FileExists(bold)) face.bold = bold;
  return face;
}

// Decodes leniently: a bad lead byte or a broken sequence yields U+FFFD and skips just one byte,
// so decoding picks up again at the next valid character. For example C3 A9 gives 3 from the lead
// byte, then (3 << 6) | 0x29 = 0xE9, which is é.
std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xe0) == 0xc0) {
      cp = c & 0x1f;
      extra = 1;
    } else if ((c & 0xf0) == 0xe0) {
      cp = c & 0x0f;
      extra = 2;
    } else if ((c & 0xf8) == 0xf0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      // The bounds test comes first, so a sequence cut off by the end of the string is never read
      // past it.
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    }
    if (!valid) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += 1 + extra;
  }
  return out;
}

// The inverse of DecodeUtf8, used to build the text of each run. U+1D25 takes the three-byte
// branch: 0xE0 | 1, 0x80 | 0x34, 0x80 | 0x25, so E1 B4 A5. A replacement character from decoding
// is written out as a real U+FFFD.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

// Straight-alpha "over" of src onto dst at (x, y); both ARGB8888. SDL's own blit darkens edges
// when the destination is transparent, which shows as grey fringes around text.
void BlendOver(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
  for (int sy = 0; sy < src->h; ++sy) {
    const int dy = y + sy;
    if (dy < 0 || dy >= dst->h) continue;
    const auto* srow = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + sy * src->pitch);
    auto* drow = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + dy * dst->pitch);
    for (int sx = 0; sx < src->w; ++sx) {
      const int dx = x + sx;
      if (dx < 0 || dx >= dst->w) continue;
      const uint32_t s = srow[sx];
      const uint32_t sa = s >> 24;
      if (sa == 0) continue;
      const uint32_t d = drow[dx];
      const uint32_t da = d >> 24;
      // An opaque source or an empty destination needs no mixing. Past this point both alphas
      // count and sa is at least 1, so outA cannot be zero in the division below.
      if (sa == 255 || da == 0) {
        drow[dx] = s;
        continue;
      }
      // Each colour is weighted by its share of the resulting alpha. With sa = 128 over da = 255,
      // outA is 32640 + 32385 = 65025, so alpha stays 255, and a channel of 200 over 100 becomes
      // 9766500 / 65025 = 150. The sums stay below 255 * 65025, well within 32 bits.
      const uint32_t outA = sa * 255 + da * (255 - sa);  // scaled by 255
      auto mix = [&](int shift) {
        const uint32_t sc = (s >> shift) & 0xff, dc = (d >> shift) & 0xff;
        return ((sc * sa * 255 + dc * da * (255 - sa)) / outA) & 0xff;
      };
      drow[dx] = ((outA / 255) << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
    }
  }
}

// Takes ownership of its argument: the caller keeps only the returned surface, which may be the
// same one. A failed conversion gives null with the source already freed.
SDL_Surface* ToArgb(SDL_Surface* s) {
  if (!s) return nullptr;
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return converted;
}

// Clamps before scaling, so out-of-range colours saturate instead of wrapping: 0.5 gives 128 and
// 1.7 gives 255.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

// The order is the priority: FaceFor takes the first face that has a glyph, and index 0 sets the
// ascent and line spacing of every block. When the first family is absent, the next one found
// moves up to index 0.
std::vector<TextRenderer::Face> TextRenderer::SystemFaces() {
  std::vector<Face> faces;
  Face noto = Known("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc");
  if (noto.regular.empty()) noto = FcMatch("Noto Sans CJK JP");
  if (!noto.regular.empty()) faces.push_back(noto);
  Face sans = Known("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  if (sans.regular.empty()) sans = FcMatch("DejaVu Sans");
  if (!sans.regular.empty()) faces.push_back(sans);
  Face serif = Known("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf");
  if (serif.regular.empty()) serif = FcMatch("DejaVu Serif");
  if (!serif.regular.empty()) faces.push_back(serif);
  if (faces.empty()) {
    Face any = FcMatch("");
    if (!any.regular.empty()) faces.push_back(any);
  }
  return faces;
}

// Rasters labels on its own thread with a TextRenderer of its own, whose fonts only that thread
// uses; the results wait as surfaces until the drawing thread takes them.
class TextRenderer::Worker {
 public:
  // The inner renderer has no SDL_Renderer and no policy, so it only makes surfaces and never
  // starts a worker of its own.
  explicit Worker(std::vector<Face> faces) : fonts_(nullptr, std::move(faces)) {
    // The window is still opening: the fonts are ready before the first label is asked for.
    thread_.Post([this] { fonts_.Warm(); });
  }
  ~Worker() {
    // Once the thread is idle nothing can append to done_ any more, so the surfaces nobody
    // collected can be freed without the mutex.
    thread_.WaitIdle();
    for (Done& d : done_) SDL_FreeSurface(d.surface);
  }

  void Push(Job job) {
    thread_.Post([this, job = std::move(job)] {
      // Rastered before the mutex is taken, so Take on the drawing thread waits at most for an
      // append and not for a whole label.
      SDL_Surface* surface = fonts_.RenderSurface(job.utf8, job.style, job.horizontalAlign);
      std::lock_guard lock(mutex_);
      done_.push_back({job.key, job.place, surface});
    });
  }

  // Empties the list in one exchange. The caller now owns the surfaces and has to free or upload
  // each of them.
  std::vector<Done> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(done_, {});
  }

  void WaitIdle() { thread_.WaitIdle(); }

 private:
  TextRenderer fonts_;
  std::mutex mutex_;
  std::vector<Done> done_;
  WorkerThread thread_;  // last: stops before the fonts close
};

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::vector<Face> faces) : renderer_(renderer), faces_(std::move(faces)) {
  std::lock_guard lock(FontLock());
  if (TTF_Init() != 0) {
    engine::Log::Error(std::string("SDL_ttf: ") + TTF_GetError());
    // With no faces left ready() is false, and rendering, measuring and warming return early
    // instead of calling into a library that did not start.
    faces_.clear();
    return;
  }
  ttfStarted_ = true;
  if (faces_.empty()) engine::Log::Error("no font found: text will not be drawn");
}

TextRenderer::~TextRenderer() {
  // The worker goes first and before the lock is taken: its own TextRenderer locks FontLock while
  // being destroyed, which would deadlock here. Fonts are then closed before TTF_Quit, which is
  // called only to match a successful TTF_Init.
  worker_.reset();
  Clear();
  std::lock_guard lock(FontLock());
  for (auto& [key, open] : fonts_) TTF_CloseFont(open.font);
  fonts_.clear();
  if (ttfStarted_) TTF_Quit();
}

// Destroys every texture handed out so far. pending_ is left alone, so labels the worker still has
// in hand enter the emptied cache when they are taken in.
void TextRenderer::Clear() {
  for (auto& [key, entry] : cache_) {
    if (entry.rendered.texture) SDL_DestroyTexture(entry.rendered.texture);
  }
  cache_.clear();
  shownAt_.clear();
}

void TextRenderer::SetPolicy(Policy policy) {
  // Destroying the worker drops its uncollected results, so their keys must leave pending_ too; a
  // key left there would keep Render from ever asking for that label again.
  worker_.reset();
  pending_.clear();
  Clear();
  policy_ = policy;
  incomplete_ = false;
  if (policy_.inBackground && !faces_.empty()) worker_ = std::make_unique<Worker>(faces_);
}

void TextRenderer::Warm() {
  if (faces_.empty()) return;
  Font(0, 0, false, 0);
  Font(0, 0, true, 0);
}

// Returns the shared font of a face and weight, switched to the given size and outline. A later
// call for the same face and weight changes that same font, so metrics must be read before asking
// for another size or outline. A pixelSize of 0 keeps the current size, or opens at 16. `face`
// must be a valid index into faces_.
TTF_Font* TextRenderer::Font(int face, int pixelSize, bool bold, int outline) {
  const auto key = std::make_tuple(face, bold);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    const Face& f = faces_[face];
    const bool ownBold = bold && !f.bold.empty();
    if (pixelSize <= 0) pixelSize = 16;
    TTF_Font* font = nullptr;
    {
      std::lock_guard lock(FontLock());
      font = TTF_OpenFontIndex(ownBold ? f.bold.c_str() : f.regular.c_str(), pixelSize,
                               ownBold ? f.boldIndex : f.regularIndex);
    }
    // A failure is not remembered, so the next call tries to open the file again.
    if (!font) {
      engine::Log::Error("cannot open font " + f.regular + ": " + TTF_GetError());
      return nullptr;
    }
    if (bold && !ownBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    it = fonts_.emplace(key, OpenFont{font, pixelSize, 0}).first;
  }
  OpenFont& open = it->second;
  if (pixelSize > 0 && open.size != pixelSize) {
    if (TTF_SetFontSize(open.font, pixelSize) != 0) return nullptr;
    open.size = pixelSize;
  }
  if (open.outline != outline) {
    TTF_SetFontOutline(open.font, outline);
    open.outline = outline;
  }
  return open.font;
}

// Remembers the answer per codepoint, as probing walks the whole chain. Only the regular weight is
// probed and its answer serves bold too. A character no face has goes to face 0, which draws its
// missing-glyph shape.
int TextRenderer::FaceFor(uint32_t codepoint) {
  if (auto it = faceOfCodepoint_.find(codepoint); it != faceOfCodepoint_.end()) return it->second;
  int chosen = 0;
  for (int i = 0; i < static_cast<int>(faces_.size()); ++i) {
    TTF_Font* probe = Font(i, 0, false, 0);  // glyph coverage does not depend on the size
    if (probe && TTF_GlyphIsProvided32(probe, codepoint)) {
      chosen = i;
      break;
    }
  }
  faceOfCodepoint_.emplace(codepoint, chosen);
  return chosen;
}

std::vector<std::vector<TextRenderer::Run>> TextRenderer::Layout(const std::string& utf8) {
  // There is always at least one line, and a trailing '\n' adds an empty one that still counts
  // towards the block's height.
  std::vector<std::vector<Run>> lines(1);
  for (uint32_t cp : DecodeUtf8(utf8)) {
    if (cp == '\n') {
      lines.emplace_back();
      continue;
    }
    if (cp == '\r') continue;
    const int face = FaceFor(cp);
    auto& line = lines.back();
    if (line.empty() || line.back().face != face) line.push_back({face, {}});
    AppendUtf8(line.back().utf8, cp);
  }
  return lines;
}

SDL_Surface* TextRenderer::RenderSurface(const std::string& utf8, const Style& style, int horizontalAlign) {
  if (faces_.empty() || utf8.empty()) return nullptr;
  const int px = std::max(1, static_cast<int>(std::lround(style.fontSize)));
  // A fully transparent outline colour counts as no outline, so it adds no margin to the block.
  const int outline = style.outlineColor.a > 0 ? std::max(0, style.outlineWidth) : 0;
  TTF_Font* main = Font(0, px, style.bold, 0);
  if (!main) return nullptr;
  const int mainAscent = TTF_FontAscent(main);
  const int lineSkip = TTF_FontLineSkip(main);
  const SDL_Color fg{Byte(style.color.r), Byte(style.color.g), Byte(style.color.b), 255};
  const SDL_Color oc{Byte(style.outlineColor.r), Byte(style.outlineColor.g), Byte(style.outlineColor.b),
                     Byte(style.outlineColor.a)};

  struct Piece {
    SDL_Surface* inner = nullptr;
    SDL_Surface* outer = nullptr;
    int x = 0, dy = 0;
  };
  struct Line {
    std::vector<Piece> pieces;
    int width = 0;
  };
  std::vector<Line> lines;
  int blockWidth = 0;
  for (const auto& runs : Layout(utf8)) {
    Line line;
    for (const Run& run : runs) {
      TTF_Font* font = Font(run.face, px, style.bold, 0);
      if (!font) continue;
      Piece piece;
      piece.inner = ToArgb(TTF_RenderUTF8_Blended(font, run.utf8.c_str(), fg));
      if (!piece.inner) continue;
      // Measured before the same font is switched to its outline.
      piece.dy = mainAscent - TTF_FontAscent(font);
      if (outline > 0) {
        if (TTF_Font* outlined = Font(run.face, px, style.bold, outline)) {
          piece.outer = ToArgb(TTF_RenderUTF8_Blended(outlined, run.utf8.c_str(), oc));
        }
      }
      piece.x = line.width;
      line.width += piece.inner->w;
      line.pieces.push_back(piece);
    }
    if (!line.pieces.empty()) line.width += 2 * outline;
    blockWidth = std::max(blockWidth, line.width);
    lines.push_back(std::move(line));
  }
  main = Font(0, px, style.bold, 0);  // back from any outline the runs switched it to
  const int mainHeight = main ? TTF_FontHeight(main) : 0;
  // Lines are spaced by lineSkip and only the last one adds its full height: 3 lines with skip 30,
  // height 28 and outline 2 give 60 + 28 + 4 = 92.
  const int blockHeight = (static_cast<int>(lines.size()) - 1) * lineSkip + mainHeight + 2 * outline;
  SDL_Surface* block = nullptr;
  if (blockWidth > 0 && blockHeight > 0) {
    block = SDL_CreateRGBSurfaceWithFormat(0, blockWidth, blockHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    const int left = horizontalAlign == 1 ? (blockWidth - line.width) / 2 : horizontalAlign == 2 ? blockWidth - line.width : 0;
    const int top = static_cast<int>(i) * lineSkip;
    if (block) {
      // Every outline first, so a run's outline never covers its neighbour's letters.
      for (const Piece& p : line.pieces) {
        if (p.outer) BlendOver(block, p.outer, left + p.x, top + p.dy);
      }
      for (const Piece& p : line.pieces) BlendOver(block, p.inner, left + p.x + outline, top + p.dy + outline);
    }
    // Runs even when no block was created, since the pieces are owned here either way.
    for (Piece& p : line.pieces) {
      SDL_FreeSurface(p.inner);
      if (p.outer) SDL_FreeSurface(p.outer);
    }
  }
  return block;
}

namespace {

int PixelSize(float fontSize) { return std::max(1, static_cast<int>(std::lround(fontSize))); }

}  // namespace

// Adds up the same runs RenderSurface would draw, without any outline margin, so an outlined block
// is wider by twice its outline.
int TextRenderer::LineWidth(const std::string& line, float fontSize, bool bold) {
  if (faces_.empty()) return 0;
  const int px = PixelSize(fontSize);
  int width = 0;
  for (const auto& runs : Layout(line)) {
    for (const Run& run : runs) {
      TTF_Font* font = Font(run.face, px, bold, 0);
      int w = 0, h = 0;
      if (font && TTF_SizeUTF8(font, run.utf8.c_str(), &w, &h) == 0) width += w;
    }
  }
  return width;
}

int TextRenderer::LineSkip(float fontSize, bool bold) {
  TTF_Font* main = faces_.empty() ? nullptr : Font(0, PixelSize(fontSize), bold, 0);
  return main ? TTF_FontLineSkip(main) : 0;
}

int TextRenderer::LineHeight(float fontSize, bool bold) {
  TTF_Font* main = faces_.empty() ? nullptr : Font(0, PixelSize(fontSize), bold, 0);
  return main ? TTF_FontHeight(main) : 0;
}

// Rasters the whole block and throws it away, so the size includes the outline margin. Nothing is
// cached; repeated calls cost a full raster each.
engine::Vec2 TextRenderer::Measure(const std::string& utf8, const Style& style) {
  SDL_Surface* s = RenderSurface(utf8, style, 0);
  if (!s) return {};
  const engine::Vec2 size{static_cast<float>(s->w), static_cast<float>(s->h)};
  SDL_FreeSurface(s);
  return size;
}

// Holds everything that changes the pixels. The text colour's alpha is left out because
// RenderSurface draws with 255, so a fading label keeps hitting one entry.
std::string TextRenderer::CacheKey(const std::string& utf8, const Style& style, int horizontalAlign) {
  char key[160];
  std::snprintf(key, sizeof key, "|%d|%d|%d|%02x%02x%02x|%02x%02x%02x%02x|%d", static_cast<int>(std::lround(style.fontSize)),
                style.bold ? 1 : 0, horizontalAlign, Byte(style.color.r), Byte(style.color.g), Byte(style.color.b),
                Byte(style.outlineColor.r), Byte(style.outlineColor.g), Byte(style.outlineColor.b),
                Byte(style.outlineColor.a), style.outlineWidth);
  return utf8 + key;
}

// Takes ownership of the surface. Null gives an empty result and does not count as a render.
TextRenderer::Rendered TextRenderer::Upload(SDL_Surface* surface) {
  Rendered rendered;
  if (!surface) return rendered;
  rendered.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  rendered.width = surface->w;
  rendered.height = surface->h;
  SDL_FreeSurface(surface);
  if (rendered.texture) {
    SDL_SetTextureBlendMode(rendered.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(rendered.texture, SDL_ScaleModeLinear);
  }
  ++renderCount_;
  return rendered;
}

TextRenderer::Rendered TextRenderer::Render(const std::string& utf8, const Style& style, int horizontalAlign,
                                            uint64_t place) {
  if (!renderer_) return {};
  std::string key = CacheKey(utf8, style, horizontalAlign);
  if (auto it = cache_.find(key); it != cache_.end()) {
    it->second.lastUsed = frame_;
    if (place != 0 && worker_) shownAt_[place] = {std::move(key), frame_};
    return it->second.rendered;
  }
  if (!worker_) {
    const Rendered rendered = Upload(RenderSurface(utf8, style, horizontalAlign));
    // Text that draws nothing is cached too, with a null texture, so it is not laid out again each
    // frame.
    cache_.emplace(std::move(key), CacheEntry{rendered, frame_});
    return rendered;
  }
  incomplete_ = true;
  ++standIns_;
  // A label asked for every frame while it is being rastered is pushed once. The insert copies the
  // key before it is moved into the job.
  if (pending_.insert(key).second) worker_->Push({std::move(key), utf8, style, horizontalAlign, place});
  return StandIn(place);
}

TextRenderer::Rendered TextRenderer::StandIn(uint64_t place) {
  // Only a label that was at this place a frame ago: anything older may have been another one.
  const auto shown = place != 0 ? shownAt_.find(place) : shownAt_.end();
  // In frame 10 a record from frame 9 or 10 is accepted and one from frame 8 is refused.
  if (shown == shownAt_.end() || shown->second.frame + 1 < frame_) return {};
  const auto it = cache_.find(shown->second.key);
  if (it == cache_.end()) return {};
  it->second.lastUsed = frame_;
  shown->second.frame = frame_;
  return it->second.rendered;
}

void TextRenderer::TakeFinished() {
  if (!worker_) return;
  for (Done& d : worker_->Take()) {
    pending_.erase(d.key);
    // The newest raster for a place stands in there next, even if its text has moved on again
    // (a label typed out letter by letter is then one letter behind rather than blank).
    if (d.place != 0) {
      Shown& shown = shownAt_[d.place];
      shown.key = d.key;
      // Dated one frame back so StandIn accepts it in the coming frame; max keeps a newer date
      // that is already there.
      shown.frame = std::max(shown.frame, frame_ == 0 ? 0 : frame_ - 1);
    }
    if (cache_.count(d.key)) {
      SDL_FreeSurface(d.surface);
      continue;
    }
    cache_.emplace(std::move(d.key), CacheEntry{Upload(d.surface), frame_});
  }
}

void TextRenderer::BeginFrame() {
  // Cleared before drawing, so the flag reflects only the Render calls of this frame. Taking
  // results in creates textures, which ties this call to the drawing thread.
  incomplete_ = false;
  TakeFinished();
}

void TextRenderer::FinishBackgroundWork() {
  if (!worker_) return;
  worker_->WaitIdle();
  TakeFinished();
}

void TextRenderer::EndFrame(int keepFrames) {
  // Counted up before the ages are tested. With keepFrames = 120, a texture last used in frame 10
  // survives until the counter reaches 131.
  ++frame_;
  std::erase_if(shownAt_, [&](const auto& item) { return item.second.frame + 2 < frame_; });
  std::erase_if(cache_, [&](auto& item) {
    if (frame_ - item.second.lastUsed <= static_cast<uint64_t>(keepFrames)) return false;
    if (item.second.rendered.texture) SDL_DestroyTexture(item.second.rendered.texture);
    return true;
  });
}

}  // namespace platform
