/*
 * Reads range-checked integers from parsed JSON configuration.
 */
#include "server/ConfigValues.h"

#include "server/ServerConfig.h"

namespace critter_server {

int ConfigValues::Int(const nlohmann::json& doc, const char* key, int fallback, int min, int max,
                      const std::string& source) {
  const auto it = doc.find(key);
  if (it == doc.end()) return fallback;
  // The type is tested before get, and the range in long long, so 5000000000 is refused rather
  // than narrowed to an int.
  if (!it->is_number_integer() || it->get<long long>() < min || it->get<long long>() > max) {
    throw ConfigError(source + ": \"" + key + "\" must be an integer from " + std::to_string(min) +
                      " to " + std::to_string(max));
  }
  return it->get<int>();
}

}  // namespace critter_server
