#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace critter_server {

// A reply as the routes build it; the transport adds framing (length, keep-alive, date).
struct HttpResponse {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers = {};  // extra headers, in order

  // {"error":"message"}, the shape every refusal of this server has.
  static HttpResponse Error(int status, std::string_view message);
};

}  // namespace critter_server
