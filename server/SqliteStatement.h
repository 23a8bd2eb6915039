#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace critter_server {

// A prepared statement. Values only ever reach SQL through the Bind calls.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Clears bindings and the previous run; call before each use.
  SqliteStatement& Reset();
  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& Bind(int index, std::string_view text);
  SqliteStatement& BindBlob(int index, const std::uint8_t* data, std::size_t size);

  // True while a row is available; throws on errors. Constraint failures throw
  // SqliteConstraintError so callers can tell "taken" from "broken".
  bool Step();
  void Run();  // Step() for statements without rows

  std::int64_t Int(int column) const;
  std::string Text(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace critter_server
