/*
 * Draws small lists and checks the pixels that come out. The first tests look at known points of
 * the headless renderer's frame; the later ones use such a frame as the reference for the quicker
 * ways a window draws: redrawing only what changed, blending see-through fills itself, and turning
 * pictures rastered in the background. List coordinates have y pointing up while image rows run
 * down, so pixels are read through a helper that flips them. Small tolerances absorb rounding and
 * edge smoothing.
 */
#include <unistd.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/draw/DrawList.h"
#include "platform/headless/HeadlessRenderer.h"
#include "platform/sdl/SdlRenderer.h"

using namespace engine;
using platform::HeadlessRenderer;
using platform::RgbaImage;

namespace {

// A red disc on a transparent square, with a green collider polygon that must stay hidden.
constexpr const char* kDiscSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
  <circle cx="50" cy="50" r="45" fill="#ff0000"/>
  <g id="collider" display="none"><polygon points="0,0 100,0 100,100 0,100" fill="#00ff00"/></g>
</svg>)";

// Left half opaque red, right half a half-transparent green element (the kind of element librsvg
// cannot draw under a turned transform by itself).
constexpr const char* kHalvesSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
  <rect x="0" y="0" width="50" height="100" fill="#ff0000"/>
  <rect x="50" y="0" width="50" height="100" fill="#00ff00" opacity="0.5"/>
</svg>)";

// One pixel's channels, 0 to 255, wide enough to be subtracted without wrapping.
struct Rgb {
  int r, g, b, a;
};

// Takes y counted from the bottom: in a frame 600 high, y 0 is row 599.
Rgb At(const RgbaImage& img, int x, int yUp) {
  const uint8_t* p = img.at(x, img.height - 1 - yUp);
  return {p[0], p[1], p[2], p[3]};
}

// Compares colour only; alpha is left out.
bool Same(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class HeadlessRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Cases run as parallel processes; each writes its own copy so none reads a file being rewritten.
    dir_ = std::filesystem::path(CRITTER_TEST_BINARY_DIR) / ("render_assets-" + std::to_string(::getpid()));
    // This directory is what the renderers get as their asset root, so an asset is named as
    // pics/disc.svg.
    std::filesystem::create_directories(dir_ / "pics");
    std::ofstream(dir_ / "pics/disc.svg") << kDiscSvg;
    std::ofstream(dir_ / "pics/halves.svg") << kHalvesSvg;
  }

  // The blue background has no red or green, so whatever the drawings add in those channels is
  // theirs.
  DrawList List() const {
    DrawList list;
    list.width = 400;
    list.height = 600;
    list.clearColor = {0, 0, 1, 1};
    return list;
  }

  static DrawCommand Picture(const std::string& asset, Vec2 centre, Vec2 size) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Picture;
    c.asset = asset;
    c.centre = centre;
    c.size = size;
    return c;
  }

  static DrawCommand Text(const std::string& text, Vec2 centre, Vec2 size, TextAlign align = TextAlign::MiddleCenter) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Text;
    c.text = text;
    c.centre = centre;
    c.size = size;
    c.fontSize = 32;
    c.align = align;
    c.color = Color::White();
    return c;
  }

  // Bounding box (y up) of the pixels that differ from the background.
  static Rect Ink(const RgbaImage& img, Rgb background) {
    // The bounds start inside out, so the first inked pixel sets all four. If maxX is still -1 at
    // the end, there was no ink and the box is empty.
    int minX = img.width, minY = img.height, maxX = -1, maxY = -1;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        if (Same(At(img, x, y), background, 8)) continue;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
    if (maxX < 0) return {};
    // Both ends are inked pixels, hence the added one: columns 100 to 199 make a width of 100.
    return {static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX - minX + 1),
            static_cast<float>(maxY - minY + 1)};
  }

  void Save(const HeadlessRenderer& r, const std::string& name) {
    r.WritePng((std::filesystem::path(CRITTER_TEST_BINARY_DIR) / (name + ".png")).string());
  }

  static inline std::filesystem::path dir_;
  const Rgb blue{0, 0, 255, 255};
};

