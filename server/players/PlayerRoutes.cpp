/*
 * Connects HTTP methods and paths to PlayerService calls. Each handler picks the parts its call
 * needs, such as the Authorization header, body, query or path parameters, and returns the
 * service's reply unchanged. Ticket checks are left to the service, which is why the public
 * handlers simply pass no authorization.
 */
#include "server/players/PlayerRoutes.h"

namespace critter_server {
namespace {

std::string AuthorizationOf(const HttpRequest& request) { return request.Header("Authorization"); }

}  // namespace

void PlayerRoutes::Register(RouteTable& routes, PlayerService& players) {
  // The lambdas copy this pointer and run long after Register has returned; capturing the
  // parameter by reference would tie them to this call's scope.
  PlayerService* service = &players;
  routes.Add("POST", "/player/login", [service](const HttpRequest& req) { return service->Login(req.body); });
  routes.Add("GET", "/player/title-data",
             [service](const HttpRequest& req) { return service->TitleData(AuthorizationOf(req)); });
  routes.Add("GET", "/player/user-data",
             [service](const HttpRequest& req) { return service->UserData(AuthorizationOf(req)); });
  routes.Add("POST", "/player/statistics",
             [service](const HttpRequest& req) { return service->PostStatistics(AuthorizationOf(req), req.body); });
  routes.Add("POST", "/player/display-name",
             [service](const HttpRequest& req) { return service->SetDisplayName(AuthorizationOf(req), req.body); });
  routes.Add("GET", "/player/leaderboard",
             [service](const HttpRequest& req) { return service->Leaderboard(AuthorizationOf(req), req.query); });
  routes.Add("GET", "/player/leaderboard/around", [service](const HttpRequest& req) {
    return service->LeaderboardAround(AuthorizationOf(req), req.query);
  });
  routes.Add("GET", "/leaderboards/:statistic", [service](const HttpRequest& req) {
    // at throws when the key is absent, so the name here must match the ":statistic" segment of
    // the pattern above.
    return service->PublicLeaderboard(req.pathParams.at("statistic"), req.query);
  });
  routes.Add("GET", "/dailybests/:mode/:kind", [service](const HttpRequest& req) {
    return service->PublicDailyBests(req.pathParams.at("mode"), req.pathParams.at("kind"), req.query);
  });
  routes.Add("GET", "/", [service](const HttpRequest&) { return service->Page(); });
}

}  // namespace critter_server
