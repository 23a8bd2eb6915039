// Cost of painting one animal-sized picture (320 × 312, premultiplied, a disc with a soft edge)
// into a 1080 × 2340 window surface: a plain copy (upright, or a resting turned raster), and a
// turn in one pass, smoothed and with the nearest texel (pictures in motion).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <vector>

#include "platform/sdl/PicturePainter.h"

using platform::PicturePainter;

namespace {

constexpr int kWidth = 320, kHeight = 312;

std::vector<uint32_t> Picture() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = (x - kWidth / 2.0) / (kWidth / 2.0), dy = (y - kHeight / 2.0) / (kHeight / 2.0);
      const double coverage = std::clamp((1.0 - std::sqrt(dx * dx + dy * dy)) * 40.0, 0.0, 1.0);
      const auto a = static_cast<uint32_t>(std::lround(coverage * 255));
      // Flat patches of colour, as a cartoon has.
      const uint32_t r = (x / 40 % 2 ? 230 : 90) * a / 255, g = (y / 50 % 2 ? 180 : 60) * a / 255, b = 40 * a / 255;
      pixels[static_cast<size_t>(y) * kWidth + x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return pixels;
}

void BM_Paint(benchmark::State& state, float degrees, bool smooth) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1080, 2340, 32, SDL_PIXELFORMAT_RGB888);
  SDL_FillRect(target, nullptr, 0xff8cccf2u);
  const std::vector<uint32_t> pixels = Picture();
  const PicturePainter::Source source{pixels.data(), kWidth, kHeight, kWidth * 4};
  const PicturePainter::Placement placement{540.3f, 1170.6f, kWidth, kHeight, degrees, false, smooth};
  for (auto _ : state) {
    PicturePainter::Paint(target, {0, 0, 1080, 2340}, source, placement);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(target);
}

BENCHMARK_CAPTURE(BM_Paint, copy, 0.0f, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Paint, turned_smooth, 33.0f, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Paint, turned_nearest, 33.0f, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Paint, tilted_smooth, 0.6f, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Paint, turned90_smooth, 90.0f, true)->Unit(benchmark::kMicrosecond);

}  // namespace
