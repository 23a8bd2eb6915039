#pragma once

#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "server/ScoreServer.h"
#include "server/ServerConfig.h"
#include "server/SqliteScoreStore.h"
#include "server/titleservices/SqliteTitleServiceStore.h"
#include "server/titleservices/TitleServiceConfig.h"
#include "server/titleservices/TitleServices.h"
#include "support/ServingThread.h"

// critter-server's own classes with the title services, on an ephemeral loopback port and a
// SQLite file in a temporary folder. Tests may add routes of their own before Start(), for
// answers the real server never gives (a 500, a body that is not JSON) and to see what the
// game sent.
class TitleServicesServer {
 public:
  explicit TitleServicesServer(critter_server::TitleServiceConfig config = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "critter-title-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
    critter_server::ServerConfig server;
    server.scorePayloadKeyText = "f8CFfCcN590BK9YAqy4lrcQ3nf1jmATv1qicWSVF7xTCMfzClCopZExig2jF";
    server.passwordHashIterations = 1000;
    server.accessLog = false;
    server.httpThreads = 8;
    // A long Japanese report is several times its length once percent-encoded.
    server.maxRequestBodyBytes = 65536;
    store_ = std::make_unique<critter_server::SqliteScoreStore>(dbPath());
    server_ = std::make_unique<critter_server::ScoreServer>(server, *store_);
    services_ = std::make_unique<critter_server::TitleServices>(
        config, std::make_unique<critter_server::SqliteTitleServiceStore>(store_->Database()));
    services_->Install(server_->Routes());
  }
  ~TitleServicesServer() {
    Stop();
    services_.reset();
    server_.reset();
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  critter_server::RouteTable& routes() { return server_->Routes(); }
  critter_server::TitleServices& services() { return *services_; }
  std::string dbPath() const { return (dir_ / "critter.db").string(); }

  void Start() { serving_ = std::make_unique<ServingThread>(*server_); }
  void Stop() {
    if (!serving_) return;
    services_->Stop();
    serving_.reset();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port()); }
  int port() const { return serving_->port(); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<critter_server::SqliteScoreStore> store_;
  std::unique_ptr<critter_server::ScoreServer> server_;
  std::unique_ptr<critter_server::TitleServices> services_;
  std::unique_ptr<ServingThread> serving_;
};

// What a test route saw, for checks of the exact bytes the game sends.
struct SeenRequests {
  std::mutex mutex;
  std::vector<critter_server::HttpRequest> requests;
  void Add(const critter_server::HttpRequest& request) {
    std::lock_guard lock(mutex);
    requests.push_back(request);
  }
  std::vector<critter_server::HttpRequest> All() {
    std::lock_guard lock(mutex);
    return requests;
  }
};
