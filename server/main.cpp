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

#include "server/CompanionStores.h"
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
#include "server/postgres/PostgresScoreStore.h"
#include "server/redis/RedisDailyRanks.h"
#include "server/redis/RedisLeaderboards.h"

#ifndef CRITTER_SERVER_VERSION
#define CRITTER_SERVER_VERSION "0.0.0"
#endif

namespace {

constexpr int kUsageError = 2;

// main blocks this set before it starts the waiter thread, and the waiter passes the same set to
// sigwait; a signal added here needs handling in the waiter's loop as well.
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
    // A process may raise its soft limit up to the hard one without privileges. If either call
    // fails the old limit simply stays in force.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

std::unique_ptr<critter_server::ScoreStore> OpenStore(const critter_server::ServerCommandLine& line) {
  using namespace critter_server;
  // A PostgreSQL URL takes precedence; the SQLite path is looked at only when the URL is empty.
  if (!line.postgresUrl.empty()) return std::make_unique<PostgresScoreStore>(line.postgresUrl);
  const std::filesystem::path dbPath(line.sqlitePath);
  // A bare file name such as scores.db has no parent path, so there is no folder to create.
  if (dbPath.has_parent_path()) PrivateFiles::CreateFolders(dbPath.parent_path());
  return std::make_unique<SqliteScoreStore>(line.sqlitePath);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace critter_server;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("critter-server %s\n", CRITTER_SERVER_VERSION);
    return 0;
  }
  // Handled ahead of the server's own command line, so admin words never reach
  // ServerCommandLine::Parse, and the status of Run becomes the exit status of the process.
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
  // Writing to a connection the peer has closed then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  RaiseDescriptorLimit();

  try {
    const ServerConfig config = ServerConfig::LoadFile(line->configPath);
    // Declared before the objects that are given a reference to it: locals are destroyed in
    // reverse order, so the store outlives ranks, server and players.
    const std::unique_ptr<ScoreStore> store = OpenStore(*line);
    std::unique_ptr<DailyRanks> ranks;
    PlayerService::BoardsFactory boards;
    if (line->ranks) {
      ranks = std::make_unique<RedisDailyRanks>(line->ranks->host, line->ranks->port, *store, config.bounds);
      // The address is copied into the closure, so the factory does not depend on how long line
      // lives.
      boards = [address = *line->ranks](PlayerStore& players, const StatisticCatalog& catalog,
                                        const PlayerService::Clock& clock) {
        return std::make_unique<RedisLeaderboards>(address.host, address.port, players, catalog, clock);
      };
    } else if (!line->postgresUrl.empty()) {
      // Several instances can share one PostgreSQL database, but each would then keep ranks that
      // miss the posts made to the others.
      std::fprintf(stderr, "critter-server: daily ranks and boards are kept in this process; run one instance only, "
                           "or give --ranks redis://HOST:PORT\n");
    }
    // ranks keeps ownership; the server gets a plain pointer, which is null when no --ranks was
    // given.
    ScoreServer server(config, *store, nullptr, line->tls, ranks.get());
    // The player and title services keep their tables in the score store's database.
    const std::unique_ptr<PlayerStore> playerStore = CompanionStores::PlayersBeside(*store);
    PlayerService players(config, *playerStore, *store, nullptr, boards);
    TitleServices titleServices(TitleServiceConfig::LoadFile(line->configPath),
                                CompanionStores::TitleServicesBeside(*store));
    // Both sets of routes are registered before Bind and Serve, so the route table is complete
    // when requests start to arrive.
    titleServices.Install(server.Routes());
    PlayerRoutes::Register(server.Routes(), players);
    server.Bind(line->listen);

    std::thread waiter([&server, &titleServices, stopSignals] {
      for (;;) {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // SIGHUP goes on to the reload and then waits again. SIGINT and SIGTERM leave the loop for
        // the two Stop calls below.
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
    // Output to a pipe or file is buffered in full, so without the flush the line could stay
    // unseen for as long as the server runs.
    std::fflush(stdout);
    const bool served = server.Serve();
    if (!served) {
      std::fprintf(stderr, "critter-server: could not serve\n");
      // Serve has failed without any stop signal, so the waiter is still in sigwait. Sending it
      // SIGTERM ends its loop; otherwise the join below would wait until someone signalled the
      // process.
      pthread_kill(waiter.native_handle(), SIGTERM);
    }
    waiter.join();
    return served ? 0 : 1;
  } catch (const ConfigError& e) {
    std::fprintf(stderr, "critter-server: configuration: %s\n", e.what());
    // A bad configuration shares status 2 with a bad command line; the failures caught below give
    // 1.
    return kUsageError;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "critter-server: %s\n", e.what());
    return 1;
  }
}