TEST_F(HeadlessRenderTest, ClearsToTheListColourAtTheRenderScale) {
  // At half scale the 400 by 600 list becomes 200 by 300 pixels, so the far corner is at 199, 299.
  HeadlessRenderer renderer(0.5f, dir_.string());
  renderer.Draw(List());
  const RgbaImage frame = renderer.CaptureFrame();
  ASSERT_EQ(frame.width, 200);
  ASSERT_EQ(frame.height, 300);
  EXPECT_TRUE(Same(At(frame, 0, 0), blue));
  EXPECT_TRUE(Same(At(frame, 199, 299), blue));
}

TEST_F(HeadlessRenderTest, RoundedRectFillsItsQuadButNotItsCorners) {
  HeadlessRenderer renderer(1, dir_.string());
  DrawList list = List();
  DrawCommand rect;
  rect.kind = DrawCommand::Kind::Rect;
  rect.centre = {200, 300};
  rect.size = {200, 100};  // x 100..300, y 250..350
  rect.cornerRadius = 30;
  rect.color = {1, 0, 0, 1};
  list.commands.push_back(rect);
  renderer.Draw(list);
  const RgbaImage frame = renderer.CaptureFrame();
  const Rgb red{255, 0, 0, 255};
  EXPECT_TRUE(Same(At(frame, 200, 300), red));
  EXPECT_TRUE(Same(At(frame, 102, 300), red)) << "left edge, away from the corners";
  EXPECT_TRUE(Same(At(frame, 200, 348), red)) << "top edge";
  // The bottom-left arc is centred on 130, 280 with radius 30. This point is 29 px away from that
  // centre both ways, about 41 in all, so it lies outside the arc though inside the quad.
  EXPECT_TRUE(Same(At(frame, 101, 251), blue)) << "rounded-off bottom-left corner";
  EXPECT_TRUE(Same(At(frame, 298, 348), blue)) << "rounded-off top-right corner";
  EXPECT_TRUE(Same(At(frame, 98, 300), blue)) << "outside";
}

TEST_F(HeadlessRenderTest, PictureIsDrawnAntiAliasedWithoutItsHiddenColliderGroup) {
  HeadlessRenderer renderer(1, dir_.string());
  DrawList list = List();
  list.commands.push_back(Picture("pics/disc.svg", {200, 300}, {200, 200}));  // disc radius 90 px
  // The circle's radius is 45 in a 100 unit picture, and the picture is drawn at 200 px, which
  // gives the 90.
  renderer.Draw(list);
  const RgbaImage frame = renderer.CaptureFrame();
  Save(renderer, "render_picture");
  EXPECT_TRUE(Same(At(frame, 200, 300), {255, 0, 0, 255}));
  EXPECT_TRUE(Same(At(frame, 103, 397), blue)) << "the square's corner is outside the disc";
  int edge = 0, green = 0;
  for (int y = 200; y < 400; ++y) {
    for (int x = 100; x < 300; ++x) {
      const Rgb p = At(frame, x, y);
      // Neither the disc nor the background has green, so green here could only come from the
      // hidden collider.
      if (p.g > 40) ++green;
      // Needs red and blue both partly present, which happens where the edge covers a pixel in
      // part.
      if (p.r > 20 && p.r < 235 && p.b > 20 && p.b < 235) ++edge;  // a blend of red and blue
    }
  }
  EXPECT_EQ(green, 0);
  EXPECT_GT(edge, 100) << "a 90 px disc has a few hundred partly covered edge pixels";
}

