/*
 * Reads typed values from parsed JSON and turns a missing key or a wrong type into an empty
 * optional, so callers test a result instead of catching exceptions.
 */
#include "server/JsonFields.h"

#include <cstdint>
#include <limits>

namespace critter_server {

std::optional<std::string> JsonFields::String(const nlohmann::json& doc, const char* key) {
  const auto it = doc.find(key);
  if (it == doc.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<int> JsonFields::AsInt32(const nlohmann::json& number) {
  if (!number.is_number_integer()) return std::nullopt;
  // The parser keeps non-negative integers as unsigned, so 2147483648 is compared as 64 bits and
  // refused before the cast could wrap it.
  if (number.is_number_unsigned()) {
    const auto value = number.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(value);
  }
  const auto value = number.get<std::int64_t>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace critter_server
