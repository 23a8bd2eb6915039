/*
 * Stateless checks of request fields, each giving a yes or no or an empty optional instead of
 * throwing. Lengths are counted in bytes.
 */
#include "server/FieldRules.h"

#include <algorithm>
#include <charconv>

namespace critter_server {
namespace {

// Written out as ranges, so the locale plays no part and bytes above 0x7f are refused.
bool IsAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool AllAlnum(std::string_view text) { return std::all_of(text.begin(), text.end(), IsAsciiAlnum); }

}  // namespace

bool FieldRules::IsAccountName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameLength && AllAlnum(name);
}

bool FieldRules::IsPassword(std::string_view password) {
  // Printable ASCII without the space.
  return password.size() >= kMinPasswordLength && password.size() <= kMaxPasswordLength &&
         std::all_of(password.begin(), password.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

bool FieldRules::IsZoid(std::string_view zoid) {
  return !zoid.empty() && zoid.size() <= kMaxZoidLength && AllAlnum(zoid);
}

bool FieldRules::IsDisplayName(std::string_view displayName) {
  if (displayName.size() > kMaxDisplayNameBytes) return false;
  for (std::size_t i = 0; i < displayName.size(); ++i) {
    // Where char is signed, bytes of multi-byte UTF-8 would be negative and look like control
    // characters.
    const auto c = static_cast<unsigned char>(displayName[i]);
    if (c < 0x20 || c == 0x7f) return false;
    // U+0080 to U+009F, the second set of control characters, in UTF-8.
    if (c == 0xc2 && i + 1 < displayName.size()) {
      // C2 85 is refused, while C2 A0 passes.
      const auto next = static_cast<unsigned char>(displayName[i + 1]);
      if (next >= 0x80 && next <= 0x9f) return false;
    }
  }
  return true;
}

// Matches exactly, so "Normal" is refused.
std::optional<ScoreMode> FieldRules::ParseMode(std::string_view mode) {
  if (mode == "normal") return ScoreMode::Normal;
  if (mode == "small") return ScoreMode::Small;
  return std::nullopt;
}

std::optional<int> FieldRules::ParseInt(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing must use up the whole text: "12a" stops at the "a" and is refused, as is a number too
  // large for int.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace critter_server