TEST_F(HeadlessRenderTest, PicturesTurnCounterClockwiseAndMirror) {
  struct Case {
    float rotation;
    bool flipX;
    Vec2 redAt;  // offset from the centre where the red half lands
  };
  // Unturned, the red half lies to the left, at -30, 0. A quarter turn counter-clockwise takes it
  // to 0, -30. The picture is mirrored before it is turned: mirrored it is at 30, 0, and -90
  // degrees then takes it to 0, -30; the other order would put it at 0, 30.
  const Case cases[] = {
      {0, false, {-30, 0}}, {0, true, {30, 0}}, {90, false, {0, -30}}, {180, false, {30, 0}}, {-90, true, {0, -30}},
      {45, false, {-20, -20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rotation) + (c.flipX ? " mirrored" : ""));
    HeadlessRenderer renderer(1, dir_.string());
    DrawList list = List();
    DrawCommand pic = Picture("pics/halves.svg", {200, 300}, {100, 100});
    pic.rotation = c.rotation;
    pic.flipX = c.flipX;
    list.commands.push_back(pic);
    renderer.Draw(list);
    const RgbaImage frame = renderer.CaptureFrame();
    const Rgb red = At(frame, 200 + static_cast<int>(c.redAt.x), 300 + static_cast<int>(c.redAt.y));
    // The point opposite the red one has to show the green half, so a picture drawn in one colour
    // or not at all fails.
    const Rgb other = At(frame, 200 - static_cast<int>(c.redAt.x), 300 - static_cast<int>(c.redAt.y));
    EXPECT_TRUE(Same(red, {255, 0, 0, 255})) << red.r << "," << red.g << "," << red.b;
    EXPECT_TRUE(Same(other, {0, 128, 128, 255}, 4)) << "green at half strength over blue: " << other.r << "," << other.g << "," << other.b;
  }
}

TEST_F(HeadlessRenderTest, TextInkStaysInsideItsQuadForEnglishAndJapanese) {
  for (const std::string text : {"Hello Stack", "どうぶつタワー", "ʕ •ᴥ• ʔ"}) {
    SCOPED_TRACE(text);
    HeadlessRenderer renderer(1, dir_.string());
    DrawList list = List();
    // Spans x 50 to 350 and y 250 to 350. Commands are placed by their centre, so half the size is
    // added below.
    const Rect quad{50, 250, 300, 100};
    list.commands.push_back(Text(text, {quad.x + quad.width / 2, quad.y + quad.height / 2}, {quad.width, quad.height}));
    renderer.Draw(list);
    const Rect ink = Ink(renderer.CaptureFrame(), blue);
    // Text that drew nothing would stay inside any quad, so ink is required first.
    ASSERT_GT(ink.width, 40);
    EXPECT_GT(ink.height, 10);
    EXPECT_GE(ink.x, quad.x);
    EXPECT_LE(ink.x + ink.width, quad.x + quad.width);
    EXPECT_GE(ink.y, quad.y);
    EXPECT_LE(ink.y + ink.height, quad.y + quad.height);
  }
}

TEST_F(HeadlessRenderTest, TextAlignmentPlacesTheBlockInTheQuad) {
  struct Case {
    TextAlign align;
    int column;  // 0 left, 1 centre, 2 right
    int row;     // 0 upper, 1 middle, 2 lower
  };
  const Case cases[] = {{TextAlign::UpperLeft, 0, 0}, {TextAlign::MiddleCenter, 1, 1}, {TextAlign::LowerRight, 2, 2},
                        {TextAlign::UpperRight, 2, 0}, {TextAlign::LowerLeft, 0, 2}};
  const Rect quad{20, 100, 360, 400};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    HeadlessRenderer renderer(1, dir_.string());
    DrawList list = List();
    list.commands.push_back(Text("Wide", {200, 300}, {quad.width, quad.height}, c.align));
    renderer.Draw(list);
    const Rect ink = Ink(renderer.CaptureFrame(), blue);
    ASSERT_GT(ink.width, 0);
    const float inkCx = ink.x + ink.width / 2, inkCy = ink.y + ink.height / 2;
    const float thirdW = quad.width / 3, thirdH = quad.height / 3;
    // The centre of the ink is sorted into a grid of thirds, here 120 px wide: an ink centre at x
    // 50 gives 30 / 120 and so column 0.
    EXPECT_EQ(static_cast<int>((inkCx - quad.x) / thirdW), c.column);
    // y points up, so the third is taken from 2 to count rows from the top: a centre at y 480
    // gives 380 / 133, which is 2, and so row 0.
    EXPECT_EQ(2 - static_cast<int>((inkCy - quad.y) / thirdH), c.row) << "rows count from the top";
  }
}

