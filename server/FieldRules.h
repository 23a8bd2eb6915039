#pragma once

#include <optional>
#include <string_view>

#include "server/ScoreStore.h"

namespace critter_server {

// What the server accepts in each request field. The game sends user names, passwords and
// game ids of ASCII letters and digits; the limits leave room without letting a client store
// arbitrary amounts of data.
class FieldRules {
 public:
  static constexpr std::size_t kMaxNameLength = 64;
  static constexpr std::size_t kMinPasswordLength = 8;
  static constexpr std::size_t kMaxPasswordLength = 128;
  static constexpr std::size_t kMaxZoidLength = 64;
  static constexpr std::size_t kMaxDisplayNameBytes = 256;

  static bool IsAccountName(std::string_view name);
  static bool IsPassword(std::string_view password);
  static bool IsZoid(std::string_view zoid);
  // Display names are shown to other players: any UTF-8 (checked by the JSON reader) of bounded
  // size without control characters, which would break lines or cut the name short on a screen.
  static bool IsDisplayName(std::string_view displayName);
  static std::optional<ScoreMode> ParseMode(std::string_view mode);
  // Plain decimal with an optional leading "-", nothing else.
  static std::optional<int> ParseInt(std::string_view text);
};

}  // namespace critter_server
