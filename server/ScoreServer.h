#pragma once

#include <memory>
#include <optional>
#include <string>

#include "server/AccessLog.h"
#include "server/ListenAddress.h"
#include "server/ScoreService.h"
#include "server/ads/HouseAdService.h"
#include "server/http/RouteTable.h"

namespace httplib {
class Server;
}

namespace critter_server {

struct TlsFiles {
  std::string certificatePath;
  std::string privateKeyPath;
};

// The HTTP(S) front of ScoreService: routes, limits, thread pool and access log. Other
// services add their routes to Routes() before Serve().
class ScoreServer {
 public:
  ScoreServer(const ServerConfig& config, ScoreStore& store, ScoreService::Clock clock = nullptr,
              std::optional<TlsFiles> tls = std::nullopt);
  ~ScoreServer();
  ScoreServer(const ScoreServer&) = delete;
  ScoreServer& operator=(const ScoreServer&) = delete;

  // Binds the socket and returns the port (the chosen one when asked for port 0). Plain HTTP
  // is only offered on loopback; throws std::runtime_error otherwise or when binding fails.
  int Bind(const ListenAddress& address);
  // Serves until Stop(); returns false when it could not serve at all.
  bool Serve();
  void Stop();

  RouteTable& Routes() { return routes_; }
  bool UsesTls() const { return tls_; }
  std::string Url() const;

 private:
  void InstallRoutes();
  void InstallTransport();

  ServerConfig config_;
  ScoreService service_;
  HouseAdService houseAds_;
  RouteTable routes_;
  bool tls_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<AccessLog> accessLog_;
  ListenAddress bound_;
};

}  // namespace critter_server