TEST_F(HeadlessRenderTest, OutlineAndMultipleLinesGrowTheInk) {
  HeadlessRenderer renderer(1, dir_.string());
  // The three texts share one renderer, and each draw clears the frame, so no ink is left from the
  // one before.
  auto inkOf = [&](DrawCommand c) {
    DrawList list = List();
    list.commands.push_back(c);
    renderer.Draw(list);
    return Ink(renderer.CaptureFrame(), blue);
  };
  DrawCommand plain = Text("Go", {200, 300}, {360, 400});
  DrawCommand outlined = plain;
  outlined.outlineColor = Color::Black();
  outlined.outlineWidth = 4;
  DrawCommand twoLines = plain;
  twoLines.text = "Go\nGo";
  const Rect a = inkOf(plain), b = inkOf(outlined), c = inkOf(twoLines);
  // An outline of 4 px sticks out on both sides, which adds 8 to the width.
  EXPECT_NEAR(b.width, a.width + 8, 3);
  // The second line adds to the height only; the same word twice keeps the width.
  EXPECT_GT(c.height, a.height * 1.8f);
  EXPECT_NEAR(c.width, a.width, 1);
}

TEST_F(HeadlessRenderTest, GradientRunsFromBottomColourToTopColour) {
  HeadlessRenderer renderer(1, dir_.string());
  DrawList list = List();
  DrawCommand g;
  g.kind = DrawCommand::Kind::Gradient;
  g.centre = {200, 300};
  g.size = {400, 600};
  // color belongs to the bottom edge and color2 to the top.
  g.color = {1, 0, 0, 1};
  g.color2 = {0, 1, 0, 1};
  list.commands.push_back(g);
  renderer.Draw(list);
  const RgbaImage frame = renderer.CaptureFrame();
  // The end samples sit just inside the edges, where the blend is still almost pure; halfway up,
  // red and green are both about half of 255.
  const Rgb bottom = At(frame, 200, 2), middle = At(frame, 200, 300), top = At(frame, 200, 597);
  EXPECT_GT(bottom.r, 240);
  EXPECT_LT(bottom.g, 15);
  EXPECT_GT(top.g, 240);
  EXPECT_LT(top.r, 15);
  EXPECT_NEAR(middle.r, 128, 12);
  EXPECT_NEAR(middle.g, 128, 12);
}

TEST_F(HeadlessRenderTest, ClipRectangleCutsACommand) {
  HeadlessRenderer renderer(1, dir_.string());
  DrawList list = List();
  DrawCommand rect;
  rect.kind = DrawCommand::Kind::Rect;
  rect.centre = {200, 300};
  rect.size = {300, 300};
  rect.color = {1, 1, 1, 1};
  // Given as left, bottom, width and height, unlike the centre and size of the command. The
  // rectangle covers x 50 to 350 and y 150 to 450, so the clip lies within it and the ink must be
  // exactly the clip.
  rect.clip = {100, 250, 100, 100};
  list.commands.push_back(rect);
  renderer.Draw(list);
  EXPECT_EQ(Ink(renderer.CaptureFrame(), blue), (Rect{100, 250, 100, 100}));
}

TEST(LetterboxTest, FitsTheListUniformlyAndMapsBack) {
  // A 2:1 portrait list in a square output: bars left and right.
  const auto box = platform::Letterbox::Fit(1000, 1000, 500, 1000);
  // The smaller of 1000 / 500 and 1000 / 1000 is used, so the scale is 1 and the 500 px left over
  // in width are split into two bars of 250.
  EXPECT_FLOAT_EQ(box.scale, 1.0f);
  EXPECT_FLOAT_EQ(box.offsetX, 250);
  EXPECT_FLOAT_EQ(box.offsetY, 0);
  // Output y points down and list y up, so the bottom of the box, y 1000, is list y 0.
  EXPECT_EQ(box.ToList(250, 1000), (Vec2{0, 0}));
  EXPECT_EQ(box.ToList(750, 0), (Vec2{500, 1000}));
  const auto half = platform::Letterbox::Fit(540, 1170, 1080, 2340);
  EXPECT_FLOAT_EQ(half.scale, 0.5f);
  // x is 270 / 0.5 and y is (1170 - 585) / 0.5, the middle of the list.
  EXPECT_EQ(half.ToList(270, 585), (Vec2{540, 1170}));
}

}  // namespace

