#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace critter_server {

// Checks of user-written text before it is stored.
class Utf8Text {
 public:
  // The number of code points of well-formed UTF-8 (no overlong forms, surrogates or values
  // beyond U+10FFFF); nothing when the bytes are not UTF-8.
  static std::optional<std::size_t> CodePoints(std::string_view text);
  // True when the text holds a C0 control character or DEL, apart from the line breaks and tabs
  // a typed message may carry when `allowLineBreaks` is set.
  static bool HasControlCharacters(std::string_view text, bool allowLineBreaks);
};

}  // namespace critter_server
