#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace critter_server {

// Orders header names without regard to case, as HTTP compares them.
struct CaseInsensitiveLess {
  bool operator()(std::string_view a, std::string_view b) const;
  using is_transparent = void;
};

// One request as every route sees it, whatever transport carried it.
struct HttpRequest {
  using Fields = std::multimap<std::string, std::string>;
  using Headers = std::multimap<std::string, std::string, CaseInsensitiveLess>;

  std::string method;
  std::string path;  // without the query string
  Fields query;      // decoded query parameters, repeats kept
  Headers headers;
  std::string body;
  std::string remoteAddress;
  std::map<std::string, std::string> pathParams;  // ":name" segments of the matched route

  // The first value of the header, or "" when it is absent.
  std::string Header(std::string_view name) const;
  // The value of a query parameter given exactly once.
  std::optional<std::string> SingleQuery(const std::string& name) const;

  // Splits "a=1&b=x+y%21" into decoded pairs (a form body or a query string).
  static Fields ParseForm(std::string_view text);
  // Percent-decoding; '+' stands for a space in forms and query strings, not in paths.
  static std::string DecodeComponent(std::string_view text, bool plusIsSpace = true);
};

}  // namespace critter_server