// A window surface keeps its pixels, so only the part of the frame that changed is drawn again;
// the result must be the frame a full redraw gives, whatever moved, turned, changed its text or
// went away.
TEST_F(HeadlessRenderTest, PartialRedrawGivesTheSamePixelsAsAFullOne) {
  // shift moves the rectangle right and the picture down by the same amount, turn rotates the
  // picture, and puffs adds small copies of it.
  auto frame = [this](float shift, const std::string& label, float turn, int puffs = 0) {
    DrawList list = List();
    DrawCommand rect;
    rect.kind = DrawCommand::Kind::Rect;
    rect.centre = {100 + shift, 150};
    rect.size = {80, 60};
    rect.cornerRadius = 12;
    rect.color = {1, 1, 0, 0.8f};
    DrawCommand disc = Picture("pics/halves.svg", {250, 400 - shift}, {120, 120});
    disc.rotation = turn;
    list.commands = {rect, disc};
    // Puffs come and go between the world and the text, as particles do.
    for (int i = 0; i < puffs; ++i) {
      DrawCommand puff = disc;
      puff.centre = {60.0f + 25 * i, 300};
      puff.size = {20, 20};
      list.commands.push_back(puff);
    }
    list.commands.push_back(Text(label, {200, 520}, {300, 60}));
    return list;
  };
  // Each frame differs from the one before in its own way: too little to see, moved, turned with
  // new text, moved with shorter text, turned back, three commands added, two taken away.
  const DrawList frames[] = {frame(0, "12", 0),     frame(0.1f, "12", 0.01f), frame(40, "12", 0),
                             frame(40, "13", 25),   frame(-30, "1", 25),      frame(-30, "1", 0),
                             frame(-30, "1", 0, 3), frame(-30, "1", 0, 1)};
  // One surface serves all frames, so what a partial draw leaves alone is still there from the
  // frame before.
  SDL_Surface* kept = SDL_CreateRGBSurfaceWithFormat(0, 400, 600, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* keptRenderer = SDL_CreateSoftwareRenderer(kept);
  platform::SdlRenderer partial(keptRenderer, dir_.string());
  partial.SetPartialRedraw(true);
  for (size_t i = 0; i < std::size(frames); ++i) {
    partial.Draw(frames[i]);
    int drawn = 0;
    for (const SDL_Rect& r : partial.drawnAreas()) drawn += r.w * r.h;
    // The first frame has nothing to build on and draws the whole area; the second changes by a
    // tenth of a pixel and a hundredth of a degree and draws nothing.
    const int expected[] = {400 * 600, 0, -1, -1, -1, -1, -1, -1};  // -1: some of it, not all
    if (expected[i] >= 0) {
      EXPECT_EQ(drawn, expected[i]) << "frame " << i;
    } else {
      EXPECT_GT(drawn, 0) << "frame " << i;
      EXPECT_LT(drawn, 400 * 600) << "frame " << i;
    }
    // A new renderer for each frame, so the reference owes nothing to earlier frames.
    HeadlessRenderer full(1, dir_.string());
    full.Draw(frames[i]);
    const RgbaImage want = full.CaptureFrame();
    const RgbaImage got = partial.CaptureFrame();
    ASSERT_EQ(got.width, want.width);
    int differing = 0;
    for (int y = 0; y < want.height; ++y) {
      for (int x = 0; x < want.width; ++x) differing += Same(At(got, x, y), At(want, x, y), 6) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0) << "frame " << i;
  }
  SDL_DestroyRenderer(keptRenderer);
  SDL_FreeSurface(kept);
}

namespace {

// Pixels of `list` drawn by SDL alone, or with see-through fills blended by our own code.
std::vector<uint32_t> DrawnPixels(const DrawList& list, uint32_t format, bool blendOurselves, const std::string& assets) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, list.width, list.height, 32, format);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  std::vector<uint32_t> pixels;
  {
    // The inner scope ends this renderer before the SDL renderer it draws with is destroyed.
    platform::SdlRenderer renderer(sdl, assets);
    if (blendOurselves) renderer.SetTargetSurface(surface);
    renderer.Draw(list);
    // SDL may hold drawing commands back in a batch, and the surface's memory is read directly
    // below, so they have to be carried out first.
    SDL_RenderFlush(sdl);
    for (int y = 0; y < surface->h; ++y) {
      // Rows lie pitch bytes apart, which can be more than the width needs, so they are copied one
      // by one without the padding.
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
      pixels.insert(pixels.end(), row, row + surface->w);
    }
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
  return pixels;
}

}  // namespace

