#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "server/ListenAddress.h"
#include "server/ScoreServer.h"
#include "server/ServerConfig.h"
#include "server/SqliteScoreStore.h"
#include "server/titleservices/TitleServiceConfig.h"
#include "server/titleservices/TitleServices.h"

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
    services_ = std::make_unique<critter_server::TitleServices>(config, store_->Database());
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

  void Start() {
    port_ = server_->Bind(*critter_server::ListenAddress::Parse("127.0.0.1:0"));
    thread_ = std::thread([this] { server_->Serve(); });
    httplib::Client probe("127.0.0.1", port_);
    for (int i = 0; i < 1000; ++i) {
      if (auto res = probe.Get("/healthz"); res && res->status == 200) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("critter-server did not come up");
  }
  void Stop() {
    if (!thread_.joinable()) return;
    services_->Stop();
    server_->Stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<critter_server::SqliteScoreStore> store_;
  std::unique_ptr<critter_server::ScoreServer> server_;
  std::unique_ptr<critter_server::TitleServices> services_;
  std::thread thread_;
  int port_ = 0;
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
