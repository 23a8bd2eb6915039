/*
 * Reads a login answer and lets it through only with a token fit for a header line; a refreshtoken
 * of the wrong type just stays empty.
 */
#include "ranking/TokenObject.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace {

// Spaces, line breaks and DEL are refused, and bytes from 0x80 up fail whether char is signed or
// not.
bool IsHeaderSafe(const std::string& value) {
  return !value.empty() && value.size() <= TokenObject::kMaxTokenBytes &&
         std::all_of(value.begin(), value.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

}  // namespace

std::optional<TokenObject> TokenObject::Parse(std::string_view text) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return std::nullopt;
  const auto token = doc.find("token");
  if (token == doc.end() || !token->is_string()) return std::nullopt;
  TokenObject parsed;
  parsed.token = token->get<std::string>();
  if (!IsHeaderSafe(parsed.token)) return std::nullopt;
  if (const auto refresh = doc.find("refreshtoken"); refresh != doc.end() && refresh->is_string()) {
    parsed.refreshtoken = refresh->get<std::string>();
  }
  return parsed;
}
