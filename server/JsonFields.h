#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace critter_server {

// Typed fields of request bodies (parsed by StrictJson), with nothing thrown for input a
// client got wrong.
class JsonFields {
 public:
  // The string value of key, if the object has one.
  static std::optional<std::string> String(const nlohmann::json& doc, const char* key);
  // The value when it is an integer from INT32_MIN to INT32_MAX (not 1.0, not "1").
  static std::optional<int> AsInt32(const nlohmann::json& value);
};

}  // namespace critter_server
