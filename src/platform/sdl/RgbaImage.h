#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Pixels as bytes R, G, B, A (straight alpha), rows top to bottom; B, G, R, A when `bgra` is set
// (a frame read in the renderer's own order, which costs no conversion).
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  bool bgra = false;

  bool empty() const { return width <= 0 || height <= 0; }
  const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

}  // namespace platform
