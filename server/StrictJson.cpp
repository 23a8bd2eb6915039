/*
 * Parses client JSON with a callback that watches the keys as they are read, because the finished
 * document no longer shows that a key was repeated.
 */
#include "server/StrictJson.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace critter_server {

std::optional<nlohmann::json> StrictJson::ParseObject(std::string_view text) {
  // One key set per object still open, innermost last: {"a":{"a":1}} passes, while {"a":1,"a":2}
  // sets the flag.
  std::vector<std::set<std::string>> openObjects;
  bool duplicate = false;
  const nlohmann::json::parser_callback_t watchKeys = [&](int, nlohmann::json::parse_event_t event,
                                                          nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (event == Event::object_start) {
      openObjects.emplace_back();
    } else if (event == Event::object_end) {
      openObjects.pop_back();
    } else if (event == Event::key && !openObjects.back().insert(parsed.get<std::string>()).second) {
      duplicate = true;
    }
    // True keeps the value; a duplicate is refused only once parsing has ended.
    return true;
  };
  try {
    nlohmann::json doc = nlohmann::json::parse(text, watchKeys);
    if (!duplicate && doc.is_object()) return doc;
  } catch (const nlohmann::json::exception&) {
  }
  return std::nullopt;
}

// Looks at the top level only and does not report missing keys, so an empty object passes.
bool StrictJson::HasOnlyKeys(const nlohmann::json& doc, std::initializer_list<std::string_view> keys) {
  for (const auto& item : doc.items()) {
    if (std::find(keys.begin(), keys.end(), item.key()) == keys.end()) return false;
  }
  return true;
}

}  // namespace critter_server
