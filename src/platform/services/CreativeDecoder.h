#pragma once

#include <memory>
#include <string>

#include "engine/core/RasterImage.h"

namespace platform {

// Turns a downloaded ad picture (SVG or PNG) into pixels of exactly the size it will be drawn at,
// so showing the ad later costs no decoding. The picture covers the size, keeping its aspect and
// cropping what spills over. Safe to call on any thread.
class CreativeDecoder {
 public:
  // Null (and `error` filled) when the bytes are not a readable picture of that type.
  static std::shared_ptr<const engine::RasterImage> Decode(const std::string& bytes, const std::string& contentType,
                                                      int width, int height, std::string* error);
};

}  // namespace platform
