#pragma once

#include <libpq-fe.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "server/postgres/PgResult.h"

namespace critter_server {

// One libpq connection. Every statement goes out with its values as separate parameters
// (prepared once per connection), never spliced into the text. A lost server surfaces as
// ServiceUnavailable, and the next use reconnects.
class PgConnection {
 public:
  explicit PgConnection(std::string url);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  PgResult Run(const std::string& sql, const std::vector<std::string>& params = {});
  // For statements without parameters, such as BEGIN or a migration step.
  void Exec(const std::string& sql);
  // True when the last failure was the connection itself, not the statement.
  bool Broken() const;

 private:
  void EnsureConnected();
  PgResult Check(PGresult* result);

  std::string url_;
  PGconn* connection_ = nullptr;
  std::unordered_map<std::string, std::string> prepared_;  // statement text → name
};

}  // namespace critter_server
