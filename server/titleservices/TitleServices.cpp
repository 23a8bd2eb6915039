/*
 * Wires the version file, feedback and push services to one store and publishes them as HTTP
 * routes.
 */
#include "server/titleservices/TitleServices.h"

namespace critter_server {

// Both services keep a reference to the store, so store_ must be declared before them: it is then
// built first and destroyed only after push_ has joined its thread.
TitleServices::TitleServices(const TitleServiceConfig& config, std::unique_ptr<TitleServiceStore> store, Clock clock)
    : config_(config), store_(std::move(store)), feedback_(config_, *store_, clock), push_(config_, *store_, clock) {}

HttpResponse TitleServices::VersionFile() const {
  if (config_.versionFileJson.empty()) return HttpResponse::Error(404, "no version file is configured");
  HttpResponse reply{200, config_.versionFileJson};
  // The game must always see the operator's latest numbers, never a cached copy.
  reply.headers = {{"Cache-Control", "no-store, no-cache, must-revalidate, max-age=0"},
                   {"Pragma", "no-cache"},
                   {"Expires", "0"}};
  return reply;
}

// The handlers capture this object, so it must outlive any use of the routes.
void TitleServices::Install(RouteTable& routes) {
  routes.Add("GET", "/config/version.json", [this](const HttpRequest&) { return VersionFile(); });
  routes.Add("POST", "/feedback", [this](const HttpRequest& request) { return feedback_.Post(request); });
  routes.Add("POST", "/push/register", [this](const HttpRequest& request) { return push_.Register(request); });
  // Deferred, because a held poll is answered later, from the watcher thread or Stop.
  routes.AddDeferred("GET", "/push/poll", [this](const HttpRequest& request, RouteTable::Responder respond) {
    push_.Poll(request, std::move(respond));
  });
}

}  // namespace critter_server
