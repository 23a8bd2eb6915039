#include "server/SqliteDatabase.h"

#include "server/PrivateFiles.h"
#include "server/SqliteMigrations.h"

namespace critter_server {
namespace {

constexpr std::size_t kMaxGroupCommitBatch = 512;

std::unique_ptr<SqliteConnection> OpenWriter(const std::string& path) {
  PrivateFiles::PrepareDatabaseFile(path);
  auto connection = std::make_unique<SqliteConnection>(path, SqliteConnection::Access::ReadWrite);
  connection->Exec("PRAGMA journal_mode = WAL");
  connection->Exec("PRAGMA synchronous = FULL");
  // Set per connection; SQLite normally leaves the REFERENCES clauses unenforced.
  connection->Exec("PRAGMA foreign_keys = ON");
  SqliteMigrations::Apply(*connection);
  return connection;
}

}  // namespace

std::shared_ptr<SqliteDatabase> SqliteDatabase::Open(const std::string& path, std::size_t readConnections) {
  return std::make_shared<SqliteDatabase>(path, readConnections);
}

// The writer comes first because it creates the file and its schema; read-only connections cannot
// create a file and are opened later, by Borrow.
SqliteDatabase::SqliteDatabase(const std::string& path, std::size_t readConnections)
    : writer_(std::make_unique<GroupCommitWriter>(OpenWriter(path), kMaxGroupCommitBatch)),
      readers_(path, readConnections) {}

}  // namespace critter_server
