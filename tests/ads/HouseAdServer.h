/*
 * Runs a whole score server inside the test process, from its SQLite store to the thread that
 * serves it, so that ad clients can reach it over real HTTP at the URL it hands out.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "server/ScoreServer.h"
#include "server/ServerConfig.h"
#include "server/SqliteScoreStore.h"
#include "server/ads/HouseAdSettings.h"
#include "support/ServingThread.h"

// critter-server with a house-ad configuration (the default inventory unless told otherwise) on
// an ephemeral loopback port, its database in `dbPath`.
class HouseAdServer {
 public:
  explicit HouseAdServer(const std::filesystem::path& dbPath, critter_server::HouseAdSettings ads = {})
      : store_(dbPath.string()) {
    critter_server::ServerConfig config;
    config.scorePayloadKeyText = "f8CFfCcN590BK9YAqy4lrcQ3nf1jmATv1qicWSVF7xTCMfzClCopZExig2jF";
    config.passwordHashIterations = 1000;
    config.accessLog = false;
    config.httpThreads = 8;
    config.houseAds = std::move(ads);
    server_ = std::make_unique<critter_server::ScoreServer>(config, store_);
    serving_ = std::make_unique<ServingThread>(*server_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(serving_->port()); }

 private:
  // Destroyed from the bottom up: the serving thread goes before the server it runs, and the
  // server before the store it was built on.
  critter_server::SqliteScoreStore store_;
  std::unique_ptr<critter_server::ScoreServer> server_;
  std::unique_ptr<ServingThread> serving_;
};
