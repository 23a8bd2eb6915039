#pragma once

#include "server/postgres/PgConnection.h"

namespace critter_server {

// Numbered schema steps for the PostgreSQL store, recorded in schema_migrations. Instances
// starting together take an advisory lock, so each step runs once.
class PgMigrations {
 public:
  static int LatestVersion();
  // Throws std::runtime_error when the database was written by a newer server.
  static void Apply(PgConnection& connection);
};

}  // namespace critter_server
