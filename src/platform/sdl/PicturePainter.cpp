#include "platform/sdl/PicturePainter.h"

#include <SDL_surface.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// Two 8-bit channels per word (red and blue, or alpha and green) at once: each sits in its own
// 16-bit lane, so a weight of up to 256 never carries into the next one.
constexpr uint32_t kLanes = 0x00ff00ffu;

[[maybe_unused]] uint32_t Mix(uint32_t a, uint32_t b, uint32_t f) {  // f in [0, 256]: 0 gives a, 256 gives b
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & kLanes) * g + (b & kLanes) * f) >> 8) & kLanes;
  const uint32_t ag = ((((a >> 8) & kLanes) * g + ((b >> 8) & kLanes) * f) >> 8) & kLanes;
  return rb | (ag << 8);
}

// The four texels around a sample, weighted by where it falls between them (fx, fy in [0, 255]).
uint32_t Bilinear(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
#if defined(__SSE2__)
  // All four channels of two texels at once, in 16-bit lanes.
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(p01), static_cast<int>(p00)), zero);
  const __m128i bottom = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(p11), static_cast<int>(p10)), zero);
  const auto gx = static_cast<short>(256 - fx), wx = static_cast<short>(fx);
  const __m128i across = _mm_set_epi16(wx, wx, wx, wx, gx, gx, gx, gx);
  const __m128i t = _mm_mullo_epi16(top, across), b = _mm_mullo_epi16(bottom, across);
  // Left and right halves added: one row's colour, times 256.
  const __m128i rows = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(t, b), _mm_unpackhi_epi64(t, b)), 8);
  const auto gy = static_cast<short>(256 - fy), wy = static_cast<short>(fy);
  const __m128i down = _mm_mullo_epi16(rows, _mm_set_epi16(wy, wy, wy, wy, gy, gy, gy, gy));
  const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(down, _mm_srli_si128(down, 8)), 8);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero)));
#else
  return Mix(Mix(p00, p01, fx), Mix(p10, p11, fx), fy);
#endif
}

// Premultiplied source over the destination.
uint32_t Over(uint32_t source, uint32_t destination) {
  const uint32_t alpha = source >> 24;
  if (alpha == 0) return destination;
  if (alpha == 255) return source;
  const uint32_t keep = 256 - (alpha + (alpha >> 7));
  const uint32_t rb = (((destination & kLanes) * keep) >> 8) & kLanes;
  const uint32_t ag = ((((destination >> 8) & kLanes) * keep) >> 8) & kLanes;
  return source + (rb | (ag << 8));
}

class Tint {
 public:
  explicit Tint(SDL_Color c) : plain_(c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255) {
    // Premultiplied: the colour channels take the opacity too.
    const uint32_t a = c.a + (c.a >> 7);
    alpha_ = a;
    red_ = (c.r + (c.r >> 7)) * a >> 8;
    green_ = (c.g + (c.g >> 7)) * a >> 8;
    blue_ = (c.b + (c.b >> 7)) * a >> 8;
  }
  bool plain() const { return plain_; }
  bool invisible() const { return alpha_ == 0; }
  // Factors of up to 256 each channel is multiplied by (then divided by 256).
  uint32_t alpha() const { return alpha_; }
  uint32_t red() const { return red_; }
  uint32_t green() const { return green_; }
  uint32_t blue() const { return blue_; }
  uint32_t operator()(uint32_t p) const {
    if (plain_) return p;
    return ((((p >> 24) & 0xff) * alpha_ >> 8) << 24) | ((((p >> 16) & 0xff) * red_ >> 8) << 16) |
           ((((p >> 8) & 0xff) * green_ >> 8) << 8) | ((p & 0xff) * blue_ >> 8);
  }

 private:
  bool plain_;
  uint32_t alpha_ = 256, red_ = 256, green_ = 256, blue_ = 256;
};

uint32_t* Row(SDL_Surface* s, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
}

const uint32_t* SourceRow(const PicturePainter::Source& s, int y) {
  return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(s.pixels) + static_cast<size_t>(y) * s.pitch);
}

