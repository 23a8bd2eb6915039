#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "server/ScoreStore.h"
#include "server/http/ServiceUnavailable.h"
#include "server/postgres/PgConnectionPool.h"
#include "server/postgres/PgGroupCommitWriter.h"

namespace critter_server {

// One PostgreSQL database as the stores share it: the schema brought up to date when it opens,
// the group-commit writers and the pool of read connections. Every store of a server uses
// the same one, so a server holds one set of connections however many stores it has.
class PgDatabase {
 public:
  // Connects and applies the migrations; throws ServiceUnavailable or std::runtime_error.
  static std::shared_ptr<PgDatabase> Open(const std::string& url, std::size_t readConnections = 16,
                                          std::size_t writers = 4);

  PgDatabase(const std::string& url, std::size_t readConnections, std::size_t writers);
  PgDatabase(const PgDatabase&) = delete;
  PgDatabase& operator=(const PgDatabase&) = delete;

  // Blocks until the job is committed (see PgGroupCommitWriter).
  void Write(const PgGroupCommitWriter::Job& job) { writer_->Run(job); }

  // Runs a read, once more on a fresh connection if the first one had gone stale.
  template <class Query>
  auto Read(Query read) {
    auto db = readers_.Borrow();
    try {
      return read(*db);
    } catch (const ServiceUnavailable&) {
      // A connection the server dropped (a restart) fails on its first use; the same
      // connection then reconnects.
      return read(*db);
    }
  }

  // A digest as the text form of a bytea parameter.
  static std::string Bytes(const TokenHash& digest);
  static std::string Number(std::int64_t value) { return std::to_string(value); }

 private:
  PgConnectionPool readers_;
  std::unique_ptr<PgGroupCommitWriter> writer_;
};

}  // namespace critter_server
