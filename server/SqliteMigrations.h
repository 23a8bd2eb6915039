#pragma once

#include "server/SqliteConnection.h"

namespace critter_server {

// Brings a database file to the newest schema, one numbered step at a time. The step reached
// is kept in the file's user_version, so each step runs once per file.
class SqliteMigrations {
 public:
  static int LatestVersion();
  // Throws when the file was written by a newer server than this one.
  static void Apply(SqliteConnection& connection);
};

}  // namespace critter_server
