/*
 * Starts servers for the tests and talks to them over HTTP. LocalServer builds the score store,
 * ranks, server, player and title services in this process, gives them one settable clock where
 * they take one, and serves them from a thread. ServerProcess forks the real binary instead and
 * learns its port from the first line of its stdout. Routes are registered before the serving
 * thread starts, and teardown runs from that thread back to the store.
 */
#include "ServerTestKit.h"

#include "server/CompanionStores.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace server_test {

TempDir::TempDir() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array, and path_ is
  // set only after the call.
  char pattern[] = "/tmp/critter-server-test-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of a destructor, which would
  // end the test process.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

critter_server::ServerConfig TestConfig() {
  critter_server::ServerConfig config;
  config.scorePayloadKeyText = kKeyText;
  config.passwordHashIterations = 1000;  // the sanitizer build is slow; the cost is a setting
  config.accessLog = false;
  config.httpThreads = 16;
  return config;
}

LocalServer::LocalServer(const std::filesystem::path& dbPath, critter_server::ServerConfig config,
                         critter_server::TitleServiceConfig titleConfig)
    : LocalServer(std::make_unique<critter_server::SqliteScoreStore>(dbPath.string()), nullptr, std::move(config),
                  nullptr, std::move(titleConfig)) {}

LocalServer::LocalServer(std::unique_ptr<critter_server::ScoreStore> store, const RanksFactory& ranks,
                         critter_server::ServerConfig config,
                         const critter_server::PlayerService::BoardsFactory& boards,
                         critter_server::TitleServiceConfig titleConfig)
    : now_(std::make_shared<std::atomic<std::int64_t>>(kNoon)), store_(std::move(store)) {
  // The factory gets *store_ because the parameter `store` has already been moved from. Without a
  // factory ranks_ stays null, and ScoreServer is handed a null pointer.
  if (ranks) ranks_ = ranks(*store_);
  // The lambda captures the shared_ptr by value, so each copy of the clock keeps the atomic alive
  // and sees what SetTime stores.
  auto now = now_;
  const auto clock = [now] { return now->load(); };
  server_ = std::make_unique<critter_server::ScoreServer>(config, *store_, clock, std::nullopt, ranks_.get());
  playerStore_ = critter_server::CompanionStores::PlayersBeside(*store_);
  players_ = std::make_unique<critter_server::PlayerService>(config, *playerStore_, *store_, clock, boards);
  critter_server::PlayerRoutes::Register(server_->Routes(), *players_);
  titleServices_ = std::make_unique<critter_server::TitleServices>(
      titleConfig, critter_server::CompanionStores::TitleServicesBeside(*store_), clock);
  titleServices_->Install(server_->Routes());
  serving_ = std::make_unique<ServingThread>(*server_);
}

// The resets repeat the order in which the members would be destroyed anyway. What the body adds
// is Stop() on the title services while the server is still being served.
LocalServer::~LocalServer() {
  titleServices_->Stop();
  serving_.reset();
  server_.reset();
  titleServices_.reset();
  players_.reset();
  playerStore_.reset();
  ranks_.reset();
  store_.reset();
}

