/*
 * Runs database servers as child processes for the tests and builds a LocalServer on the chosen
 * StoreKind. StoreSite first starts what its kind needs, then MakeServer connects the store and
 * the Redis factories to it. Restart repeats only that second step, so stored data outlives the
 * server. PostgreSQL is driven through its command-line tools in a shell, Redis by fork and exec.
 * Each object keeps the port it got from FreePort, so its URLs stay valid across a stop and start.
 */
#include "LocalServices.h"

#include "server/postgres/PostgresScoreStore.h"
#include "server/redis/RedisDailyRanks.h"
#include "server/redis/RedisLeaderboards.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace server_test {
namespace {

// Takes the version folder that holds initdb and whose path sorts last as text, so 16 wins over
// 15. The error code keeps a missing parent folder from throwing: the loop then has no entries and
// the result is empty.
std::filesystem::path PostgresBin() {
  std::filesystem::path best;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
    if (std::filesystem::exists(entry.path() / "bin" / "initdb") && entry.path() > best) best = entry.path();
  }
  // An empty path must stay empty, because appending "bin" to it would make Installed() report
  // true.
  return best.empty() ? best : best / "bin";
}

// The command passes through a shell, so callers quote their paths. Its output is discarded, which
// leaves the command text in the exception as the only trace of a failure.
void Run(const std::string& command) {
  if (std::system((command + " > /dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("failed: " + command);
  }
}

bool CanConnect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

}  // namespace

// The port field stays 0, which asks the kernel to choose an unused port, and getsockname reads
// back the choice. The socket is closed before returning so that the database server can bind the
// number itself.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("no free port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

// Only the sleeps count towards the limit: 10000 allows 1000 tries, plus the time the tries take.
// A limit of 0 returns false without trying.
bool WaitForPort(int port, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (CanConnect(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool LocalPostgres::Installed() { return !PostgresBin().empty(); }

// PostgreSQL refuses to run as root; tests running as root hand the folder to its user.
std::string LocalPostgres::AsOwner(const std::string& command) const {
  return geteuid() == 0 ? "runuser -u postgres -- " + command : command;
}

LocalPostgres::LocalPostgres() : bin_(PostgresBin()), port_(FreePort()) {
  if (bin_.empty()) throw std::runtime_error("PostgreSQL is not installed (scripts/install-deps)");
  // The postgres user must own the folder before initdb creates "data" in it and the server puts
  // its log and socket there.
  if (geteuid() == 0) Run("chown postgres '" + dir_.path().string() + "'");
  // The user critter matches the one in Url(), and trust lets it connect without a password.
  // Skipping the sync to disk saves time on data that need not survive a crash.
  Run(AsOwner((bin_ / "initdb").string() + " -D '" + (dir_.path() / "data").string() +
              "' -U critter --auth=trust -E UTF8 --no-sync"));
  Start();
}

// An exception leaving a destructor would end the whole test program, so a failed stop is only
// printed.
LocalPostgres::~LocalPostgres() {
  try {
    Stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stopping the test PostgreSQL: %s\n", e.what());
  }
}

// With -w, pg_ctl waits up to 30 seconds until the server is ready, so callers can connect once
// this returns. -k puts the Unix socket in the test's own folder. The flag is set last, so a
// failed start leaves Stop with nothing to do.
void LocalPostgres::Start() {
  Run(AsOwner((bin_ / "pg_ctl").string() + " -D '" + (dir_.path() / "data").string() + "' -l '" +
              (dir_.path() / "log").string() + "' -w -t 30 -o \"-p " + std::to_string(port_) + " -k '" +
              dir_.path().string() + "' -c listen_addresses=127.0.0.1\" start"));
  running_ = true;
}

void LocalPostgres::Stop() {
  if (!running_) return;
  // Cleared before the command runs, so the destructor does not repeat a stop that has already
  // thrown. Fast mode disconnects clients instead of waiting for them to leave.
  running_ = false;
  Run(AsOwner((bin_ / "pg_ctl").string() + " -D '" + (dir_.path() / "data").string() + "' -m fast -w stop"));
}

std::string LocalPostgres::Url(const std::string& database) const {
  return "postgresql://critter@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

// CREATE DATABASE needs a connection to an existing database, and initdb always makes "postgres".
// The counter gives test1, test2 and so on, so names do not clash within one server.
std::string LocalPostgres::CreateDatabase() {
  const std::string name = "test" + std::to_string(++databases_);
  Run((bin_ / "psql").string() + " '" + Url("postgres") + "' -c 'CREATE DATABASE " + name + "'");
  return Url(name);
}

// The query sits inside double quotes in a shell command, so it must not contain double quotes
// itself. -At prints bare values without headers, so the first line is the number.
long long LocalPostgres::QueryNumber(const std::string& database, const std::string& sql) const {
  const std::string command = (bin_ / "psql").string() + " -At '" + Url(database) + "' -c \"" + sql + "\" 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::array<char, 64> line{};
  const bool got = fgets(line.data(), line.size(), pipe) != nullptr;
  const int status = pclose(pipe);
  // A query that returns no rows prints nothing and therefore also gives -1.
  return got && status == 0 ? std::atoll(line.data()) : -1;
}

std::string LocalPostgres::Dump(const std::string& database) const {
  const std::string command = (bin_ / "pg_dump").string() + " --data-only '" + Url(database) + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string text;
  std::array<char, 4096> chunk{};
  while (const std::size_t got = fread(chunk.data(), 1, chunk.size(), pipe)) text.append(chunk.data(), got);
  pclose(pipe);
  return text;
}

bool LocalRedis::Installed() { return std::filesystem::exists("/usr/bin/redis-server"); }

LocalRedis::LocalRedis() : port_(FreePort()) { Start(); }

LocalRedis::~LocalRedis() { Kill(); }

void LocalRedis::Start() {
  const std::string port = std::to_string(port_);
  const std::string folder = dir_.path().string();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    std::freopen("/dev/null", "w", stdout);
    // Staying in the foreground keeps Redis in the forked process, so pid_ is the process that
    // Kill must signal.
    execl("/usr/bin/redis-server", "redis-server", "--port", port.c_str(), "--bind", "127.0.0.1", "--save", "",
          "--appendonly", "no", "--dir", folder.c_str(), "--daemonize", "no", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves out the exit handlers and buffered output copied
    // from the test program, which must not run twice.
    _exit(127);
  }
  if (!WaitForPort(port_)) throw std::runtime_error("redis-server did not start");
}

// The guard matters because kill with 0 or -1 would signal a whole group of processes. waitpid
// returns once the process is gone, so Start can use the port again, and the reset makes a second
// call from the destructor do nothing.
void LocalRedis::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// These names become suffixes of parameterised tests, where GoogleTest accepts only letters,
// digits and underscores.
std::string StoreKindName(StoreKind kind) {
  switch (kind) {
    case StoreKind::Sqlite:
      return "Sqlite";
    case StoreKind::Postgres:
      return "Postgres";
    case StoreKind::PostgresWithRedis:
      return "PostgresWithRedis";
  }
  return "Unknown";
}

StoreSite::StoreSite(StoreKind kind, critter_server::ServerConfig config, critter_server::TitleServiceConfig titleConfig)
    : kind_(kind), config_(std::move(config)), titleConfig_(std::move(titleConfig)) {
  if (kind_ != StoreKind::Sqlite) {
    postgres_ = std::make_unique<LocalPostgres>();
    databaseUrl_ = postgres_->CreateDatabase();
    // Keeps what follows the last slash, so a URL ending in /test1 gives test1, the form Dump and
    // QueryNumber take.
    databaseName_ = databaseUrl_.substr(databaseUrl_.rfind('/') + 1);
  }
  if (kind_ == StoreKind::PostgresWithRedis) redis_ = std::make_unique<LocalRedis>();
  // Must come last, since MakeServer reads the database URL and the Redis port set above.
  server_ = MakeServer();
}

std::unique_ptr<LocalServer> StoreSite::MakeServer() {
  if (kind_ == StoreKind::Sqlite) return std::make_unique<LocalServer>(sqlitePath(), config_, titleConfig_);
  auto store = std::make_unique<critter_server::PostgresScoreStore>(databaseUrl_, 4, 2);
  LocalServer::RanksFactory ranks;
  critter_server::PlayerService::BoardsFactory boards;
  if (redis_) {
    const int port = redis_->port();
    const auto bounds = config_.bounds;
    // The port and bounds are captured by value because these locals are gone if the factory runs
    // after this function returns.
    ranks = [port, bounds](critter_server::ScoreStore& s) {
      return std::make_unique<critter_server::RedisDailyRanks>("127.0.0.1", port, s, bounds);
    };
    boards = [port](critter_server::PlayerStore& players, const critter_server::StatisticCatalog& catalog,
                    const critter_server::PlayerService::Clock& clock) {
      return std::make_unique<critter_server::RedisLeaderboards>("127.0.0.1", port, players, catalog, clock);
    };
  }
  return std::make_unique<LocalServer>(std::move(store), ranks, config_, boards, titleConfig_);
}

std::unique_ptr<critter_server::ScoreStore> StoreSite::OpenStoreAgain() const {
  if (kind_ == StoreKind::Sqlite) {
    return std::make_unique<critter_server::SqliteScoreStore>(critter_server::SqliteDatabase::Open(sqlitePath().string(), 1));
  }
  return std::make_unique<critter_server::PostgresScoreStore>(databaseUrl_, 1, 1);
}

std::string StoreSite::StoredBytes() const {
  if (postgres_) return postgres_->Dump(databaseName_);
  std::string bytes;
  // SQLite's write-ahead log can hold commits not yet copied into the main file, so both are read.
  // A file that does not exist adds nothing.
  for (const char* suffix : {"", "-wal"}) {
    std::ifstream in(sqlitePath().string() + suffix, std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return bytes;
}

LocalServer& StoreSite::Restart() {
  // The old server must be gone before the new one opens the same data; assignment alone would
  // build the new one first. References to the old server dangle afterwards, so callers use the
  // returned one and connect to its port. The databases, Redis included, keep running.
  server_.reset();
  server_ = MakeServer();
  return *server_;
}

}  // namespace server_test
