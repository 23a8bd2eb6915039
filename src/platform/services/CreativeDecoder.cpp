/*
 * Draws an encoded picture onto an off-screen cairo surface of the requested size, then converts
 * the result into the engine's pixel layout. Decode checks the size and type first, picks the SVG
 * or PNG path, and both paths set their placement through Cover. CopyOut runs only after a
 * successful draw, so a failed draw yields a null image and the helper's error text.
 */
#include "platform/services/CreativeDecoder.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Limits each side, and with it memory: 4096 x 4096 pixels at 4 bytes each is 67108864 bytes for
// the surface, and as much again for the copied image.
constexpr int kMaxSide = 4096;

// Holds a reference, not a copy, so the string must outlive the read; offset is how far cairo has
// read.
struct PngSource {
  const std::string& bytes;
  size_t offset = 0;
};

// Cairo asks for exactly `length` bytes per call, so a short remainder is a read error, never a
// partial success. That is how truncated data ends up as "not a PNG picture".
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* source = static_cast<PngSource*>(closure);
  if (source->offset + length > source->bytes.size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, source->bytes.data() + source->offset, length);
  source->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

// Scale and offset that make a picture of (pw, ph) cover (w, h), centred.
void Cover(cairo_t* cr, double pw, double ph, int w, int h) {
  // The larger ratio fills both sides. A 100 x 50 picture in 200 x 200 gets max(2, 4) = 4, becomes
  // 400 x 200 and is shifted by -100, losing 100 pixels left and right. The shift comes before the
  // scale because it is measured in target pixels.
  const double scale = std::max(w / pw, h / ph);
  cairo_translate(cr, (w - pw * scale) / 2, (h - ph * scale) / 2);
  cairo_scale(cr, scale, scale);
}

bool DrawSvg(cairo_t* cr, const std::string& bytes, int w, int h, std::string* error) {
  GError* failure = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &failure);
  if (!handle) {
    if (error) *error = failure ? failure->message : "not an SVG picture";
    if (failure) g_error_free(failure);
    return false;
  }
  double pw = 0, ph = 0;
  // An SVG may give no size that converts to pixels, such as a percentage width. The view box then
  // supplies the aspect, and without one the target size itself does, which makes the scale 1.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &pw, &ph) || pw <= 0 || ph <= 0) {
    gboolean hasViewBox = FALSE;
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
    pw = hasViewBox ? viewBox.width : w;
    ph = hasViewBox ? viewBox.height : h;
  }
  Cover(cr, pw, ph, w, h);
  // The viewport is in the picture's own units; the transform set by Cover maps it onto the
  // target.
  const RsvgRectangle viewport{0, 0, pw, ph};
  const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &failure);
  if (!ok && error) *error = failure ? failure->message : "the SVG picture cannot be drawn";
  if (failure) g_error_free(failure);
  g_object_unref(handle);
  return ok;
}

bool DrawPng(cairo_t* cr, const std::string& bytes, int w, int h, std::string* error) {
  PngSource source{bytes};
  cairo_surface_t* png = cairo_image_surface_create_from_png_stream(&ReadPng, &source);
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    if (error) *error = "not a PNG picture";
    return false;
  }
  const int pw = cairo_image_surface_get_width(png);
  const int ph = cairo_image_surface_get_height(png);
  if (pw <= 0 || ph <= 0) {
    cairo_surface_destroy(png);
    if (error) *error = "empty PNG picture";
    return false;
  }
  Cover(cr, pw, ph, w, h);
  cairo_set_source_surface(cr, png, 0, 0);
  // The filter belongs to the current source pattern, so it has to be set after the source
  // surface.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_surface_destroy(png);
  return true;
}

// Cairo keeps premultiplied native-endian ARGB; the engine takes straight RGBA bytes.
void CopyOut(cairo_surface_t* surface, engine::RasterImage& out) {
  // Pending drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y) {
    // Source rows are stepped by cairo's stride, while the output rows are packed with no padding.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    uint8_t* dst = &out.rgba[static_cast<size_t>(y) * static_cast<size_t>(out.width) * 4];
    for (int x = 0; x < out.width; ++x) {
      const uint32_t p = row[x];
      const uint8_t a = static_cast<uint8_t>(p >> 24);
      auto unpremultiply = [a](uint32_t c) {
        // Adding a / 2 rounds to nearest: c = 64 with a = 128 gives (16320 + 64) / 128 = 128. Zero
        // alpha is handled apart to avoid dividing by zero, and the cap at 255 keeps the cast from
        // wrapping.
        return static_cast<uint8_t>(a == 0 ? 0 : std::min<uint32_t>(255, (c * 255 + a / 2) / a));
      };
      dst[4 * x + 0] = unpremultiply((p >> 16) & 0xff);
      dst[4 * x + 1] = unpremultiply((p >> 8) & 0xff);
      dst[4 * x + 2] = unpremultiply(p & 0xff);
      dst[4 * x + 3] = a;
    }
  }
}

}  // namespace

std::shared_ptr<const engine::RasterImage> CreativeDecoder::Decode(const std::string& bytes, const std::string& contentType,
                                                              int width, int height, std::string* error) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    if (error) *error = "picture size out of range";
    return nullptr;
  }
  // A substring match accepts types with suffixes or parameters, such as "image/svg+xml". It is
  // case-sensitive, and SVG wins if both words occur.
  const bool svg = contentType.find("svg") != std::string::npos;
  const bool png = contentType.find("png") != std::string::npos;
  if (!svg && !png) {
    if (error) *error = "unsupported picture type " + contentType;
    return nullptr;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  const bool ok = svg ? DrawSvg(cr, bytes, width, height, error) : DrawPng(cr, bytes, width, height, error);
  cairo_destroy(cr);
  std::shared_ptr<engine::RasterImage> image;
  if (ok) {
    image = std::make_shared<engine::RasterImage>();
    image->width = width;
    image->height = height;
    CopyOut(surface, *image);
  }
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace platform
