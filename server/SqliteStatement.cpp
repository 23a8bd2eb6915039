/*
 * Wraps one prepared statement from compilation to finalizing and turns SQLite error codes into
 * exceptions. A use runs Reset, the Bind calls, then Step until it returns false, with Int and
 * Text reading the current row in between. The connection must outlive the statement, because
 * error texts are read from it.
 */
#include "server/SqliteStatement.h"

#include "server/SqliteError.h"

namespace critter_server {
namespace {

[[noreturn]] void Throw(sqlite3* db, const std::string& context) {
  throw SqliteError(context + ": " + sqlite3_errmsg(db), sqlite3_errcode(db),
                    sqlite3_extended_errcode(db));
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : db_(db) {
  // A failed prepare leaves stmt_ null, so nothing needs finalizing when the constructor throws.
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
    Throw(db, "prepare");
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement& SqliteStatement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Throw(db_, "bind");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text before returning, so a view of a temporary may be
  // bound.
  if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    Throw(db_, "bind");
  }
  return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, const std::uint8_t* data, std::size_t size) {
  if (sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT) != SQLITE_OK) {
    Throw(db_, "bind");
  }
  return *this;
}

bool SqliteStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Message and extended code are taken first, because the reset may overwrite them.
  const std::string message = sqlite3_errmsg(db_);
  const int extended = sqlite3_extended_errcode(db_);
  sqlite3_reset(stmt_);
  // The low byte is the primary code: 2067, a unique-key violation, gives 2067 & 0xff = 19,
  // SQLITE_CONSTRAINT.
  throw SqliteError("step: " + message, rc & 0xff, extended);
}

void SqliteStatement::Run() {
  while (Step()) {
  }
}

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string SqliteStatement::Text(int column) const {
  const auto* text = sqlite3_column_text(stmt_, column);
  // Asked after the text, since fetching that may convert the value and change its length.
  const int size = sqlite3_column_bytes(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
              : std::string();
}

}  // namespace critter_server
