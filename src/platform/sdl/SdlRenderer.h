#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <tuple>
#include <vector>

#include "engine/draw/DrawList.h"
#include "engine/services/InstallPaths.h"
#include "platform/sdl/PicturePainter.h"
#include "platform/sdl/RgbaImage.h"
#include "platform/sdl/SvgRasterizer.h"
#include "platform/sdl/TextRenderer.h"

#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace platform {

// Where a draw list lands on the output: list pixels are scaled uniformly by `scale` and centred,
// so a window of another aspect shows bars instead of a stretched game.
struct Letterbox {
  float scale = 1;
  float offsetX = 0, offsetY = 0;  // output pixels, top-left origin
  int listWidth = 0, listHeight = 0;

  static Letterbox Fit(int outputWidth, int outputHeight, int listWidth, int listHeight);
  // Output position (top-left origin, y down) to list position (bottom-left origin, y up).
  engine::Vec2 ToList(float outputX, float outputY) const;
};

// Draws an engine::DrawList with an SDL_Renderer (window or off-screen software renderer).
// Pictures and text are rasterised at the output's pixel size, so a larger window gets sharper
// art rather than scaled-up pixels.
class SdlRenderer {
 public:
  // `renderer` is not owned and must outlive this object.
  SdlRenderer(SDL_Renderer* renderer, std::string assetRoot = engine::InstallPaths::AssetDir());
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // The surface a software renderer draws into, so see-through fills can be blended straight
  // into its pixels (SDL's own blended fill costs 13 ms for a full 1080 × 2340 window). Not owned;
  // null (the default) leaves every fill to SDL.
  void SetTargetSurface(SDL_Surface* surface) { target_ = surface; }

  // Clears the output and draws the list; does not present.
  void Draw(const engine::DrawList& list);

  // For an output that keeps its pixels between frames (a window surface): Draw then draws
  // again only the parts where the list changed since the last Draw, and drawnAreas() says where.
  void SetPartialRedraw(bool partial) { partial_ = partial; }
  // Output rectangles the last Draw changed (all of the output without partial redraw; none
  // when nothing changed). They do not overlap.
  const std::vector<SDL_Rect>& drawnAreas() const { return drawnAreas_; }
  // The next Draw draws everything (the output lost its pixels).
  void RedrawAll() { redrawAll_ = true; }

  // The renderer's current output, read back. Call after Draw and before presenting.
  RgbaImage CaptureFrame() const;
  // Only the game's own area of the output, without the letterbox bars; `bgra` reads it in the
  // order most renderers keep, which is cheaper.
  RgbaImage CaptureGameArea(bool bgra = false) const;
  // The same into `into`, reusing its buffer.
  void CaptureGameArea(RgbaImage& into, bool bgra) const;
  bool WritePng(const std::string& path) const;

  // True when the last Draw drew a stand-in for a picture or label still being rastered in the
  // background: the same list has to be drawn again.
  bool incomplete() const { return svg_.incomplete() || text_.incomplete(); }
  // Waits for the background rasters and takes them in, so the next Draw is complete.
  void FinishBackgroundWork();

  const Letterbox& letterbox() const { return letterbox_; }
  SvgRasterizer& svg() { return svg_; }
  TextRenderer& text() { return text_; }
  SDL_Renderer* sdl() const { return renderer_; }

