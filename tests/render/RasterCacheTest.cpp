#include <unistd.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>

#include "platform/sdl/SvgRasterizer.h"
#include "platform/sdl/TextRenderer.h"

using platform::RgbaImage;
using platform::SvgRasterizer;
using platform::TextRenderer;

namespace {

class SoftwareTarget {
 public:
  SoftwareTarget() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
  }
  ~SoftwareTarget() {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  SDL_Renderer* get() const { return renderer_; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

std::filesystem::path AssetDir() {
  // Cases run as parallel processes; each writes its own copy so none reads a file being rewritten.
  const auto dir = std::filesystem::path(CRITTER_TEST_BINARY_DIR) / ("raster_assets-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "square.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 100"><rect x="0" y="0" width="50" height="50" fill="#00f"/></svg>)";
  std::ofstream(dir / "broken.svg") << "<svg this is not xml";
  return dir;
}

TEST(SvgRasterizerTest, StretchesTheViewBoxOverTheRequestedSize) {
  SvgRasterizer svg(nullptr, AssetDir().string());
  RgbaImage img;
  // The viewBox is 50 × 100 with its top half blue; drawn 80 × 80 the top 40 rows are blue.
  ASSERT_TRUE(svg.Rasterize("square.svg", 80, 80, img));
  ASSERT_EQ(img.width, 80);
  ASSERT_EQ(img.height, 80);
  EXPECT_EQ(img.at(79, 0)[2], 255);
  EXPECT_EQ(img.at(79, 0)[3], 255);
  EXPECT_EQ(img.at(40, 38)[3], 255);
  EXPECT_EQ(img.at(40, 42)[3], 0);
}

TEST(SvgRasterizerTest, MissingOrBrokenAssetsGiveNothing) {
  SoftwareTarget target;
  SvgRasterizer svg(target.get(), AssetDir().string());
  RgbaImage img;
  EXPECT_FALSE(svg.Rasterize("nope.svg", 10, 10, img));
  EXPECT_FALSE(svg.Rasterize("broken.svg", 10, 10, img));
  EXPECT_EQ(svg.Texture("broken.svg", 10, 10), nullptr);
}

TEST(SvgRasterizerTest, RendersAgainOnlyWhenTheSizeChangesByMoreThanAQuarter) {
  SoftwareTarget target;
  SvgRasterizer svg(target.get(), AssetDir().string());
  struct Step {
    int width, height;
    bool rendersAgain;
  };
  // Each step is compared with every texture cached before it.
  const Step steps[] = {
      {100, 200, true},   // first use
      {110, 220, false},  // +10 %
      {125, 250, false},  // +25 %: still close enough
      {80, 160, false},   // 100 / 80 = 1.25
      {130, 260, true},   // +30 %: only 100 × 200 is cached, the steps between were served by it
      {79, 158, true},    // just under the reuse band of 100
      {100, 100, true},   // same width, height halved
  };
  uint64_t renders = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    ASSERT_NE(svg.Texture("square.svg", s.width, s.height), nullptr);
    renders += s.rendersAgain ? 1 : 0;
    EXPECT_EQ(svg.renderCount(), renders);
  }
}

TEST(SvgRasterizerTest, UnusedTexturesAreFreedAfterSomeFrames) {
  SoftwareTarget target;
  SvgRasterizer svg(target.get(), AssetDir().string());
  svg.Texture("square.svg", 50, 50);
  svg.EndFrame(2);
  svg.Texture("square.svg", 300, 300);
  svg.EndFrame(2);
  EXPECT_EQ(svg.cachedTextureCount(), 2u);
  for (int i = 0; i < 3; ++i) {
    svg.Texture("square.svg", 300, 300);
    svg.EndFrame(2);
  }
  EXPECT_EQ(svg.cachedTextureCount(), 1u);
}

TEST(SvgRasterizerTest, TurnedPicturesAreCachedPerAngleStepAndDroppedSoonAfterUse) {
  SoftwareTarget target;
  SvgRasterizer svg(target.get(), AssetDir().string());
  const auto upright = svg.Place("square.svg", 40, 80, 0, false);
  const auto turned = svg.Place("square.svg", 40, 80, 90, false);
  ASSERT_NE(turned.texture, nullptr);
  EXPECT_EQ(upright.drawWidth, 40);
  EXPECT_NEAR(turned.drawWidth, 82, 1) << "a quarter turn swaps the sides (plus the smoothing margin)";
  EXPECT_NEAR(turned.drawHeight, 42, 1);
  EXPECT_EQ(svg.Place("square.svg", 40, 80, 90.1f, false).texture, turned.texture) << "same angle step";
  EXPECT_EQ(svg.Place("square.svg", 40, 80, 450, false).texture, turned.texture) << "a full turn more";
  EXPECT_NE(svg.Place("square.svg", 40, 80, 90, true).texture, turned.texture) << "mirrored";
  EXPECT_EQ(svg.renderCount(), 3u);
  for (int i = 0; i < 4; ++i) svg.EndFrame(10);
  EXPECT_EQ(svg.cachedTextureCount(), 1u) << "only the upright picture outlives a few idle frames";
}

// Pictures of one folder share a unit: the window rasters them off the drawing thread, all of a
// folder at once, and lets the renderer turn them.
std::filesystem::path FolderAssets() {
  const auto dir = AssetDir();
  std::filesystem::create_directories(dir / "pics");
  std::ofstream(dir / "pics/wide.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><rect width="100" height="50" fill="#f00"/></svg>)";
  std::ofstream(dir / "pics/tall.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="90"><rect width="30" height="90" fill="#0f0"/></svg>)";
  return dir;
}

TEST(SvgRasterizerTest, InTheBackgroundAFolderIsRasteredAtOnceAtItsExactSizeAndTheRendererTurnsIt) {
  SoftwareTarget target;
  SvgRasterizer svg(target.get(), FolderAssets().string());
  svg.SetPolicy({.inBackground = true});
  svg.BeginFrame();
  EXPECT_EQ(svg.Place("pics/wide.svg", 200, 100, 0, false).texture, nullptr) << "nothing ready in the first frame";
  EXPECT_TRUE(svg.incomplete());
  svg.EndFrame();
  svg.FinishBackgroundWork();
  svg.BeginFrame();
  const auto wide = svg.Place("pics/wide.svg", 200, 100, 0, false);
  ASSERT_NE(wide.texture, nullptr);
  EXPECT_EQ(wide.drawWidth, 200);
  // The other picture of the folder was rastered at the same scale before it was ever asked for,
  // and turning either one rasters nothing more.
  const auto tall = svg.Place("pics/tall.svg", 60, 180, 33, true);
  ASSERT_NE(tall.texture, nullptr);
  EXPECT_FLOAT_EQ(tall.turnDegrees, 33);
  EXPECT_TRUE(tall.flipX);
  EXPECT_EQ(svg.Place("pics/wide.svg", 200, 100, -70, false).texture, wide.texture);
  EXPECT_EQ(svg.Place("pics/wide.svg", 201, 101, 0, false).texture, wide.texture) << "a pixel off is the same picture";
  EXPECT_FALSE(svg.incomplete());
  EXPECT_EQ(svg.renderCount(), 2u);
  svg.EndFrame();
  // A tenth larger (a camera zoom, or the title's tower against the game's) rasters the folder
  // again at the new size; meanwhile the old size stands in, stretched.
  svg.BeginFrame();
  const auto standIn = svg.Place("pics/wide.svg", 220, 110, 0, false);
  EXPECT_EQ(standIn.texture, wide.texture);
  EXPECT_EQ(standIn.drawWidth, 220);
  EXPECT_TRUE(svg.incomplete());
  svg.EndFrame();
  svg.FinishBackgroundWork();
  EXPECT_EQ(svg.renderCount(), 4u);
  svg.BeginFrame();
  EXPECT_NE(svg.Place("pics/wide.svg", 220, 110, 0, false).texture, wide.texture);
  EXPECT_EQ(svg.Place("pics/missing.svg", 10, 10, 0, false).texture, nullptr);
}

TEST(SvgRasterizerTest, APictureThatChangesSizeEveryFrameIsRasteredOnASizeLadder) {
  SoftwareTarget target;
  SvgRasterizer svg(target.get(), FolderAssets().string());
  svg.SetPolicy({.inBackground = true, .painted = true});
  // A puff growing over a few dozen frames.
  for (int side = 60; side <= 120; side += 2) {
    svg.BeginFrame();
    svg.Place("pics/tall.svg", side / 3, side, 0, false, true);
    svg.EndFrame();
    svg.FinishBackgroundWork();
  }
  const uint64_t rungs = svg.renderCount();
  EXPECT_GE(rungs, 8u) << "the ladder's steps between 60 and 120 pixels";
  EXPECT_LE(rungs, 11u);
  for (int side = 60; side <= 120; side += 1) {
    const auto placed = svg.Place("pics/tall.svg", side / 3, side, 0, false, true);
    ASSERT_NE(placed.texture, nullptr);
    EXPECT_NEAR(placed.drawHeight, side, 0.01) << "drawn at the size asked for";
  }
  svg.FinishBackgroundWork();
  EXPECT_EQ(svg.renderCount(), rungs);
}

TEST(SvgRasterizerTest, PaintedPicturesTurnedAtRestAreMadeOnceFromTheUprightRaster) {
  SoftwareTarget target;
  SvgRasterizer svg(target.get(), FolderAssets().string());
  svg.SetPolicy({.inBackground = true, .painted = true});
  svg.Place("pics/wide.svg", 100, 50, 0, false);
  svg.FinishBackgroundWork();
  const uint64_t upright = svg.renderCount();
  // Turning a little more every frame: the upright picture, turned by the renderer.
  for (int frame = 0; frame < 5; ++frame) {
    svg.BeginFrame();
    const auto moving = svg.Place("pics/wide.svg", 100, 50, 10.0f + static_cast<float>(frame), false);
    EXPECT_NEAR(moving.turnDegrees, 10.0f + static_cast<float>(frame), 1e-4);
    svg.EndFrame();
  }
  EXPECT_EQ(svg.renderCount(), upright);
  // At rest: the second frame at one angle has the worker turn the upright raster (not raster
  // the picture again), and from then on it comes turned already.
  for (int frame = 0; frame < 2; ++frame) {
    svg.BeginFrame();
    svg.Place("pics/wide.svg", 100, 50, 14, false);
    svg.EndFrame();
  }
  svg.FinishBackgroundWork();
  EXPECT_EQ(svg.renderCount(), upright + 1);
  const auto resting = svg.Place("pics/wide.svg", 100, 50, 14, false);
  EXPECT_EQ(resting.turnDegrees, 0);
  EXPECT_GT(resting.drawHeight, 50) << "the turned picture's bounding box";
  const uint32_t* pixels = nullptr;
  int w = 0, h = 0, pitch = 0;
  ASSERT_TRUE(SvgRasterizer::ReadPixels(resting.texture, pixels, w, h, pitch));
  EXPECT_EQ(pixels[(h / 2) * (pitch / 4) + w / 2], 0xffff0000u) << "premultiplied red in the middle";
  EXPECT_EQ(pixels[0], 0u) << "clear in the corner";

  // Left alone by partial redraws for many frames, the resting picture keeps its turned copy
  // (a camera move then redraws everything at once); a picture nobody keeps loses it.
  for (int frame = 0; frame < 10; ++frame) {
    svg.BeginFrame();
    svg.Keep("pics/wide.svg", 100, 50, 14, false);
    svg.EndFrame();
  }
  EXPECT_EQ(svg.Place("pics/wide.svg", 100, 50, 14, false).turnDegrees, 0);
  for (int frame = 0; frame < 10; ++frame) {
    svg.BeginFrame();
    svg.EndFrame();
  }
  EXPECT_FLOAT_EQ(svg.Place("pics/wide.svg", 100, 50, 14, false).turnDegrees, 14);
  // Kept without being drawn, a still one is turned all the same.
  for (int frame = 0; frame < 2; ++frame) {
    svg.BeginFrame();
    svg.Keep("pics/wide.svg", 100, 50, -30, true);
    svg.EndFrame();
  }
  svg.FinishBackgroundWork();
  const auto ready = svg.Place("pics/wide.svg", 100, 50, -30, true);
  EXPECT_EQ(ready.turnDegrees, 0);
  EXPECT_FALSE(ready.flipX) << "mirrored while turned";
  EXPECT_EQ(svg.renderCount(), upright + 2);
}

// The worker turns a resting picture from the upright raster where it lies, so that raster
// outlives its age limit until the turn has been taken in.
TEST(SvgRasterizerTest, AnUprightRasterBeingTurnedIsKeptUntilTheTurnIsIn) {
  SoftwareTarget target;
  SvgRasterizer svg(target.get(), FolderAssets().string());
  svg.SetPolicy({.inBackground = true, .painted = true});
  svg.Place("pics/wide.svg", 100, 50, 0, false);
  svg.FinishBackgroundWork();
  // The folder at another scale: the first raster is no longer kept for its folder's sake.
  svg.Place("pics/wide.svg", 130, 65, 0, false);
  svg.FinishBackgroundWork();
  for (int frame = 0; frame < 2; ++frame) {
    svg.BeginFrame();
    svg.Place("pics/wide.svg", 100, 50, 14, false);
    svg.EndFrame();
  }
  for (int frame = 0; frame < 3; ++frame) svg.EndFrame(0);  // unused since, but being turned
  svg.FinishBackgroundWork();
  svg.BeginFrame();
  EXPECT_EQ(svg.Place("pics/wide.svg", 100, 50, 0, false).drawWidth, 100);
  EXPECT_FALSE(svg.incomplete()) << "the upright raster was still there";
  svg.EndFrame();
}

int InkPixels(SDL_Surface* s) {
  int n = 0;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) n += (row[x] >> 24) > 128 ? 1 : 0;
  }
  return n;
}

// The pixels of one rendered glyph, to tell a real glyph from the missing-glyph box.
std::vector<uint32_t> Pixels(SDL_Surface* s) {
  std::vector<uint32_t> out;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    out.insert(out.end(), row, row + s->w);
  }
  return out;
}

TEST(TextRendererTest, FindsTheSystemFaces) {
  const auto faces = TextRenderer::SystemFaces();
  ASSERT_FALSE(faces.empty());
  EXPECT_NE(faces.front().regular.find("NotoSansCJK"), std::string::npos) << faces.front().regular;
}

TEST(TextRendererTest, PicksAFaceThatHasEachGlyphOfTheFeedbackPlaceholder) {
  TextRenderer text(nullptr);
  ASSERT_TRUE(text.ready());
  EXPECT_EQ(text.FaceFor('A'), 0);
  EXPECT_EQ(text.FaceFor(0x3042), 0);  // あ
  EXPECT_EQ(text.FaceFor(0x5854), 0);  // 塔
  TextRenderer::Style style;
  style.fontSize = 40;
  SDL_Surface* missing = text.RenderSurface("\xCD\xB8", style, 0);  // U+0378, unassigned everywhere
  ASSERT_NE(missing, nullptr);
  const auto missingPixels = Pixels(missing);
  SDL_FreeSurface(missing);
  for (const char* glyph : {"ʕ", "•", "ᴥ", "ʔ"}) {
    SCOPED_TRACE(glyph);
    SDL_Surface* s = text.RenderSurface(glyph, style, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_GT(InkPixels(s), 10);
    EXPECT_NE(Pixels(s), missingPixels) << "drawn as the missing-glyph box";
    SDL_FreeSurface(s);
  }
  EXPECT_GT(text.FaceFor(0x1D25), 0) << "ᴥ is not in Noto Sans CJK and must come from a fallback face";
}

TEST(TextRendererTest, CachesTextureByTextAndStyleButNotByAlpha) {
  SoftwareTarget target;
  TextRenderer text(target.get());
  TextRenderer::Style style;
  style.fontSize = 20;
  const auto a = text.Render("Score", style, 1);
  ASSERT_NE(a.texture, nullptr);
  style.color.a = 0.3f;
  EXPECT_EQ(text.Render("Score", style, 1).texture, a.texture);
  style.color = {1, 0, 0, 1};
  EXPECT_NE(text.Render("Score", style, 1).texture, a.texture);
  EXPECT_EQ(text.renderCount(), 2u);
  EXPECT_EQ(text.Render("", style, 1).texture, nullptr);
}

TEST(TextRendererTest, InTheBackgroundTheWorkerRastersALabelAndItsLastTextStandsInMeanwhile) {
  SoftwareTarget target;
  TextRenderer text(target.get());
  text.SetPolicy({.inBackground = true});
  TextRenderer::Style style;
  style.fontSize = 20;
  auto nextFrame = [&text] {
    text.EndFrame();
    text.BeginFrame();
  };
  constexpr uint64_t kScore = 7, kElsewhere = 8;
  text.BeginFrame();
  EXPECT_EQ(text.Render("12", style, 1, kScore).texture, nullptr) << "nothing stood there before";
  EXPECT_TRUE(text.incomplete());
  text.FinishBackgroundWork();
  nextFrame();
  const TextRenderer::Rendered twelve = text.Render("12", style, 1, kScore);
  ASSERT_NE(twelve.texture, nullptr);
  EXPECT_FALSE(text.incomplete());
  TextRenderer reference(nullptr);
  SDL_Surface* want = reference.RenderSurface("12", style, 1);
  ASSERT_NE(want, nullptr);
  EXPECT_EQ(twelve.width, want->w);
  EXPECT_EQ(twelve.height, want->h);
  SDL_FreeSurface(want);

  nextFrame();
  EXPECT_EQ(text.Render("13", style, 1, kScore).texture, twelve.texture) << "the old score stands in";
  EXPECT_EQ(text.Render("13", style, 1, kElsewhere).texture, nullptr) << "but only where it stood";
  EXPECT_TRUE(text.incomplete());
  text.FinishBackgroundWork();
  nextFrame();
  const TextRenderer::Rendered thirteen = text.Render("13", style, 1, kScore);
  EXPECT_NE(thirteen.texture, nullptr);
  EXPECT_NE(thirteen.texture, twelve.texture);

  // A place nothing was drawn at for a few frames may get another label: no stand-in there.
  for (int i = 0; i < 3; ++i) nextFrame();
  EXPECT_EQ(text.Render("14", style, 1, kScore).texture, nullptr);
}

// Fonts are opened and closed on several threads at once (the window's worker, the game thread's
// layout): they share FreeType's library, which must not see two of those at the same time.
TEST(TextRendererTest, FontsOpenAndCloseOnTwoThreadsAtOnce) {
  SoftwareTarget target;
  TextRenderer window(target.get());
  window.SetPolicy({.inBackground = true});
  TextRenderer::Style style;
  window.BeginFrame();
  for (int i = 0; i < 40; ++i) {
    style.fontSize = static_cast<float>(12 + i);
    window.Render("Label " + std::to_string(i), style, 0);
  }
  for (int i = 0; i < 10; ++i) {
    TextRenderer layout(nullptr);
    EXPECT_GT(layout.LineWidth("Score", 20, i % 2 == 0), 0);
    window.SetPolicy({.inBackground = true});  // a new worker opens its fonts while this one closes
  }
  window.FinishBackgroundWork();
}

}  // namespace
