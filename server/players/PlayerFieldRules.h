#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace critter_server {

// What the player service accepts in each field. Names shown to others are counted in code
// points, as a player counts letters; identifiers are plain ASCII.
class PlayerFieldRules {
 public:
  static constexpr std::size_t kMinDisplayNameCodePoints = 3;
  static constexpr std::size_t kMaxDisplayNameCodePoints = 25;
  static constexpr std::size_t kMaxCustomIdLength = 100;
  static constexpr std::size_t kMaxDataKeyLength = 64;
  static constexpr std::size_t kMaxDataValueBytes = 4096;

  // Why the name cannot be used, or nothing when it can.
  static std::optional<std::string> DisplayNameProblem(std::string_view name);
  // 1-100 visible ASCII characters.
  static bool IsCustomId(std::string_view id);
  // The service's own player ids: 16 lowercase hex digits.
  static bool IsPlayerId(std::string_view id);
  // 1-64 letters, digits or underscores.
  static bool IsStatisticName(std::string_view name);
  // Title and user data keys: 1-64 letters, digits, '_', '-' or '.'.
  static bool IsDataKey(std::string_view key);
  // Well-formed UTF-8 of at most 4096 bytes.
  static bool IsDataValue(std::string_view value);

  // The number of code points of well-formed UTF-8 (no overlongs, surrogates or values past
  // U+10FFFF); nothing for anything else. *sawControl, when given, tells whether any code point
  // is a control character.
  static std::optional<std::size_t> CountCodePoints(std::string_view text, bool* sawControl = nullptr);
};

}  // namespace critter_server