#if defined(__SSE2__)
// Four pixels of Over(tint(source), destination) at once, with the same sums as the scalar
// functions above, so both give the same bytes.
class OverFour {
 public:
  explicit OverFour(const Tint& tint)
      : plain_(tint.plain()),
        tint_(_mm_set_epi16(static_cast<short>(tint.alpha()), static_cast<short>(tint.red()),
                            static_cast<short>(tint.green()), static_cast<short>(tint.blue()),
                            static_cast<short>(tint.alpha()), static_cast<short>(tint.red()),
                            static_cast<short>(tint.green()), static_cast<short>(tint.blue()))) {}

  void operator()(const uint32_t* from, uint32_t* to) const {
    Blend(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), to);
  }

  void Blend(__m128i source, uint32_t* to) const {
    if (!plain_) source = _mm_packus_epi16(Tinted(_mm_unpacklo_epi8(source, zero_)),
                                           Tinted(_mm_unpackhi_epi8(source, zero_)));
    // Clear texels (most of a turned picture's corners) and opaque ones need no arithmetic.
    const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(source, alpha_), zero_));
    if (clear == 0xffff) return;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(source, alpha_), alpha_)) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), source);
      return;
    }
    const __m128i destination = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
    const __m128i low = Kept(_mm_unpacklo_epi8(destination, zero_), _mm_unpacklo_epi8(source, zero_));
    const __m128i high = Kept(_mm_unpackhi_epi8(destination, zero_), _mm_unpackhi_epi8(source, zero_));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_add_epi8(source, _mm_packus_epi16(low, high)));
  }

 private:
  // Two pixels in 16-bit lanes, each channel times its tint factor (up to 256).
  __m128i Tinted(__m128i lanes) const { return _mm_srli_epi16(_mm_mullo_epi16(lanes, tint_), 8); }
  // The destination's two pixels times what their sources leave: 256 - (a + a / 128).
  static __m128i Kept(__m128i destination, __m128i source) {
    __m128i alpha = _mm_shufflelo_epi16(source, _MM_SHUFFLE(3, 3, 3, 3));
    alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), _mm_add_epi16(alpha, _mm_srli_epi16(alpha, 7)));
    return _mm_srli_epi16(_mm_mullo_epi16(destination, keep), 8);
  }

  bool plain_;
  __m128i tint_;
  friend class SmoothFour;
  const __m128i zero_ = _mm_setzero_si128();
  const __m128i alpha_ = _mm_set1_epi32(static_cast<int>(0xff000000u));
};

// Four smoothed samples at once, each from the four texels around it (all inside the picture):
// the texels are gathered one by one, then weighed in 16-bit lanes with the same sums as
// Bilinear, so the result is the same to the bit.
class SmoothFour {
 public:
  SmoothFour(const PicturePainter::Source& source, const OverFour& over)
      : pixels_(source.pixels), rowPixels_(static_cast<size_t>(source.pitch) / 4), over_(over) {}

