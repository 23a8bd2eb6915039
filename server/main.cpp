// critter-server: the score server the game submits its results to.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "server/PrivateFiles.h"
#include "server/ScoreServer.h"
#include "server/ServerCommandLine.h"
#include "server/ServerConfig.h"
#include "server/SqliteScoreStore.h"

#ifndef CRITTER_SERVER_DEFAULT_CONFIG
#define CRITTER_SERVER_DEFAULT_CONFIG "config/server.json"
#endif

namespace {

constexpr int kUsageError = 2;

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace critter_server;
  std::string error;
  const auto line = ServerCommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc),
                                             CRITTER_SERVER_DEFAULT_CONFIG, &error);
  if (!line) {
    std::fprintf(stderr, "critter-server: %s\n%s\n", error.c_str(), ServerCommandLine::Usage().c_str());
    return kUsageError;
  }

  // Every thread started below inherits the blocked set, so only the waiter sees the signals.
  const sigset_t stopSignals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try {
    const ServerConfig config = ServerConfig::LoadFile(line->configPath);
    const std::filesystem::path dbPath(line->sqlitePath);
    if (dbPath.has_parent_path()) PrivateFiles::CreateFolders(dbPath.parent_path());
    SqliteScoreStore store(line->sqlitePath);
    ScoreServer server(config, store, nullptr, line->tls);
    server.Bind(line->listen);

    std::thread waiter([&server, stopSignals] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      server.Stop();
    });
    std::printf("listening on %s\n", server.Url().c_str());
    std::fflush(stdout);
    const bool served = server.Serve();
    if (!served) {
      std::fprintf(stderr, "critter-server: could not serve\n");
      pthread_kill(waiter.native_handle(), SIGTERM);
    }
    waiter.join();
    return served ? 0 : 1;
  } catch (const ConfigError& e) {
    std::fprintf(stderr, "critter-server: configuration: %s\n", e.what());
    return kUsageError;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "critter-server: %s\n", e.what());
    return 1;
  }
}
