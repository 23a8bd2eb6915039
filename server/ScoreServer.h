#pragma once

#include <memory>
#include <optional>
#include <string>

#include "server/AccessLog.h"
#include "server/ListenAddress.h"
#include "server/ScoreService.h"
#include "server/ads/HouseAdService.h"
#include "server/http/AsioHttpServer.h"
#include "server/http/RouteTable.h"

namespace critter_server {

// The HTTP(S) front of ScoreService: routes, limits, access log and the event-driven
// transport. Other services add their routes to Routes() before Serve().
class ScoreServer {
 public:
  ScoreServer(const ServerConfig& config, ScoreStore& store, ScoreService::Clock clock = nullptr,
              std::optional<TlsFiles> tls = std::nullopt, DailyRanks* ranks = nullptr);
  ~ScoreServer();
  ScoreServer(const ScoreServer&) = delete;
  ScoreServer& operator=(const ScoreServer&) = delete;

  // Binds the socket and returns the port (the chosen one when asked for port 0). Plain HTTP
  // is only offered on loopback; throws std::runtime_error otherwise or when binding fails.
  int Bind(const ListenAddress& address);
  // Serves until Stop() has let the requests in flight finish; false when it could not serve.
  bool Serve();
  void Stop();
  // New connections get the certificate and key as they are now on disk; returns the reason
  // when they cannot be used (the old pair then stays).
  std::optional<std::string> ReloadTls();

  RouteTable& Routes() { return routes_; }
  bool UsesTls() const { return http_->UsesTls(); }
  std::size_t OpenConnections() const { return http_->OpenConnections(); }
  std::string Url() const;

 private:
  void InstallRoutes();

  ServerConfig config_;
  ScoreService service_;
  HouseAdService houseAds_;
  bool sharedRanks_;
  RouteTable routes_;
  std::unique_ptr<AccessLog> accessLog_;
  std::unique_ptr<AsioHttpServer> http_;
  ListenAddress bound_;
};

}  // namespace critter_server
