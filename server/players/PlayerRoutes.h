#pragma once

#include "server/http/RouteTable.h"
#include "server/players/PlayerService.h"

namespace critter_server {

// Binds the player service to its paths: the /player routes, the public boards, the daily
// bests and the page at "/". The service must outlive the table.
class PlayerRoutes {
 public:
  static void Register(RouteTable& routes, PlayerService& players);
};

}  // namespace critter_server
