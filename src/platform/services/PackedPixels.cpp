/*
 * Deflates a pixel buffer once, in the constructor, and inflates it on demand into the caller's
 * memory. The sizes are set only after compression succeeds, so bad arguments or a zlib error
 * leave an empty object whose unpacking returns false.
 */
#include "platform/services/PackedPixels.h"

#include <zlib.h>

namespace platform {

PackedPixels::PackedPixels(const uint8_t* pixels, int width, int height, int bytesPerPixel) {
  if (!pixels || width <= 0 || height <= 0 || bytesPerPixel <= 0) return;
  const std::size_t size = static_cast<std::size_t>(width) * height * bytesPerPixel;
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(size)));
  uLongf packedSize = static_cast<uLongf>(packed.size());
  if (compress2(packed.data(), &packedSize, pixels, static_cast<uLong>(size), Z_BEST_SPEED) != Z_OK) return;
  // The bound is as large as the picture itself: only the packed bytes are kept.
  packed_.assign(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
  width_ = width;
  height_ = height;
  size_ = size;
}

bool PackedPixels::UnpackInto(std::vector<uint8_t>& out) const {
  out.resize(size_);
  uLongf restored = static_cast<uLongf>(size_);
  // Fewer bytes than were packed count as a failure too, so a short result never passes as a
  // picture.
  if (empty() || uncompress(out.data(), &restored, packed_.data(), static_cast<uLong>(packed_.size())) != Z_OK ||
      restored != size_) {
    out.clear();
    return false;
  }
  return true;
}

bool PackedPixels::UnpackInto(engine::RasterImage& into) const {
  into.width = into.height = 0;
  // Only four-byte packs get through: a 10 by 10 palette pack has size_ 100, not 400, and is
  // refused.
  if (size_ != static_cast<std::size_t>(width_) * height_ * 4 || !UnpackInto(into.rgba)) return false;
  into.width = width_;
  into.height = height_;
  return true;
}

}  // namespace platform
