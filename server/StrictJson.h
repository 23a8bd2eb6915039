#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace critter_server {

// JSON as the server accepts it from clients: an object whose keys each appear once at every
// level. A common reader keeps the last of two equal keys, so two parts of a system could read
// one body two ways; the server refuses such a body instead.
class StrictJson {
 public:
  static std::optional<nlohmann::json> ParseObject(std::string_view text);
  // True when doc has no key outside the given ones.
  static bool HasOnlyKeys(const nlohmann::json& doc, std::initializer_list<std::string_view> keys);
};

}  // namespace critter_server