  // Samples at fu, fu + stepU, ... (16.16 texel coordinates), blended into to[0..3].
  void operator()(int32_t fu, int32_t fv, int32_t stepU, int32_t stepV, uint32_t* to) const {
    const uint32_t* t0 = At(fu, fv);
    const uint32_t* t1 = At(fu + stepU, fv + stepV);
    const uint32_t* t2 = At(fu + 2 * stepU, fv + 2 * stepV);
    const uint32_t* t3 = At(fu + 3 * stepU, fv + 3 * stepV);
    // Built in registers: four stores read back as one load would stall on every group.
    const __m128i a = Gather(t0[0], t1[0], t2[0], t3[0]), b = Gather(t0[1], t1[1], t2[1], t3[1]);
    const __m128i c = Gather(t0[rowPixels_], t1[rowPixels_], t2[rowPixels_], t3[rowPixels_]);
    const __m128i d = Gather(t0[rowPixels_ + 1], t1[rowPixels_ + 1], t2[rowPixels_ + 1], t3[rowPixels_ + 1]);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)), zero_)) == 0xffff) {
      return;  // outside the shape: nothing to blend
    }
    const __m128i us = _mm_set_epi32(fu + 3 * stepU, fu + 2 * stepU, fu + stepU, fu);
    const __m128i vs = _mm_set_epi32(fv + 3 * stepV, fv + 2 * stepV, fv + stepV, fv);
    const __m128i fx = Fraction(us), fy = Fraction(vs);
    // Each pixel's weight in its four channel lanes: pixels 0 and 1 low, 2 and 3 high.
    const __m128i fxLow = _mm_unpacklo_epi32(fx, fx), fxHigh = _mm_unpackhi_epi32(fx, fx);
    const __m128i fyLow = _mm_unpacklo_epi32(fy, fy), fyHigh = _mm_unpackhi_epi32(fy, fy);
    const __m128i low = Mix(Mix(Low(a), Low(b), fxLow), Mix(Low(c), Low(d), fxLow), fyLow);
    const __m128i high = Mix(Mix(High(a), High(b), fxHigh), Mix(High(c), High(d), fxHigh), fyHigh);
    over_.Blend(_mm_packus_epi16(low, high), to);
  }

 private:
  const uint32_t* At(int32_t fu, int32_t fv) const {
    return pixels_ + static_cast<size_t>(fv >> 16) * rowPixels_ + (fu >> 16);
  }
  static __m128i Gather(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
    return _mm_set_epi32(static_cast<int>(p3), static_cast<int>(p2), static_cast<int>(p1), static_cast<int>(p0));
  }
  __m128i Low(__m128i p) const { return _mm_unpacklo_epi8(p, zero_); }
  __m128i High(__m128i p) const { return _mm_unpackhi_epi8(p, zero_); }
  // The 8-bit fraction of each 16.16 coordinate, twice over in 16-bit lanes: f0 f0 f1 f1 ...
  __m128i Fraction(__m128i fixed) const {
    const __m128i f = _mm_and_si128(_mm_srli_epi32(fixed, 8), _mm_set1_epi32(0xff));
    const __m128i words = _mm_packs_epi32(f, f);  // f0 f1 f2 f3 f0 f1 f2 f3
    return _mm_unpacklo_epi16(words, words);
  }
  // (a × (256 − f) + b × f) / 256 in each lane.
  static __m128i Mix(__m128i a, __m128i b, __m128i f) {
    const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), f);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), 8);
  }

  const uint32_t* pixels_;
  size_t rowPixels_;
  const OverFour& over_;
  const __m128i zero_ = _mm_setzero_si128();
};
#endif

// An unscaled, unturned picture on whole pixels: a plain blend, row by row.
void PaintUpright(SDL_Surface* target, const SDL_Rect& area, int left, int top, const PicturePainter::Source& source,
                  const Tint& tint) {
#if defined(__SSE2__)
  const OverFour over(tint);
#endif
  for (int y = area.y; y < area.y + area.h; ++y) {
    const uint32_t* from = SourceRow(source, y - top) + (area.x - left);
    uint32_t* to = Row(target, y) + area.x;
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= area.w; x += 4) over(from + x, to + x);
#endif
    for (; x < area.w; ++x) to[x] = Over(tint(from[x]), to[x]);
  }
}

// The open range of t for which start + t * step lies strictly inside (low, high).
bool Inside(double start, double step, double low, double high, double& from, double& to) {
  if (std::abs(step) < 1e-12) {
    if (start <= low || start >= high) return false;
    from = -1e18;
    to = 1e18;
    return true;
  }
  const double a = (low - start) / step, b = (high - start) / step;
  from = std::min(a, b);
  to = std::max(a, b);
  return true;
}

}  // namespace

bool PicturePainter::CanPaint(const SDL_Surface* target) {
  return target && target->format->BytesPerPixel == 4 &&
         (target->format->format == SDL_PIXELFORMAT_ARGB8888 || target->format->format == SDL_PIXELFORMAT_RGB888);
}

