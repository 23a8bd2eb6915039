#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "server/GroupCommitWriter.h"
#include "server/SqliteReaderPool.h"

namespace critter_server {

// One SQLite file as the stores share it: the single group-commit writer (so the score and
// player stores never fight over the write lock) and the pool of read-only connections. The
// schema is brought up to date when it opens.
class SqliteDatabase {
 public:
  static std::shared_ptr<SqliteDatabase> Open(const std::string& path, std::size_t readConnections = 16);

  SqliteDatabase(const std::string& path, std::size_t readConnections);
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  GroupCommitWriter& Writer() { return *writer_; }
  SqliteReaderPool& Readers() { return readers_; }

 private:
  std::unique_ptr<GroupCommitWriter> writer_;
  SqliteReaderPool readers_;
};

}  // namespace critter_server
