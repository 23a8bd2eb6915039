#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace platform {

// Draws UTF-8 text with SDL_ttf. The main face is Noto Sans CJK (Japanese and Latin); glyphs it
// lacks come from the next face of the chain that has them (DejaVu Sans, then DejaVu Serif, which
// is the one with U+1D25 ᴥ). A line is cut into runs of one face each, and the runs are laid out
// on the main face's baseline. Lines break at '\n' only: labels decide their own breaks.
//
// SDL_ttf fonts belong to one thread each: every TextRenderer opens fonts of its own, and fonts
// are opened and closed under one lock for all of them (they share FreeType's library object).
class TextRenderer {
 public:
  struct Face {
    std::string regular;      // font file
    int regularIndex = 0;     // face index inside a collection (.ttc)
    std::string bold;         // empty: the regular file with the synthetic bold style
    int boldIndex = 0;
  };

  struct Style {
    float fontSize = 24;      // pixels
    bool bold = false;
    engine::Color color = engine::Color::White();
    engine::Color outlineColor = engine::Color::Clear();
    int outlineWidth = 0;     // pixels
  };

  struct Rendered {
    SDL_Texture* texture = nullptr;  // null for empty text
    int width = 0, height = 0;
  };

  // The faces found on this machine: Noto Sans CJK JP, DejaVu Sans, DejaVu Serif (the ones that
  // exist), looked up at Debian's paths first and through fc-match otherwise.
  static std::vector<Face> SystemFaces();

  // `renderer` may be null when only RenderSurface/Measure are used.
  explicit TextRenderer(SDL_Renderer* renderer, std::vector<Face> faces = SystemFaces());
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  bool ready() const { return !faces_.empty(); }

  // A texture of the whole text block, lines aligned left (0), centre (1) or right (2) within
  // the block. Colours are baked in except the text colour's alpha, which the caller applies with
  // an alpha modulation so fades do not re-render. Valid until the next EndFrame.
  //
  // Without a Policy the text is rastered on the spot. With inBackground (the window) it is
  // rastered by a worker thread with fonts of its own, and until the raster is taken in (at a
  // later BeginFrame) Render returns a stand-in: the text last drawn at the same `place` (the
  // caller's key for where a label sits) in the frame before, so a counting score shows its
  // previous value for a frame, or nothing for a label that is new there.
  Rendered Render(const std::string& utf8, const Style& style, int horizontalAlign, uint64_t place = 0);

  struct Policy {
    bool inBackground = false;
  };
  void SetPolicy(Policy policy);
  const Policy& policy() const { return policy_; }
  // Takes in what the worker has rastered since the last frame.
  void BeginFrame();
  // True when the last frame drew a stand-in for a label still being rastered.
  bool incomplete() const { return incomplete_; }
  // How many stand-ins (or blanks) were drawn so far, to tell which label was one.
  uint64_t standIns() const { return standIns_; }
  // Waits for the worker and takes in everything it has rastered (before a screenshot).
  void FinishBackgroundWork();

  // Opens the main face in both weights now rather than at the first text.
  void Warm();

  // The same block as a new ARGB8888 surface (caller frees), or nullptr for empty text.
  SDL_Surface* RenderSurface(const std::string& utf8, const Style& style, int horizontalAlign);

  // Width in pixels of one line (no "\n") at the style's size and weight, as Render lays it out.
  int LineWidth(const std::string& line, float fontSize, bool bold);
  // Baseline-to-baseline distance and the height of one line, pixels.
  int LineSkip(float fontSize, bool bold);
  int LineHeight(float fontSize, bool bold);

  // Size of the block in pixels.
  engine::Vec2 Measure(const std::string& utf8, const Style& style);

  // Index into the face chain that draws `codepoint` (0 = main face).
  int FaceFor(uint32_t codepoint);

  void EndFrame(int keepFrames = 120);
  void Clear();
  uint64_t renderCount() const { return renderCount_; }

 private:
  struct Run {
    int face = 0;
    std::string utf8;
  };
  struct CacheEntry {
    Rendered rendered;
    uint64_t lastUsed = 0;
  };

  struct Job {
    std::string key;
    std::string utf8;
    Style style;
    int horizontalAlign = 0;
    uint64_t place = 0;
  };
  struct Done {
    std::string key;
    uint64_t place = 0;
    SDL_Surface* surface = nullptr;  // null for text that draws nothing
  };
  class Worker;
  // Where a label was last drawn: the cache key of its text there and the frame.
  struct Shown {
    std::string key;
    uint64_t frame = 0;
  };

  TTF_Font* Font(int face, int pixelSize, bool bold, int outline);
  std::vector<std::vector<Run>> Layout(const std::string& utf8);
  static std::string CacheKey(const std::string& utf8, const Style& style, int horizontalAlign);
  Rendered Upload(SDL_Surface* surface);
  Rendered StandIn(uint64_t place);
  void TakeFinished();

  SDL_Renderer* renderer_;
  std::vector<Face> faces_;
  // One open font per face and weight; its size and outline are switched as needed, which is far
  // cheaper than opening the (large) collection file again for every size an animation passes,
  // and each open CJK face holds a few megabytes.
  struct OpenFont {
    TTF_Font* font = nullptr;
    int size = 0;
    int outline = 0;
  };
  std::map<std::tuple<int, bool>, OpenFont> fonts_;
  std::unordered_map<uint32_t, int> faceOfCodepoint_;
  std::unordered_map<std::string, CacheEntry> cache_;
  uint64_t frame_ = 0;
  uint64_t renderCount_ = 0;
  bool ttfStarted_ = false;
  Policy policy_;
  bool incomplete_ = false;
  uint64_t standIns_ = 0;
  std::set<std::string> pending_;
  std::unordered_map<uint64_t, Shown> shownAt_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace platform
