/*
 * Brings a PostgreSQL database to the newest schema from an ordered array of SQL steps. Apply
 * reads the highest version recorded in schema_migrations, runs the later steps in order and
 * records each, all in one transaction under an advisory lock. PostgreSQL can roll back CREATE
 * TABLE and CREATE INDEX, so an upgrade takes effect as a whole or not at all. A step's place in
 * the array is its version number, so moving or removing one would change what recorded versions
 * mean.
 */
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
    // 3: the player service: players, sessions, title and user data, statistics.
    R"sql(
    CREATE TABLE players (
      id             BIGSERIAL PRIMARY KEY,
      player_id      TEXT NOT NULL UNIQUE,
      custom_id_hash BYTEA NOT NULL UNIQUE,
      display_name   TEXT NOT NULL DEFAULT '',
      created_at     BIGINT NOT NULL
    );
    CREATE TABLE player_sessions (
      id          BIGSERIAL PRIMARY KEY,
      ticket_hash BYTEA NOT NULL UNIQUE,
      player      BIGINT NOT NULL REFERENCES players(id),
      created_at  BIGINT NOT NULL
    );
    CREATE INDEX player_sessions_by_player ON player_sessions(player, id);
    CREATE TABLE title_data (
      key   TEXT PRIMARY KEY,
      value TEXT NOT NULL
    );
    CREATE TABLE user_data (
      player BIGINT NOT NULL REFERENCES players(id),
      key    TEXT NOT NULL,
      value  TEXT NOT NULL,
      PRIMARY KEY (player, key)
    );
    CREATE TABLE player_counters (
      name  TEXT PRIMARY KEY,
      value BIGINT NOT NULL
    );
    INSERT INTO player_counters (name, value) VALUES ('user_data_revision', 0);
    CREATE TABLE statistic_posts (
      id        BIGSERIAL PRIMARY KEY,
      player    BIGINT NOT NULL REFERENCES players(id),
      posted_at BIGINT NOT NULL
    );
    CREATE TABLE statistic_values (
      statistic   TEXT NOT NULL,
      period      BIGINT NOT NULL,
      player      BIGINT NOT NULL REFERENCES players(id),
      value       INTEGER NOT NULL,
      reached_seq BIGINT NOT NULL,
      PRIMARY KEY (statistic, period, player)
    );
    CREATE INDEX statistic_values_by_player ON statistic_values(player);
    )sql",
    // 4: what players send from the title screen, and push messages with the installs that poll.
    R"sql(
    CREATE TABLE feedback (
      id             BIGSERIAL PRIMARY KEY,
      received_at    BIGINT NOT NULL,
      remote_address TEXT NOT NULL,
      text           TEXT NOT NULL,
      os             TEXT NOT NULL,
      app_version    TEXT NOT NULL,
      device         TEXT NOT NULL
    );
    CREATE TABLE push_installs (
      id         BIGSERIAL PRIMARY KEY,
      token_hash BYTEA NOT NULL UNIQUE,
      created_at BIGINT NOT NULL,
      acked_id   BIGINT NOT NULL
    );
    CREATE TABLE push_messages (
      id        BIGSERIAL PRIMARY KEY,
      sender    TEXT NOT NULL,
      text      TEXT NOT NULL,
      queued_at BIGINT NOT NULL
    );
    )sql",
};

// Derived from the array, so appending a step raises the latest version by itself; four steps give
// 4.
constexpr int kStepCount = static_cast<int>(sizeof(kSteps) / sizeof(kSteps[0]));
// Any fixed number shared by every instance of this server.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7411)";

}  // namespace

int PgMigrations::LatestVersion() { return kStepCount; }

// The connection must not be inside a transaction already, as this opens and ends its own. On a
// database that is up to date no step runs.
void PgMigrations::Apply(PgConnection& db) {
  db.Exec("BEGIN");
  try {
    // Taken before the version is read. When two servers start together, the second waits here
    // until the first commits, then sees the new version and has nothing left to do. The lock
    // belongs to the transaction, so COMMIT or ROLLBACK releases it.
    db.Exec(kMigrationLock);
    db.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)");
    // MAX over an empty table is NULL; COALESCE makes it 0, so a new database starts with step 1.
    const int current = static_cast<int>(db.Run("SELECT COALESCE(MAX(version), 0) FROM schema_migrations").Int(0, 0));
    // Stops an older server from working on a schema it doesn't know. The throw goes through the
    // rollback below.
    if (current > kStepCount) {
      throw std::runtime_error("database schema version " + std::to_string(current) +
                               " is newer than this server (" + std::to_string(kStepCount) + ")");
    }
    // Version N sits at index N - 1: with current at 2 and four steps, this runs kSteps[2] and
    // kSteps[3] and records 3 and 4.
    for (int version = current + 1; version <= kStepCount; ++version) {
      // A step holds several statements, which Exec can send in one string; a prepared statement,
      // as Run uses, may hold only one.
      db.Exec(kSteps[version - 1]);
      db.Run("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, extract(epoch from now())::bigint)",
             {std::to_string(version)});
    }
    db.Exec("COMMIT");
  } catch (...) {
    // A failed statement leaves the transaction aborted until it is rolled back. On a broken
    // connection the server drops the transaction itself, and Exec would only reconnect to roll
    // back nothing.
    if (!db.Broken()) db.Exec("ROLLBACK");
    throw;
  }
}

}  // namespace critter_server
