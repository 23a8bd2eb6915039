#pragma once

#include <filesystem>
#include <string>

#include "ServerTestKit.h"

// Real PostgreSQL and Redis servers for the tests, each in its own temporary folder on a free
// loopback port, started from the Debian packages and stopped with the object.
namespace server_test {

int FreePort();
// True once something accepts TCP connections on 127.0.0.1:port.
bool WaitForPort(int port, int timeoutMs = 10000);

class LocalPostgres {
 public:
  LocalPostgres();  // initdb and start; throws std::runtime_error when that fails
  ~LocalPostgres();
  LocalPostgres(const LocalPostgres&) = delete;
  LocalPostgres& operator=(const LocalPostgres&) = delete;

  static bool Installed();
  // A fresh, empty database; returns its postgresql:// URL.
  std::string CreateDatabase();
  std::string Url(const std::string& database) const;
  // Counts rows with psql; -1 when the query fails.
  long long QueryNumber(const std::string& database, const std::string& sql) const;
  // The database's rows as pg_dump writes them.
  std::string Dump(const std::string& database) const;
  void Stop();
  void Start();
  int port() const { return port_; }

 private:
  std::string AsOwner(const std::string& command) const;

  TempDir dir_;
  std::filesystem::path bin_;
  int port_ = 0;
  int databases_ = 0;
  bool running_ = false;
};

class LocalRedis {
 public:
  LocalRedis();
  ~LocalRedis();
  LocalRedis(const LocalRedis&) = delete;
  LocalRedis& operator=(const LocalRedis&) = delete;

  static bool Installed();
  std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }
  void Kill();   // SIGKILL: everything in memory is gone
  void Start();  // empty again, on the same port

 private:
  TempDir dir_;
  int port_ = 0;
  int pid_ = -1;
};

}  // namespace server_test

namespace server_test {

enum class StoreKind { Sqlite, Postgres, PostgresWithRedis };
std::string StoreKindName(StoreKind kind);

// A LocalServer on one kind of store, with the database servers that kind needs.
class StoreSite {
 public:
  StoreSite(StoreKind kind, critter_server::ServerConfig config = TestConfig(),
            critter_server::TitleServiceConfig titleConfig = {});

  LocalServer& server() { return *server_; }
  // A connection of its own to the stored data, as another process (the admin command) opens.
  std::unique_ptr<critter_server::ScoreStore> OpenStoreAgain() const;
  // The store as critter-server's --db names it.
  std::string DbArgument() const { return postgres_ ? databaseUrl_ : "sqlite:" + sqlitePath().string(); }
  // Everything stored, as text or raw file bytes, for checks that a secret is never kept.
  std::string StoredBytes() const;
  // A new server process on the same stored data (the old one stops first).
  LocalServer& Restart();
  LocalPostgres* postgres() { return postgres_.get(); }
  LocalRedis* redis() { return redis_.get(); }
  std::filesystem::path sqlitePath() const { return dir_.path() / "scores.db"; }
  const std::string& databaseName() const { return databaseName_; }
  const std::string& databaseUrl() const { return databaseUrl_; }

 private:
  std::unique_ptr<LocalServer> MakeServer();

  StoreKind kind_;
  critter_server::ServerConfig config_;
  critter_server::TitleServiceConfig titleConfig_;
  TempDir dir_;
  std::unique_ptr<LocalPostgres> postgres_;
  std::unique_ptr<LocalRedis> redis_;
  std::string databaseUrl_;
  std::string databaseName_;
  std::unique_ptr<LocalServer> server_;
};

}  // namespace server_test
