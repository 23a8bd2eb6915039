/*
 * Paints small premultiplied ARGB pictures onto SDL surfaces in memory and reads the pixels back,
 * so no window or renderer is involved. The first two tests use one flat red picture and judge the
 * result by the box of changed pixels and a few sample values. The last two build pictures whose
 * texels differ and recompute the expected blend or bilinear mix in double precision,
 * independently of the painter. Tolerances of a few levels leave room for rounding in the
 * painter's arithmetic.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <vector>

#include "platform/sdl/PicturePainter.h"

using platform::PicturePainter;

namespace {

constexpr uint32_t kRed = 0xffff0000u;  // premultiplied, opaque
constexpr uint32_t kBlue = 0xff0000ffu;

// Owns a 120 × 100 surface that starts out blue, which makes any other colour count as painted.
// The destructor frees the surface, so a Canvas must not be copied.
struct Canvas {
  Canvas() : surface(SDL_CreateRGBSurfaceWithFormat(0, 120, 100, 32, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_FillRect(surface, nullptr, kBlue);
  }
  ~Canvas() { SDL_FreeSurface(surface); }
  uint32_t at(int x, int y) const {
    // The pitch counts bytes and may exceed the width times four, so the row is found in bytes
    // before x counts pixels.
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch)[x];
  }
  // Bounding box of the pixels that are no longer exactly blue, softened edges included. On an
  // untouched canvas the sides come out negative: {120, 100, -120, -100}.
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
// Borrows the pixels of kPicture, which therefore has to be defined above it. The last value is
// the row length in bytes.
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
  // Two pixels of slack, because smoothing may spread each edge a little beyond the exact quad.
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
  // Pixel (60, 50) has its centre at (60.5, 50.5), exactly where the picture is centred.
  EXPECT_EQ(smooth.at(60, 50), kRed);
}

TEST(PicturePainterTest, StaysInsideTheClipAndTintsColourAndOpacity) {
  Canvas canvas;
  // The clip ends at x = 60, the picture's own centre, so about half of it has to be cut away.
  const SDL_Rect clip{0, 0, 60, 100};
  ASSERT_TRUE(PicturePainter::Paint(canvas.surface, clip, kSource, {60, 50, 40, 40, 30, true}, {255, 255, 255, 128}));
  EXPECT_LE(canvas.ink().x + canvas.ink().w, 60);
  // Half-opaque red over blue, well inside the picture.
  const uint32_t p = canvas.at(55, 50);
  // Opacity 128 leaves 255 × 128/255 = 128 of the red and 255 × 127/255 = 127 of the blue.
  EXPECT_NEAR((p >> 16) & 0xff, 128, 2);
  EXPECT_NEAR(p & 0xff, 127, 2);
  SDL_Surface* other = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 16, SDL_PIXELFORMAT_RGB565);
  EXPECT_FALSE(PicturePainter::Paint(other, {0, 0, 8, 8}, kSource, {4, 4, 4, 4, 0, false})) << "not a 32-bit surface";
  SDL_FreeSurface(other);
}

// Plain copies (a picture at its own size, upright) go four pixels at a time: every kind of
// texel (clear, opaque, partly covered) and a row length that leaves a remainder must blend as
// premultiplied "over" does, tinted or not.
TEST(PicturePainterTest, UprightCopiesBlendEveryTexelAsOverDoes) {
  // Eleven is two groups of four and three left over. Rows also start at different points of the
  // four-texel pattern below, so each kind of texel meets different positions in a group.
  constexpr int kWidth = 11, kHeight = 3;
  std::vector<uint32_t> picture(kWidth * kHeight);
  for (size_t i = 0; i < picture.size(); ++i) {
    const uint32_t a = i % 4 == 0 ? 0 : i % 4 == 1 ? 255 : static_cast<uint32_t>(37 * i % 256);
    const uint32_t r = a * 3 / 4, g = a / 3, b = a * ((i * 5) % 8) / 8;  // premultiplied: never above alpha
    picture[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  const PicturePainter::Source source{picture.data(), kWidth, kHeight, kWidth * 4};
  constexpr uint32_t kUnder = 0xff306090u;
  for (const SDL_Color tint : {SDL_Color{255, 255, 255, 255}, SDL_Color{200, 100, 50, 160}}) {
    Canvas canvas;
    SDL_FillRect(canvas.surface, nullptr, kUnder);
    // The centre (15.5, 21.5) puts the top left corner on whole pixel (10, 20), so texel (x, y)
    // lands exactly on pixel (10 + x, 20 + y).
    ASSERT_TRUE(PicturePainter::Paint(canvas.surface, {0, 0, 120, 100}, source,
                                      {10 + kWidth / 2.0f, 20 + kHeight / 2.0f, kWidth, kHeight, 0, false}, tint));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t p = picture[y * kWidth + x], got = canvas.at(10 + x, 20 + y);
        const double alpha = ((p >> 24) / 255.0) * (tint.a / 255.0);
        // Ordered as the shifts run, blue first. Alpha gets 255 because the tint's opacity is
        // multiplied in separately.
        const int factors[4] = {tint.b, tint.g, tint.r, 255};
        for (int shift = 0, i = 0; shift < 32; shift += 8, ++i) {
          const double source = ((p >> shift) & 0xff) * (factors[i] / 255.0) * (tint.a / 255.0);
          // For texel 1 under the second tint, blue is 159 × 50/255 × 160/255 ≈ 19.6, plus 144 ×
          // (1 − 160/255) ≈ 53.6 from below, about 73.
          const double want = source + ((kUnder >> shift) & 0xff) * (1 - alpha);
          EXPECT_NEAR(static_cast<double>((got >> shift) & 0xff), want, 3.0)
              << "texel " << x << "," << y << " channel " << shift / 8 << " tint alpha " << int{tint.a};
        }
      }
    }
    EXPECT_EQ(canvas.at(9, 20), kUnder) << "nothing left of the picture";
    EXPECT_EQ(canvas.at(10 + kWidth, 20), kUnder) << "nothing right of the picture";
  }
}

// A turned picture is smoothed several pixels at a time: inside it, each pixel must be the
// bilinear mix of the four texels around the point it maps back to (turned about the centre,
// counter-clockwise as seen), whatever the lane it was computed in.
TEST(PicturePainterTest, TurnedSamplesMixTheFourTexelsAroundThem) {
  constexpr int kWidth = 24, kHeight = 16;
  std::vector<uint32_t> picture(kWidth * kHeight);
  for (size_t i = 0; i < picture.size(); ++i) {
    const uint32_t n = static_cast<uint32_t>(i) * 2654435761u;  // neighbours differ a lot
    picture[i] = 0xff000000u | (n >> 8 & 0xffffffu);
  }
  const PicturePainter::Source source{picture.data(), kWidth, kHeight, kWidth * 4};
  Canvas canvas;
  // The fractional centre makes samples fall between texels, so the mixing weights matter.
  const float cx = 60.3f, cy = 50.6f, degrees = 30;
  ASSERT_TRUE(PicturePainter::Paint(canvas.surface, {0, 0, 120, 100}, source, {cx, cy, kWidth, kHeight, degrees, false}));
  const double radians = degrees * 3.14159265358979323846 / 180, cs = std::cos(radians), sn = std::sin(radians);
  int checked = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 120; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      // Turns the pixel's offset back into the picture, then moves the origin from its centre to
      // its corner. The final half makes whole numbers fall on texel centres: pixel (60, 50) gives
      // u ≈ 11.72, v ≈ 7.51, a mix of columns 11 and 12 and rows 7 and 8.
      const double u = cs * dx - sn * dy + kWidth / 2.0 - 0.5, v = sn * dx + cs * dy + kHeight / 2.0 - 0.5;
      // Skips the rim, where a neighbour would lie outside the picture. It also keeps iu + 1 and
      // iv + 1 within the array and u and v positive, so the casts below round down.
      if (u < 0.05 || v < 0.05 || u > kWidth - 1.05 || v > kHeight - 1.05) continue;
      const int iu = static_cast<int>(u), iv = static_cast<int>(v);
      const double fx = u - iu, fy = v - iv;
      const uint32_t got = canvas.at(x, y);
      for (int shift = 0; shift < 24; shift += 8) {
        auto c = [&](int tx, int ty) { return static_cast<double>((picture[ty * kWidth + tx] >> shift) & 0xff); };
        const double want = (c(iu, iv) * (1 - fx) + c(iu + 1, iv) * fx) * (1 - fy) +
                            (c(iu, iv + 1) * (1 - fx) + c(iu + 1, iv + 1) * fx) * fy;
        ASSERT_NEAR(static_cast<double>((got >> shift) & 0xff), want, 3.0) << "pixel " << x << "," << y;
      }
      ++checked;
    }
  }
  // The region tested covers about 22.9 × 14.9 ≈ 341 pixels; this stops the test from passing with
  // hardly any compared.
  EXPECT_GT(checked, 250);
}

}  // namespace