 private:
  void DrawPicture(const engine::DrawCommand& c);
  // Pixel size a picture command is rastered at, or nothing when it draws nothing.
  std::optional<std::pair<int, int>> PictureSize(const engine::DrawCommand& c) const;
  // A picture left as it is on the output this frame still holds on to its rastered texture.
  void KeepPicture(const engine::DrawCommand& c);
  // Blends the picture into the target surface ourselves; false when SDL has to draw it.
  // `small`: a particle, always smoothed.
  bool PaintPicture(const SvgRasterizer::Placed& placed, float cx, float cy, SDL_Color tint, bool small);
  // Output pixels of turned or scaled pictures a frame may smooth (about 5 ms of painting).
  static constexpr float kSmoothPixelsPerFrame = 800000;
  float smoothPixels_ = 0;
  void DrawRect(const engine::DrawCommand& c);
  void DrawGradient(const engine::DrawCommand& c);
  void DrawText(const engine::DrawCommand& c);
  void DrawRaster(const engine::DrawCommand& c);
  SDL_Texture* RasterTexture(const std::shared_ptr<const engine::RasterImage>& image);
  struct PlacedText {
    SDL_Texture* texture = nullptr;
    SDL_FRect dst{};
    SDL_FPoint pivot{};
  };
  PlacedText PlaceText(const engine::DrawCommand& c);
  uint64_t StandIns() const { return svg_.standIns() + text_.standIns(); }
  // A key for where a label sits, for the text renderer's stand-ins.
  static uint64_t TextPlace(const engine::DrawCommand& c);
  // Output pixels a command covers, or an empty rectangle.
  SDL_Rect Bounds(const engine::DrawCommand& c);
  // Where `list` differs from the one on the output, as rectangles of whole tiles inside `area`
  // (`bounds`: where each of its commands lands); false when all of it has to be drawn.
  bool ChangedAreas(const engine::DrawList& list, const std::vector<SDL_Rect>& bounds, const SDL_Rect& area,
                    std::vector<SDL_Rect>& out);
  static constexpr int kTile = 32;
  // Draws one command, clipped to `pass` and to its own clip rectangle.
  void DrawCommandWithin(const engine::DrawCommand& c, int listHeight, const SDL_Rect& pass);
  SDL_Texture* Disc(int radius);
  // A filled rectangle in the current draw colour and blend mode, within the clip rectangle.
  void FillRect(const SDL_Rect& rect);
  bool BlendIntoTarget(const SDL_Rect& rect, SDL_Color color);
  SDL_Texture* RoundedRectTexture(int width, int height, int radius);
  // Shapes are blended by PicturePainter (a software window) rather than SDL.
  bool PaintsShapes() const;
  // A white rounded rectangle's premultiplied coverage, width × height, kept while in use.
  const std::vector<uint32_t>& Coverage(int width, int height, int radius);
  void PaintCoverage(const PicturePainter::Source& source, float cx, float cy, float width, float height,
                     float degrees, SDL_Color tint);

  SDL_Renderer* renderer_;
  SDL_Surface* target_ = nullptr;
  SvgRasterizer svg_;
  TextRenderer text_;
  Letterbox letterbox_;
  // White anti-aliased discs (rounded corners) and whole rounded rectangles (rotated ones).
  std::map<int, SDL_Texture*> discs_;
  std::map<std::tuple<int, int, int>, std::pair<SDL_Texture*, uint64_t>> roundedRects_;
  // The same shapes as coverage for PicturePainter, by width, height and radius.
  struct CoverageEntry {
    std::vector<uint32_t> pixels;
    uint64_t lastUsed = 0;
  };
  std::map<std::tuple<int, int, int>, CoverageEntry> coverage_;
  // Run-time pictures (clip frames) by identity; the weak pointer tells a reused address apart.
  struct RasterEntry {
    std::weak_ptr<const engine::RasterImage> image;
    SDL_Texture* texture = nullptr;
    uint64_t lastUsed = 0;
  };
  std::map<const engine::RasterImage*, RasterEntry> rasters_;
  uint64_t frame_ = 0;
  // Partial redraw: the list on the output, where each of its commands landed, the game's area.
  bool partial_ = false;
  engine::DrawList shown_;
  std::vector<SDL_Rect> shownBounds_;
  SDL_Rect lastArea_{0, 0, 0, 0};
  bool redrawAll_ = true;
  // Which commands of the shown list were drawn with a stand-in for a raster still on its way:
  // those are drawn again by the next Draw, and nothing else on their account.
  std::vector<bool> shownStandIns_;
  std::vector<SDL_Rect> drawnAreas_;
};

bool WritePng(const RgbaImage& image, const std::string& path);

}  // namespace platform