ServerProcess::ServerProcess(const std::vector<std::string>& args,
                             const std::filesystem::path& stderrFile) {
  std::vector<std::string> all{CRITTER_SERVER_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of `all`, which must not change before execv.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Made before fork: if the test process has other threads, the child may only make
  // async-signal-safe calls, so it must not allocate.
  const std::string errPath = stderrFile.string();

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out[1], STDOUT_FILENO);
    if (err >= 0) dup2(err, STDERR_FILENO);
    close(out[0]);
    execv(argv[0], argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and stdio buffers inherited from
    // the test; the parent sees end of file and port_ stays 0.
    _exit(127);
  }
  // With this end left open, a child that died early would give no end of file, and the loop would
  // run its full 30 s.
  close(out[1]);

  // Read the first line, giving the (sanitizer-built) server up to 30 s.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::string line;
  char c = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd fd{out[0], POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    if (read(out[0], &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  close(out[0]);
  firstLine_ = line;
  const auto colon = line.rfind(':');
  if (line.rfind("listening on ", 0) == 0 && colon != std::string::npos) {
    port_ = std::atoi(line.c_str() + colon + 1);
  }
}

ServerProcess::~ServerProcess() {
  if (!reaped_) {
    Kill(SIGKILL);
    Wait();
  }
}

// Once the child is reaped its pid may belong to another process, so no signal is sent.
void ServerProcess::Kill(int signal) {
  if (!reaped_) kill(pid_, signal);
}

int ServerProcess::Wait() {
  // A second waitpid would fail, so later calls return the stored status.
  if (!reaped_) {
    waitpid(pid_, &status_, 0);
    reaped_ = true;
  }
  return status_;
}

GameClient::GameClient(int port) : http_("127.0.0.1", port) {
  http_.set_connection_timeout(5, 0);
  http_.set_read_timeout(30, 0);
  http_.set_keep_alive(true);
}

namespace {

Reply From(const httplib::Result& res) {
  if (!res) return Reply{};
  return Reply{res->status, res->body};
}

}  // namespace

Reply GameClient::Login(const std::string& name, const std::string& pwd) {
  return PostRaw("/login/login", "name=" + name + "&pwd=" + pwd, "application/x-www-form-urlencoded");
}

Reply GameClient::CreateUser(const std::string& name, const std::string& pwd,
                             const std::string& zoid, const std::string& displayName) {
  // Joined by hand, because the uneven spaces are part of the bytes sent and a JSON library would
  // even them out.
  const std::string body = "{\"name\":" + JsonString(name) + ", \"pwd\": " + JsonString(pwd) +
                           ", \"zoid\": " + JsonString(zoid) +
                           ", \"displayname\": " + JsonString(displayName) + " }";
  return PostRaw("/users", body, "application/json");
}

Reply GameClient::Submit(const std::string& token, const std::string& mode, const std::string& zoid,
                         const ScorePayloadCipher::Payload& payload) {
  const std::string body = "{\"iv\":" + JsonString(payload.ivBase64) + ",\"mode\":" +
                           JsonString(mode) + ",\"zoid\":" + JsonString(zoid) +
                           ",\"data\":" + JsonString(payload.dataBase64) + "}";
  return SubmitRaw("Token " + token, body);
}

Reply GameClient::SubmitRaw(const std::string& authorization, const std::string& body) {
  httplib::Headers headers;
  // An empty string means no header at all, not an empty one.
  if (!authorization.empty()) headers.emplace("Authorization", authorization);
  return From(http_.Post("/score/createupdate", headers, body, "application/json"));
}

Reply GameClient::DailyRank(int height, int count, const std::string& mode, const std::string& zoid) {
  return Get("/score/dailyrank?height=" + std::to_string(height) + "&count=" + std::to_string(count) +
             "&mode=" + mode + "&zoid=" + zoid);
}

Reply GameClient::Get(const std::string& pathAndQuery) { return From(http_.Get(pathAndQuery.c_str())); }

Reply GameClient::PostRaw(const std::string& path, const std::string& body,
                          const std::string& contentType) {
  return From(http_.Post(path.c_str(), body, contentType.c_str()));
}

std::string ScoreRecordJson(int height, int count, const std::string& displayName,
                            const std::string& time) {
  return "{\"token\":\"\",\"datetimenow\":" + JsonString(time) + ",\"zpid\":\"\",\"displayname\":" +
         JsonString(displayName) + ",\"serveruserid\":\"\",\"heightscore\":" + std::to_string(height) +
         ",\"countscore\":" + std::to_string(count) + "}";
}

ScorePayloadCipher::Payload EncryptRecord(const std::string& recordJson, const std::string& keyText) {
  return ScorePayloadCipher(keyText).Encrypt(recordJson);
}

std::string JsonString(const std::string& value) { return nlohmann::json(value).dump(); }

std::string TokenOf(const Reply& reply) {
  // A body that is not JSON, is not an object, or has a token that is not a string throws; a
  // missing token takes the default. All of these end as "".
  try {
    return nlohmann::json::parse(reply.body).value("token", "");
  } catch (const nlohmann::json::exception&) {
    return "";
  }
}

std::string MakeAccount(GameClient& client, const std::string& name, const std::string& zoid) {
  return TokenOf(client.CreateUser(name, "Pw" + name, zoid, "No name"));
}

}  // namespace server_test