TEST_F(HeadlessRenderTest, SeeThroughFillsBlendedIntoTheSurfaceMatchSdl) {
  DrawList list = List();
  DrawCommand sky;
  sky.kind = DrawCommand::Kind::Gradient;
  sky.centre = {200, 300};
  sky.size = {400, 600};
  sky.color = {0.9f, 0.5f, 0.1f, 1};
  sky.color2 = {0.1f, 0.4f, 0.8f, 1};
  DrawCommand panel;
  panel.kind = DrawCommand::Kind::Rect;
  panel.centre = {180, 250};
  panel.size = {300, 200};
  panel.cornerRadius = 20;
  panel.color = {1, 1, 1, 0.6f};
  // The same panel with square corners and a clip, so see-through fills are also checked where a
  // clip cuts them.
  DrawCommand clipped = panel;
  clipped.cornerRadius = 0;
  clipped.color = {0.2f, 0.9f, 0.3f, 0.35f};
  clipped.clip = {150, 150, 100, 400};
  DrawCommand dim;
  dim.kind = DrawCommand::Kind::Rect;
  dim.centre = {200, 300};
  dim.size = {400, 600};
  dim.color = {0, 0, 0, 0.5f};
  DrawCommand fadingSky = sky;
  fadingSky.centre = {200, 500};
  fadingSky.size = {400, 100};
  // Only the bottom colour is faded, so the opacity itself runs from 0.3 at the bottom to 1 at the
  // top.
  fadingSky.color.a = 0.3f;
  // The opaque gradient comes first, so the see-through fills above it blend over colours that
  // change from row to row and over each other.
  list.commands = {sky, panel, clipped, dim, fadingSky};
  // One format with an alpha channel and one without, as a window surface may have either.
  for (const uint32_t format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    const auto sdl = DrawnPixels(list, format, false, dir_.string());
    const auto ours = DrawnPixels(list, format, true, dir_.string());
    ASSERT_EQ(sdl.size(), ours.size());
    int differing = 0;
    for (size_t i = 0; i < sdl.size(); ++i) {
      // Goes through the four bytes of a pixel. A difference of 1 is allowed, since two ways of
      // blending may round differently.
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((sdl[i] >> shift) & 0xff), b = static_cast<int>((ours[i] >> shift) & 0xff);
        if (std::abs(a - b) > 1) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

namespace {

// The frame a window's software renderer shows: pictures rastered in the background, then
// turned, scaled and tinted by our own painter (a moving picture every frame, a still one once).
class PaintingTarget {
 public:
  explicit PaintingTarget(const std::string& assets) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 400, 600, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    renderer_ = std::make_unique<platform::SdlRenderer>(sdl_, assets);
    renderer_->SetTargetSurface(surface_);
    // Set before the first draw, so no picture is rastered at once in the ordinary way.
    renderer_->svg().SetPolicy({.inBackground = true, .painted = true});
  }
  // Goes from user to used: the renderer draws with sdl_, and sdl_ draws into surface_.
  ~PaintingTarget() {
    renderer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
  }
  RgbaImage Draw(const DrawList& list) {
    renderer_->Draw(list);
    // Carries out what SDL still holds back, so the surface has the finished frame when it is
    // captured.
    SDL_RenderFlush(sdl_);
    return renderer_->CaptureFrame();
  }
  platform::SdlRenderer& renderer() { return *renderer_; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<platform::SdlRenderer> renderer_;
};

// Pixels of `got` outside the range of colours `want` has within one pixel of it (by more than
// `tolerance` in some channel): the two ways may place a smoothed edge up to a pixel apart.
int Differing(const RgbaImage& got, const RgbaImage& want, int tolerance) {
  int n = 0;
  // The outermost pixels are skipped because each pixel is compared with all eight neighbours in
  // want.
  for (int y = 1; y + 1 < got.height; ++y) {
    for (int x = 1; x + 1 < got.width; ++x) {
      const Rgb g = At(got, x, y);
      // Starts as an inside-out range, so the first neighbour sets both ends.
      Rgb low{255, 255, 255, 255}, high{0, 0, 0, 0};
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const Rgb w = At(want, x + dx, y + dy);
          // On a flat area the range is a single colour and got must match it closely. Beside an
          // edge from blue to red it spans 0 to 255 in both channels, so any blend of the two
          // passes.
          low = {std::min(low.r, w.r), std::min(low.g, w.g), std::min(low.b, w.b), 0};
          high = {std::max(high.r, w.r), std::max(high.g, w.g), std::max(high.b, w.b), 0};
        }
      }
      auto outside = [tolerance](int v, int lo, int hi) { return v < lo - tolerance || v > hi + tolerance; };
      n += outside(g.r, low.r, high.r) || outside(g.g, low.g, high.g) || outside(g.b, low.b, high.b) ? 1 : 0;
    }
  }
  return n;
}

}  // namespace

// The painter turns the upright raster where cairo turned the picture while rastering it: the
// two must look the same, up to the smoothing of a pixel or so along the edges.
TEST_F(HeadlessRenderTest, PaintedPicturesMatchTheRasterTurnedWhileRastering) {
  struct Case {
    float rotation;
    bool flipX;
    Vec2 size;
    Color tint;
  };
  // Between them the cases cover plain, mirrored and turned pictures, stretched sizes, a
  // see-through tint and a coloured one.
  const Case cases[] = {
      {0, false, {100, 100}, Color::White()},      {33, false, {100, 100}, Color::White()},
      {-120, true, {100, 100}, Color::White()},    {90, false, {130, 90}, Color::White()},
      {17, false, {100, 100}, {1, 1, 1, 0.5f}},    {200, true, {81, 143}, {0.5f, 1, 0.8f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rotation) + (c.flipX ? " mirrored" : ""));
    DrawList list = List();
    for (const char* asset : {"pics/halves.svg", "pics/disc.svg"}) {
      // The character after "pics/" tells the two assets apart and puts halves on the left and
      // disc on the right. The fractional centres keep the pictures off whole pixels, where
      // placing errors would not show.
      DrawCommand pic = Picture(asset, {asset[5] == 'h' ? 130.3f : 270.6f, 300.4f}, c.size);
      pic.rotation = c.rotation;
      pic.flipX = c.flipX;
      pic.color = c.tint;
      list.commands.push_back(pic);
    }
    HeadlessRenderer reference(1, dir_.string());
    reference.Draw(list);
    const RgbaImage want = reference.CaptureFrame();

    PaintingTarget window(dir_.string());
    // This draw only asks for the rasters; its frame is not checked, as they may not have arrived.
    // After the wait below, the next draw has them.
    window.Draw(list);
    window.renderer().svg().FinishBackgroundWork();
    const RgbaImage moving = window.Draw(list);  // turned by the painter
    const RgbaImage still = window.Draw(list);   // held still: handed to the worker to turn
    window.renderer().svg().FinishBackgroundWork();
    const RgbaImage kept = window.Draw(list);    // the turned copy
    // The frame must look right at each stage, so that a picture does not jump when it comes to
    // rest or its turned copy takes over.
    for (const RgbaImage* got : {&moving, &still, &kept}) {
      EXPECT_EQ(Differing(*got, want, 8), 0);
    }
  }
}

// In the window rounded corners and turned rectangles (confetti) are blended by the painter;
// they must look as SDL draws them: corners the right way round, turned the same way, tinted.
TEST_F(HeadlessRenderTest, PaintedShapesMatchSdl) {
  auto rect = [](Vec2 centre, Vec2 size, float rotation, float radius, Color colour) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Rect;
    c.centre = centre;
    c.size = size;
    c.rotation = rotation;
    c.cornerRadius = radius;
    c.color = colour;
    return c;
  };
  DrawList list = List();
  // The arguments are centre, size, rotation, corner radius and colour. The list mixes opaque with
  // see-through, sharp with rounded and upright with turned, including a turn past 180 degrees.
  list.commands = {rect({200, 450}, {300, 160}, 0, 40, {1, 1, 1, 1}),
                   rect({150, 400}, {180, 120}, 0, 25, {0.9f, 0.2f, 0.3f, 0.6f}),
                   rect({120, 200}, {90, 30}, 30, 0, {1, 0.6f, 0.1f, 1}),
                   rect({280, 180}, {110, 60}, -70, 12, {0.2f, 0.8f, 0.4f, 0.7f}),
                   rect({300, 320}, {24, 24}, 200, 0, {0.7f, 0.5f, 0.95f, 1})};
  HeadlessRenderer reference(1, dir_.string());
  reference.Draw(list);
  const RgbaImage want = reference.CaptureFrame();
  PaintingTarget window(dir_.string());
  // SDL's turn leaves out the faint tip of a sharp corner that the painter still covers: a pixel
  // at each corner of the turned rectangle.
  EXPECT_LE(Differing(window.Draw(list), want, 8), 4);
}

