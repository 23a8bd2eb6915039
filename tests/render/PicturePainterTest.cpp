#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/sdl/PicturePainter.h"

using platform::PicturePainter;

namespace {

constexpr uint32_t kRed = 0xffff0000u;  // premultiplied, opaque
constexpr uint32_t kBlue = 0xff0000ffu;

struct Canvas {
  Canvas() : surface(SDL_CreateRGBSurfaceWithFormat(0, 120, 100, 32, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_FillRect(surface, nullptr, kBlue);
  }
  ~Canvas() { SDL_FreeSurface(surface); }
  uint32_t at(int x, int y) const {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch)[x];
  }
  SDL_Rect ink() const {
    int x0 = surface->w, y0 = surface->h, x1 = -1, y1 = -1;
    for (int y = 0; y < surface->h; ++y) {
      for (int x = 0; x < surface->w; ++x) {
        if (at(x, y) == kBlue) continue;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  SDL_Surface* surface;
};

// A 20 × 10 opaque red picture.
const std::vector<uint32_t> kPicture(200, kRed);
const PicturePainter::Source kSource{kPicture.data(), 20, 10, 20 * 4};

TEST(PicturePainterTest, SmoothAndNearestSamplingCoverTheSameTurnedQuad) {
  Canvas smooth, nearest;
  const PicturePainter::Placement at{60.5f, 50.5f, 40, 20, 90, false};
  PicturePainter::Placement quick = at;
  quick.smooth = false;
  ASSERT_TRUE(PicturePainter::Paint(smooth.surface, {0, 0, 120, 100}, kSource, at));
  ASSERT_TRUE(PicturePainter::Paint(nearest.surface, {0, 0, 120, 100}, kSource, quick));
  // Scaled twice and turned a quarter: 20 wide and 40 high around the centre.
  const SDL_Rect a = smooth.ink(), b = nearest.ink();
  EXPECT_NEAR(a.w, 20, 2);
  EXPECT_NEAR(a.h, 40, 2);
  EXPECT_NEAR(b.x, a.x, 1);
  EXPECT_NEAR(b.y, a.y, 1);
  EXPECT_NEAR(b.w, a.w, 1);
  EXPECT_NEAR(b.h, a.h, 1);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 120; ++x) {
      const uint32_t p = nearest.at(x, y);
      ASSERT_TRUE(p == kRed || p == kBlue) << "nearest sampling mixes nothing, at " << x << "," << y;
    }
  }
  EXPECT_EQ(smooth.at(60, 50), kRed);
}

TEST(PicturePainterTest, StaysInsideTheClipAndTintsColourAndOpacity) {
  Canvas canvas;
  const SDL_Rect clip{0, 0, 60, 100};
  ASSERT_TRUE(PicturePainter::Paint(canvas.surface, clip, kSource, {60, 50, 40, 40, 30, true}, {255, 255, 255, 128}));
  EXPECT_LE(canvas.ink().x + canvas.ink().w, 60);
  // Half-opaque red over blue, well inside the picture.
  const uint32_t p = canvas.at(55, 50);
  EXPECT_NEAR((p >> 16) & 0xff, 128, 2);
  EXPECT_NEAR(p & 0xff, 127, 2);
  SDL_Surface* other = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 16, SDL_PIXELFORMAT_RGB565);
  EXPECT_FALSE(PicturePainter::Paint(other, {0, 0, 8, 8}, kSource, {4, 4, 4, 4, 0, false})) << "not a 32-bit surface";
  SDL_FreeSurface(other);
}

}  // namespace
