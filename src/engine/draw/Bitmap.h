#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Decoded pixels handed to the renderer as they are: bytes R, G, B, A (straight alpha), rows top
// to bottom. Pictures that do not ship with the game (downloaded ones) are drawn from these.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

}  // namespace engine