bool PicturePainter::Paint(SDL_Surface* target, const SDL_Rect& clip, const Source& source, const Placement& placement,
                           SDL_Color tintColour) {
  if (!CanPaint(target)) return false;
  const Tint tint(tintColour);
  if (!source.pixels || source.width <= 0 || source.height <= 0 || placement.width <= 0 || placement.height <= 0 ||
      tint.invisible()) {
    return true;
  }
  SDL_Rect bounds{0, 0, target->w, target->h};
  if (!SDL_IntersectRect(&bounds, &clip, &bounds)) return true;

  const double radians = placement.degrees * 3.14159265358979323846 / 180.0;
  const double cs = std::cos(radians), sn = std::sin(radians);
  const bool turned = std::abs(sn) > 1e-6 || cs < 0;
  const double halfW = placement.width / 2.0, halfH = placement.height / 2.0;
  // Where the quad lands (turned about its centre; y points down, so a counter-clockwise turn
  // takes +x towards -y).
  const double extentX = std::abs(cs) * halfW + std::abs(sn) * halfH;
  const double extentY = std::abs(sn) * halfW + std::abs(cs) * halfH;
  SDL_Rect quad{static_cast<int>(std::floor(placement.centreX - extentX)),
                static_cast<int>(std::floor(placement.centreY - extentY)), 0, 0};
  quad.w = static_cast<int>(std::ceil(placement.centreX + extentX)) - quad.x;
  quad.h = static_cast<int>(std::ceil(placement.centreY + extentY)) - quad.y;
  SDL_Rect area;
  if (!SDL_IntersectRect(&bounds, &quad, &area)) return true;

  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  const bool sameSize = std::abs(placement.width - source.width) < 0.01f &&
                        std::abs(placement.height - source.height) < 0.01f;
  const double left = placement.centreX - halfW, top = placement.centreY - halfH;
  if (!turned && !placement.flipX && sameSize) {
    // On whole pixels, as SDL places a copy (rounded down): the picture stays as crisp as it
    // was rastered, and lands where SDL would put it.
    const int x0 = static_cast<int>(std::floor(left)), y0 = static_cast<int>(std::floor(top));
    const SDL_Rect own{x0, y0, source.width, source.height};
    SDL_Rect inside;
    if (SDL_IntersectRect(&area, &own, &inside)) PaintUpright(target, inside, x0, y0, source, tint);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return true;
  }

  // Each output pixel's centre, taken back into the picture: turned back, mirrored, scaled to
  // texels. u and v are texel coordinates measured from the first texel's centre.
  const double texelsX = source.width / placement.width, texelsY = source.height / placement.height;
  const double mirror = placement.flipX ? -1.0 : 1.0;
  const double stepUx = mirror * cs * texelsX, stepVx = sn * texelsY;  // per output pixel along x
  auto u0 = [&](double dx, double dy) { return (mirror * (cs * dx - sn * dy) + halfW) * texelsX - 0.5; };
  auto v0 = [&](double dx, double dy) { return (sn * dx + cs * dy + halfH) * texelsY - 0.5; };
  const int w = source.width, h = source.height;
  constexpr double kOne = 65536.0;
  const auto stepU = static_cast<int32_t>(std::lround(stepUx * kOne));
  const auto stepV = static_cast<int32_t>(std::lround(stepVx * kOne));

  const size_t rowPixels = static_cast<size_t>(source.pitch) / 4;
#if defined(__SSE2__)
  const OverFour over(tint);
  const SmoothFour smoothFour(source, over);
#endif
  for (int y = area.y; y < area.y + area.h; ++y) {
    const double dx = area.x + 0.5 - placement.centreX, dy = y + 0.5 - placement.centreY;
    const double u = u0(dx, dy), v = v0(dx, dy);
    // Only the run of the row where the sample still touches a texel of the picture, and within
    // it the run where all four of its texels lie inside.
    double fromU, toU, fromV, toV;
    if (!Inside(u, stepUx, -1.0, w, fromU, toU) || !Inside(v, stepVx, -1.0, h, fromV, toV)) continue;
    const double from = std::max({fromU, fromV, 0.0}), to = std::min({toU, toV, static_cast<double>(area.w)});
    if (to <= from) continue;
    const int first = static_cast<int>(std::ceil(from)), last = std::min(area.w - 1, static_cast<int>(std::floor(to)));
    int innerFirst = last + 1, innerLast = last;
    double inFromU, inToU, inFromV, inToV;
    // A margin of a hundredth of a texel keeps fixed-point rounding inside.
    if (Inside(u, stepUx, 0.01, w - 1.01, inFromU, inToU) && Inside(v, stepVx, 0.01, h - 1.01, inFromV, inToV)) {
      const double a = std::max({inFromU, inFromV, static_cast<double>(first)});
      const double b = std::min({inToU, inToV, static_cast<double>(last)});
      if (b >= a) {
        innerFirst = static_cast<int>(std::ceil(a));
        innerLast = static_cast<int>(std::floor(b));
      }
    }
    if (innerFirst > innerLast) {
      innerFirst = last + 1;  // no inner run: the edge loop takes the whole row
      innerLast = last;
    }
    uint32_t* out = Row(target, y) + area.x;
    auto fixedU = [&](int x) { return static_cast<int32_t>(std::lround((u + x * stepUx) * kOne)); };
    auto fixedV = [&](int x) { return static_cast<int32_t>(std::lround((v + x * stepVx) * kOne)); };
    auto blend = [&](int x, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, int32_t fu, int32_t fv) {
      if ((p00 | p01 | p10 | p11) == 0) return;
      // Flat colour inside a shape (most of a cartoon): nothing to weigh.
      const bool flat = p00 == p01 && p00 == p10 && p00 == p11;
      const uint32_t fx = (static_cast<uint32_t>(fu) >> 8) & 0xff, fy = (static_cast<uint32_t>(fv) >> 8) & 0xff;
      const uint32_t sample = flat ? p00 : Bilinear(p00, p01, p10, p11, fx, fy);
      out[x] = Over(tint(sample), out[x]);
    };
    // At the edge the texels outside the picture are clear, so the edge fades smoothly.
    auto edge = [&](int from, int to) {
      int32_t fu = fixedU(from), fv = fixedV(from);
      for (int x = from; x < to; ++x, fu += stepU, fv += stepV) {
        const int iu = fu >> 16, iv = fv >> 16;  // arithmetic shift: floor, also below zero
        auto at = [&](int tx, int ty) {
          return tx >= 0 && ty >= 0 && tx < w && ty < h ? SourceRow(source, ty)[tx] : 0u;
        };
        blend(x, at(iu, iv), at(iu + 1, iv), at(iu, iv + 1), at(iu + 1, iv + 1), fu, fv);
      }
    };
    if (!placement.smooth) {
      // The nearest texel: half a texel on, then the same floor.
      int32_t fu = fixedU(first) + 0x8000, fv = fixedV(first) + 0x8000;
      auto nearest = [&](int32_t atU, int32_t atV) {
        const int iu = atU >> 16, iv = atV >> 16;
        return iu < 0 || iv < 0 || iu >= w || iv >= h ? 0u : source.pixels[static_cast<size_t>(iv) * rowPixels + iu];
      };
      int x = first;
#if defined(__SSE2__)
      for (; x + 3 <= last; x += 4, fu += 4 * stepU, fv += 4 * stepV) {
        // Built in registers: four stores read back as one load would stall on every group.
        const __m128i texels = _mm_set_epi32(static_cast<int>(nearest(fu + 3 * stepU, fv + 3 * stepV)),
                                             static_cast<int>(nearest(fu + 2 * stepU, fv + 2 * stepV)),
                                             static_cast<int>(nearest(fu + stepU, fv + stepV)),
                                             static_cast<int>(nearest(fu, fv)));
        over.Blend(texels, out + x);
      }
#endif
      for (; x <= last; ++x, fu += stepU, fv += stepV) {
        const uint32_t p = nearest(fu, fv);
        if (p != 0) out[x] = Over(tint(p), out[x]);
      }
      continue;
    }
    edge(first, innerFirst);
    int32_t fu = fixedU(innerFirst), fv = fixedV(innerFirst);
    int x = innerFirst;
#if defined(__SSE2__)
    for (; x + 3 <= innerLast; x += 4, fu += 4 * stepU, fv += 4 * stepV) smoothFour(fu, fv, stepU, stepV, out + x);
#endif
    for (; x <= innerLast; ++x, fu += stepU, fv += stepV) {
      const uint32_t* top = source.pixels + static_cast<size_t>(fv >> 16) * rowPixels + (fu >> 16);
      const uint32_t* bottom = top + rowPixels;
      blend(x, top[0], top[1], bottom[0], bottom[1], fu, fv);
    }
    edge(std::max(innerLast + 1, first), last + 1);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  return true;
}

}  // namespace platform
