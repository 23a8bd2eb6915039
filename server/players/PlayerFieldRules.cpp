/*
 * Decides whether text received from clients or configuration fits its field. Names and data
 * values go through CountCodePoints, a strict UTF-8 decoder, while identifiers and keys are tested
 * byte by byte against small ASCII sets. The functions keep no state and report through their
 * return values, so they can be called in any order and from several threads.
 */
#include "server/players/PlayerFieldRules.h"

#include <algorithm>
#include <cstdint>

namespace critter_server {
namespace {

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// C0 controls, DEL and the C1 controls.
bool IsControl(std::uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

// Decodes one sequence per pass: the lead byte gives the length and the first payload bits, and
// each further byte adds six. E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC, one code
// point from three bytes. Empty text is well formed and counts 0.
std::optional<std::size_t> PlayerFieldRules::CountCodePoints(std::string_view text, bool* sawControl) {
  std::size_t count = 0;
  std::size_t i = 0;
  if (sawControl) *sawControl = false;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
      length = 1, cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
      return std::nullopt;
    }
    // Must come before the loop below, which would otherwise read past the end when text stops
    // inside a sequence.
    if (i + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms, which is only possible once the value is complete: C0 80
    // decodes to 0, below the 0x80 a two-byte sequence must reach.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    if (sawControl && IsControl(cp)) *sawControl = true;
    i += length;
    ++count;
  }
  return count;
}

std::optional<std::string> PlayerFieldRules::DisplayNameProblem(std::string_view name) {
  bool control = false;
  const auto count = CountCodePoints(name, &control);
  if (!count) return "displayName must be UTF-8";
  if (control) return "displayName must not hold control characters";
  // The limits apply to code points, not bytes, so 25 letters of three bytes each pass at 75
  // bytes.
  if (*count < kMinDisplayNameCodePoints || *count > kMaxDisplayNameCodePoints) {
    return "displayName must be 3 to 25 characters";
  }
  return std::nullopt;
}

bool PlayerFieldRules::IsCustomId(std::string_view id) {
  // Space (0x20) and DEL (0x7F) fall outside the range. Bytes from 0x80 up fail whether char is
  // signed or not, being negative in one case and too large in the other.
  return !id.empty() && id.size() <= kMaxCustomIdLength &&
         std::all_of(id.begin(), id.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

bool PlayerFieldRules::IsPlayerId(std::string_view id) {
  return id.size() == 16 &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool PlayerFieldRules::IsStatisticName(std::string_view name) {
  return !name.empty() && name.size() <= 64 &&
         std::all_of(name.begin(), name.end(), [](char c) { return IsAsciiAlnum(c) || c == '_'; });
}

bool PlayerFieldRules::IsDataKey(std::string_view key) {
  return !key.empty() && key.size() <= kMaxDataKeyLength &&
         std::all_of(key.begin(), key.end(),
                     [](char c) { return IsAsciiAlnum(c) || c == '_' || c == '-' || c == '.'; });
}

bool PlayerFieldRules::IsDataValue(std::string_view value) {
  // An empty value passes, since has_value asks whether the text decoded and not whether the count
  // is above 0.
  return value.size() <= kMaxDataValueBytes && CountCodePoints(value).has_value();
}

}  // namespace critter_server
