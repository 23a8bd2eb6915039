#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Code-point level helpers for UTF-8 text (labels, input fields, the typewriter). Malformed bytes
// count as one character each, so nothing is ever split in the middle of a valid sequence.
class Utf8 {
 public:
  static size_t Length(std::string_view text);
  // The first `count` characters.
  static std::string Prefix(std::string_view text, size_t count);
  // Removes the last character; false when the text was empty.
  static bool PopBack(std::string& text);
  // Byte length of the character starting at text[offset].
  static size_t SequenceLength(std::string_view text, size_t offset);
  // The character starting at text[offset], as a code point (0xFFFD for a malformed one).
  static char32_t Decode(std::string_view text, size_t offset);
};

}  // namespace engine
