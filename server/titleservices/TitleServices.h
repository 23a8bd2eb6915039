#pragma once

#include <memory>
#include <string>

#include "server/http/RouteTable.h"
#include "server/titleservices/FeedbackService.h"
#include "server/titleservices/PushService.h"
#include "server/titleservices/TitleServiceConfig.h"
#include "server/titleservices/TitleServiceStore.h"

namespace critter_server {

// What the title screen talks to besides the scores: the version file, the feedback form and
// push messages. Owns their store and adds their routes to the server's table.
class TitleServices {
 public:
  using Clock = std::function<std::int64_t()>;

  TitleServices(const TitleServiceConfig& config, std::unique_ptr<TitleServiceStore> store, Clock clock = nullptr);

  void Install(RouteTable& routes);
  // Lets held polls go before the transport stops, so shutting down waits for nothing.
  void Stop() { push_.Stop(); }

  TitleServiceStore& store() { return *store_; }
  PushService& push() { return push_; }

 private:
  HttpResponse VersionFile() const;

  TitleServiceConfig config_;
  std::unique_ptr<TitleServiceStore> store_;
  FeedbackService feedback_;
  PushService push_;
};

}  // namespace critter_server
