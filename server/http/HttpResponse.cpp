/*
 * Builds error replies as JSON; dump() escapes quotes and control characters in the message.
 */
#include "server/http/HttpResponse.h"

#include <nlohmann/json.hpp>

namespace critter_server {

HttpResponse HttpResponse::Error(int status, std::string_view message) {
  return HttpResponse{status, nlohmann::json{{"error", message}}.dump(), "application/json"};
}

}  // namespace critter_server
