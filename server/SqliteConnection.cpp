/*
 * Opens a SQLite database, runs fixed SQL on it and keeps one prepared statement per SQL text.
 * Statement hands out a reference into the cache, so asking for the same text again resets the
 * statement an earlier caller may still be reading.
 */
#include "server/SqliteConnection.h"

#include "server/SqliteError.h"

namespace critter_server {

SqliteConnection::SqliteConnection(const std::string& path, Access access) {
  const int flags = (access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                                                : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still leave a handle that must be closed; the message is copied first
    // because it belongs to that handle.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError("open " + path + ": " + message, rc, rc);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 10000);
}

SqliteConnection::~SqliteConnection() {
  // sqlite3_close refuses while prepared statements exist, so the cached ones go first.
  statements_.clear();
  sqlite3_close(db_);
}

void SqliteConnection::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw SqliteError(std::string("exec: ") + message, sqlite3_errcode(db_),
                      sqlite3_extended_errcode(db_));
  }
}

SqliteStatement& SqliteConnection::Statement(const char* sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    it = statements_.emplace(sql, std::make_unique<SqliteStatement>(db_, sql)).first;
  }
  return it->second->Reset();
}

std::int64_t SqliteConnection::QueryInt(const char* sql) {
  SqliteStatement& statement = Statement(sql);
  // No row counts as 0.
  const std::int64_t value = statement.Step() ? statement.Int(0) : 0;
  statement.Reset();
  return value;
}

}  // namespace critter_server
