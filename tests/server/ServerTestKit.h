#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/ScorePayloadCipher.h"
#include "server/DailyRanks.h"
#include "server/ScoreServer.h"
#include "server/ServerConfig.h"
#include "server/SqliteScoreStore.h"
#include "server/players/PlayerRoutes.h"
#include "server/players/PlayerService.h"
#include "server/players/PlayerStore.h"
#include "server/titleservices/TitleServices.h"
#include "support/ServingThread.h"

// Helpers shared by the server tests: temporary folders, servers on 127.0.0.1 (in this
// process or as a real critter-server child), and a client that sends exactly the bytes the
// game sends.
namespace server_test {

inline const std::string kKeyText = "f8CFfCcN590BK9YAqy4lrcQ3nf1jmATv1qicWSVF7xTCMfzClCopZExig2jF";
constexpr std::int64_t kNoon = 1714564800;  // 2024-05-01 12:00:00 UTC

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

critter_server::ServerConfig TestConfig();

// A ScoreServer on an ephemeral loopback port with a SQLite file (or the given store and
// shared ranks) and a settable clock, with the player and title services beside it in the
// same database, as critter-server assembles them.
class LocalServer {
 public:
  using RanksFactory = std::function<std::unique_ptr<critter_server::DailyRanks>(critter_server::ScoreStore&)>;

  explicit LocalServer(const std::filesystem::path& dbPath,
                       critter_server::ServerConfig config = TestConfig(),
                       critter_server::TitleServiceConfig titleConfig = {});
  LocalServer(std::unique_ptr<critter_server::ScoreStore> store, const RanksFactory& ranks,
              critter_server::ServerConfig config = TestConfig(),
              const critter_server::PlayerService::BoardsFactory& boards = nullptr,
              critter_server::TitleServiceConfig titleConfig = {});
  ~LocalServer();

  int port() const { return serving_->port(); }
  critter_server::ScoreStore& store() { return *store_; }
  critter_server::PlayerStore& playerStore() { return *playerStore_; }
  critter_server::PlayerService& players() { return *players_; }
  critter_server::TitleServices& titleServices() { return *titleServices_; }
  void SetTime(std::int64_t unixSeconds) { now_->store(unixSeconds); }

 private:
  std::shared_ptr<std::atomic<std::int64_t>> now_;
  std::unique_ptr<critter_server::ScoreStore> store_;
  std::unique_ptr<critter_server::DailyRanks> ranks_;
  std::unique_ptr<critter_server::PlayerStore> playerStore_;
  std::unique_ptr<critter_server::PlayerService> players_;
  std::unique_ptr<critter_server::TitleServices> titleServices_;
  std::unique_ptr<critter_server::ScoreServer> server_;
  std::unique_ptr<ServingThread> serving_;
};

// A real critter-server process. The port is read from its "listening on" line.
class ServerProcess {
 public:
  ServerProcess(const std::vector<std::string>& args, const std::filesystem::path& stderrFile);
  ~ServerProcess();

  int port() const { return port_; }
  const std::string& firstLine() const { return firstLine_; }
  void Kill(int signal);
  int Wait();  // exit status as from waitpid

 private:
  int pid_ = -1;
  int port_ = 0;
  std::string firstLine_;
  bool reaped_ = false;
  int status_ = 0;
};

struct Reply {
  int status = 0;  // 0 when no HTTP answer came
  std::string body;
};

// Speaks to the server as the game does, byte for byte.
class GameClient {
 public:
  explicit GameClient(int port);

  Reply Login(const std::string& name, const std::string& pwd);
  Reply CreateUser(const std::string& name, const std::string& pwd, const std::string& zoid,
                   const std::string& displayName);
  Reply Submit(const std::string& token, const std::string& mode, const std::string& zoid,
               const ScorePayloadCipher::Payload& payload);
  Reply SubmitRaw(const std::string& authorization, const std::string& body);
  Reply DailyRank(int height, int count, const std::string& mode, const std::string& zoid);
  Reply Get(const std::string& pathAndQuery);
  Reply PostRaw(const std::string& path, const std::string& body, const std::string& contentType);

 private:
  httplib::Client http_;
};

// The game's compact score record.
std::string ScoreRecordJson(int height, int count, const std::string& displayName = "No name",
                            const std::string& time = "2024-05-01 09:30:00Z");
ScorePayloadCipher::Payload EncryptRecord(const std::string& recordJson,
                                          const std::string& keyText = kKeyText);
std::string JsonString(const std::string& value);
std::string TokenOf(const Reply& reply);

// An account made through the routes; returns its token.
std::string MakeAccount(GameClient& client, const std::string& name, const std::string& zoid);

}  // namespace server_test
