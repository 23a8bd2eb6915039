/*
 * Steps through UTF-8 text one character at a time. SequenceLength decides how many bytes belong
 * together, and the other methods advance by its result, so they agree on where characters begin,
 * even in malformed text.
 */
#include "engine/ui/Utf8.h"

namespace engine {
namespace {
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
}  // namespace

// The offset must lie inside the text. The lead byte suggests a length, which holds only if enough
// continuation bytes follow; otherwise the result is 1, so callers' loops always move forward.
size_t Utf8::SequenceLength(std::string_view text, size_t offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  size_t expected = 1;
  if (lead >= 0xF0 && lead <= 0xF4) {
    expected = 4;
  } else if (lead >= 0xE0) {
    expected = lead <= 0xEF ? 3 : 1;
  } else if (lead >= 0xC2) {
    expected = 2;
  }
  if (offset + expected > text.size()) return 1;
  for (size_t i = 1; i < expected; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[offset + i]))) return 1;
  }
  return expected;
}

char32_t Utf8::Decode(std::string_view text, size_t offset) {
  const size_t n = SequenceLength(text, offset);
  const auto lead = static_cast<unsigned char>(text[offset]);
  if (n == 1) return lead < 0x80 ? lead : 0xFFFD;
  // The mask strips the length marker from the lead byte, then each continuation byte adds six
  // bits. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
  char32_t cp = lead & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[offset + i]) & 0x3F);
  return cp;
}

size_t Utf8::Length(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += SequenceLength(text, i)) ++count;
  return count;
}

std::string Utf8::Prefix(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t n = 0; n < count && i < text.size(); ++n) i += SequenceLength(text, i);
  return std::string(text.substr(0, i));
}

bool Utf8::PopBack(std::string& text) {
  if (text.empty()) return false;
  // Walk forward so a malformed tail is removed one byte at a time, like it was counted.
  size_t last = 0;
  for (size_t i = 0; i < text.size(); i += SequenceLength(text, i)) last = i;
  text.erase(last);
  return true;
}

}  // namespace engine
