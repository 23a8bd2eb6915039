#include "server/postgres/PgMigrations.h"

#include <stdexcept>
#include <string>

namespace critter_server {
namespace {

// Step N takes a database from version N-1 to N. Append new steps; never edit a shipped one.
const char* const kSteps[] = {
    // 1: accounts, their tokens, every submission, and each player's best per day and mode.
    R"sql(
    CREATE TABLE accounts (
      id            BIGSERIAL PRIMARY KEY,
      name          TEXT NOT NULL UNIQUE,
      zoid          TEXT NOT NULL UNIQUE,
      display_name  TEXT NOT NULL,
      password_hash TEXT NOT NULL,
      created_at    BIGINT NOT NULL
    );
    CREATE TABLE tokens (
      id         BIGSERIAL PRIMARY KEY,
      token_hash BYTEA NOT NULL UNIQUE,
      account_id BIGINT NOT NULL REFERENCES accounts(id),
      created_at BIGINT NOT NULL
    );
    CREATE INDEX tokens_by_account ON tokens(account_id, id);
    CREATE TABLE scores (
      id           BIGSERIAL PRIMARY KEY,
      account_id   BIGINT NOT NULL REFERENCES accounts(id),
      day          BIGINT NOT NULL,
      mode         INTEGER NOT NULL,
      height       INTEGER NOT NULL,
      count        INTEGER NOT NULL,
      display_name TEXT NOT NULL,
      client_time  TEXT NOT NULL,
      received_at  BIGINT NOT NULL
    );
    CREATE INDEX scores_by_account ON scores(account_id);
    CREATE TABLE daily_best (
      day    BIGINT NOT NULL,
      mode   INTEGER NOT NULL,
      zoid   TEXT NOT NULL,
      height INTEGER NOT NULL,
      count  INTEGER NOT NULL,
      PRIMARY KEY (day, mode, zoid)
    );
    )sql",
    // 2: the orderings the public daily lists read.
    R"sql(
    CREATE INDEX daily_best_by_height ON daily_best(day, mode, height DESC, zoid);
    CREATE INDEX daily_best_by_count ON daily_best(day, mode, count DESC, zoid);
    )sql",
};

constexpr int kStepCount = static_cast<int>(sizeof(kSteps) / sizeof(kSteps[0]));
// Any fixed number shared by every instance of this server.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7411)";

}  // namespace

int PgMigrations::LatestVersion() { return kStepCount; }

void PgMigrations::Apply(PgConnection& db) {
  db.Exec("BEGIN");
  try {
    db.Exec(kMigrationLock);
    db.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)");
    const int current = static_cast<int>(db.Run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations").Int(0, 0));
    if (current > kStepCount) {
      throw std::runtime_error("database schema version " + std::to_string(current) +
                               " is newer than this server (" + std::to_string(kStepCount) + ")");
    }
    for (int version = current + 1; version <= kStepCount; ++version) {
      db.Exec(kSteps[version - 1]);
      db.Run("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, extract(epoch from now())::bigint)",
             {std::to_string(version)});
    }
    db.Exec("COMMIT");
  } catch (...) {
    if (!db.Broken()) db.Exec("ROLLBACK");
    throw;
  }
}

}  // namespace critter_server
