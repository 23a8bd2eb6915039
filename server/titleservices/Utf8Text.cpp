/*
 * Validates UTF-8 while counting its code points, and separately looks for ASCII control
 * characters.
 */
#include "server/titleservices/Utf8Text.h"

#include <cstdint>

namespace critter_server {

std::optional<std::size_t> Utf8Text::CodePoints(std::string_view text) {
  std::size_t count = 0;
  // The count rises once per sequence, while i moves on by the sequence's length in bytes.
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    int length = 0;
    std::uint32_t value = 0;
    if (lead < 0x80) {
      length = 1;
      value = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      value = lead & 0x07;
    } else {
      return std::nullopt;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end is never
    // read past the text.
    if (i + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: C3 A9 gives 3 shifted by six plus 0x29, which is
      // 0xE9.
      value = (value << 6) | (next & 0x3F);
    }
    // Smallest value allowed for each length, so overlong forms fail: C0 AF decodes to 0x2F, below
    // the 0x80 that two bytes require.
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    i += static_cast<std::size_t>(length);
  }
  return count;
}

bool Utf8Text::HasControlCharacters(std::string_view text, bool allowLineBreaks) {
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (allowLineBreaks && (c == '\n' || c == '\r' || c == '\t')) continue;
    // Testing single bytes is enough, since every byte of a multi-byte sequence is 0x80 or above.
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace critter_server
