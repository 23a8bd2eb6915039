#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "server/SqliteStatement.h"

namespace critter_server {

// One SQLite connection with its prepared statements kept for reuse. Not thread-safe: each
// connection is used by one thread at a time.
class SqliteConnection {
 public:
  enum class Access { ReadWrite, ReadOnly };
  SqliteConnection(const std::string& path, Access access);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // For fixed SQL written in this program (pragmas, schema); never for outside values.
  void Exec(const char* sql);
  // A cached prepared statement, already reset.
  SqliteStatement& Statement(const char* sql);
  std::int64_t QueryInt(const char* sql);

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> statements_;
};

}  // namespace critter_server