// The window rasters pictures and labels in the background and draws stand-ins until they
// arrive; once they have, only where the stand-ins stood is drawn again, and the frame is the one
// the headless renderer draws at once.
TEST_F(HeadlessRenderTest, WindowDrawsStandInsUntilRastersArriveThenRedrawsOnlyThere) {
  auto frame = [this](const std::string& score) {
    DrawList list = List();
    list.commands = {Picture("pics/disc.svg", {100, 150}, {100, 100}), Text(score, {200, 260}, {200, 60})};
    return list;
  };
  auto reference = [this](const DrawList& list) {
    HeadlessRenderer headless(1, dir_.string());
    headless.Draw(list);
    return headless.CaptureFrame();
  };
  PaintingTarget window(dir_.string());
  // PaintingTarget moves only picture rastering to the background, so labels are switched over
  // here.
  window.renderer().text().SetPolicy({.inBackground = true});
  window.renderer().SetPartialRedraw(true);

  const DrawList twelve = frame("12"), thirteen = frame("13");
  // If the two scores looked the same to Differing, the checks below could not tell an old label
  // from a new one.
  ASSERT_GT(Differing(reference(thirteen), reference(twelve), 8), 0);
  window.Draw(twelve);
  EXPECT_TRUE(window.renderer().incomplete());
  window.renderer().FinishBackgroundWork();
  // The list is unchanged, so what is drawn here is due to the rasters that came in and not to a
  // difference between lists.
  RgbaImage got = window.Draw(twelve);
  EXPECT_FALSE(window.renderer().incomplete());
  int drawn = 0;
  for (const SDL_Rect& r : window.renderer().drawnAreas()) drawn += r.w * r.h;
  EXPECT_GT(drawn, 0);
  // A quarter of the frame is 60000 px. The picture's quad has 10000 and the label's 12000, so
  // there is room for margins but not for a full redraw.
  EXPECT_LT(drawn, 400 * 600 / 4);
  EXPECT_EQ(Differing(got, reference(twelve), 8), 0);

  // The score counts up: the old one stays until the new one is rastered.
  got = window.Draw(thirteen);
  EXPECT_TRUE(window.renderer().incomplete());
  // Matching the frame for 12 shows that the old label still stands whole, rather than a gap or a
  // half-drawn new one.
  EXPECT_EQ(Differing(got, reference(twelve), 8), 0);
  window.renderer().FinishBackgroundWork();
  got = window.Draw(thirteen);
  EXPECT_FALSE(window.renderer().incomplete());
  // Also shows that the old digits were cleared where the new label went in.
  EXPECT_EQ(Differing(got, reference(thirteen), 8), 0);
}
