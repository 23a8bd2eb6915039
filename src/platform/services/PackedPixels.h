#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/RasterImage.h"

namespace platform {

// A picture kept deflated in memory (zlib's fastest level), for pictures that wait rather than
// show: a game frame packs to about a fifth of its size, so a whole clip's frames stay a few
// megabytes. Unpacking gives back exactly the bytes that were packed.
class PackedPixels {
 public:
  PackedPixels() = default;
  // `bytesPerPixel` is 4 for R, G, B, A pictures and 1 for palette indices.
  PackedPixels(const uint8_t* pixels, int width, int height, int bytesPerPixel);
  static PackedPixels Of(const engine::RasterImage& image) {
    return PackedPixels(image.rgba.data(), image.width, image.height, 4);
  }

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  std::size_t packedBytes() const { return packed_.size(); }

  // Fills `out` with the original bytes; false (and `out` empty) when they cannot be restored.
  bool UnpackInto(std::vector<uint8_t>& out) const;
  // The picture of a 4-bytes-a-pixel pack, in the memory `into` already has; false (and `into`
  // empty) when it cannot be restored.
  bool UnpackInto(engine::RasterImage& into) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::size_t size_ = 0;  // bytes before packing
  std::vector<uint8_t> packed_;
};

}  // namespace platform
