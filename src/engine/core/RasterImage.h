#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Pixels made at run time (clip frames): bytes R, G, B, A with straight alpha, rows top to bottom.
struct RasterImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool empty() const { return width <= 0 || height <= 0; }
};

}  // namespace engine
