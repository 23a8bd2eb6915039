// critter-server: the score server the game submits its results to.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <vector>

#include "server/PrivateFiles.h"
#include "server/ScoreServer.h"
#include "server/ServerCommandLine.h"
#include "server/ServerConfig.h"
#include "server/ServerInstallLayout.h"
#include "server/SqliteScoreStore.h"
#include "server/titleservices/TitleServices.h"
#include "server/players/AdminCommand.h"
#include "server/players/PlayerRoutes.h"
#include "server/players/PlayerService.h"
#include "server/players/SqlitePlayerStore.h"

#ifndef CRITTER_SERVER_VERSION
#define CRITTER_SERVER_VERSION "0.0.0"
#endif

namespace {

constexpr int kUsageError = 2;

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// Every open connection is a descriptor; the usual soft limit of 1024 would cap the server far
// below the connections it can hold.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace critter_server;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("critter-server %s\n", CRITTER_SERVER_VERSION);
    return 0;
  }
  if (!args.empty() && args[0] == "admin") {
    return AdminCommand::Run(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
  }
  std::string error;
  const auto line = ServerCommandLine::Parse(args, ServerInstallLayout::DefaultConfigFile().string(), &error);
  if (!line) {
    std::fprintf(stderr, "critter-server: %s\n%s\n", error.c_str(), ServerCommandLine::Usage().c_str());
    return kUsageError;
  }

  // Every thread started below inherits the blocked set, so only the waiter sees the signals.
  const sigset_t stopSignals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  RaiseDescriptorLimit();

  try {
    const ServerConfig config = ServerConfig::LoadFile(line->configPath);
    const std::filesystem::path dbPath(line->sqlitePath);
    if (dbPath.has_parent_path()) PrivateFiles::CreateFolders(dbPath.parent_path());
    SqliteScoreStore store(line->sqlitePath);
    SqlitePlayerStore playerStore(store.Database());
    PlayerService players(config, playerStore, store);
    ScoreServer server(config, store, nullptr, line->tls);
    TitleServices titleServices(TitleServiceConfig::LoadFile(line->configPath), store.Database());
    titleServices.Install(server.Routes());
    PlayerRoutes::Register(server.Routes(), players);
    server.Bind(line->listen);

    std::thread waiter([&server, &titleServices, stopSignals] {
      for (;;) {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        if (signal != SIGHUP) break;
        // A renewed certificate: new connections use it, open ones keep theirs.
        if (!server.UsesTls()) continue;
        if (const auto failure = server.ReloadTls()) {
          std::fprintf(stderr, "critter-server: TLS reload failed, keeping the old pair: %s\n", failure->c_str());
        } else {
          std::fprintf(stderr, "critter-server: TLS certificate and key reloaded\n");
        }
      }
      titleServices.Stop();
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
