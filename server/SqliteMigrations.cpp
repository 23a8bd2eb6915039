/*
 * Creates and upgrades the schema from an ordered list of SQL scripts. Apply reads the file's
 * user_version, refuses a file ahead of this program, then runs each later step in its own
 * transaction together with the new version number. Because both are committed at once, an
 * interrupted upgrade leaves the file at the last finished step, and the next Apply goes on from
 * there.
 */
#include "server/SqliteMigrations.h"

#include <stdexcept>
#include <string>

namespace critter_server {
namespace {

// Step N takes a file from version N-1 to N. Append new steps; never edit a shipped one.
const char* const kSteps[] = {
    // 1: accounts, their tokens, every submission, and each player's best per day and mode.
    R"sql(
    CREATE TABLE accounts (
      id            INTEGER PRIMARY KEY,
      name          TEXT NOT NULL UNIQUE,
      zoid          TEXT NOT NULL UNIQUE,
      display_name  TEXT NOT NULL,
      password_hash TEXT NOT NULL,
      created_at    INTEGER NOT NULL
    );
    CREATE TABLE tokens (
      id         INTEGER PRIMARY KEY,
      token_hash BLOB NOT NULL UNIQUE,
      account_id INTEGER NOT NULL REFERENCES accounts(id),
      created_at INTEGER NOT NULL
    );
    CREATE INDEX tokens_by_account ON tokens(account_id, id);
    CREATE TABLE scores (
      id           INTEGER PRIMARY KEY,
      account_id   INTEGER NOT NULL REFERENCES accounts(id),
      day          INTEGER NOT NULL,
      mode         INTEGER NOT NULL,
      height       INTEGER NOT NULL,
      count        INTEGER NOT NULL,
      display_name TEXT NOT NULL,
      client_time  TEXT NOT NULL,
      received_at  INTEGER NOT NULL
    );
    CREATE INDEX scores_by_account ON scores(account_id);
    CREATE TABLE daily_best (
      day    INTEGER NOT NULL,
      mode   INTEGER NOT NULL,
      zoid   TEXT NOT NULL,
      height INTEGER NOT NULL,
      count  INTEGER NOT NULL,
      PRIMARY KEY (day, mode, zoid)
    ) WITHOUT ROWID;
    )sql",
    // 2: the player service (players, sessions, title and user data, statistics) and the
    // orderings the public daily lists read.
    R"sql(
    CREATE TABLE players (
      id             INTEGER PRIMARY KEY,
      player_id      TEXT NOT NULL UNIQUE,
      custom_id_hash BLOB NOT NULL UNIQUE,
      display_name   TEXT NOT NULL DEFAULT '',
      created_at     INTEGER NOT NULL
    );
    CREATE TABLE player_sessions (
      id          INTEGER PRIMARY KEY,
      ticket_hash BLOB NOT NULL UNIQUE,
      player      INTEGER NOT NULL REFERENCES players(id),
      created_at  INTEGER NOT NULL
    );
    CREATE INDEX player_sessions_by_player ON player_sessions(player, id);
    CREATE TABLE title_data (
      key   TEXT PRIMARY KEY,
      value TEXT NOT NULL
    ) WITHOUT ROWID;
    CREATE TABLE user_data (
      player INTEGER NOT NULL REFERENCES players(id),
      key    TEXT NOT NULL,
      value  TEXT NOT NULL,
      PRIMARY KEY (player, key)
    ) WITHOUT ROWID;
    CREATE TABLE player_counters (
      name  TEXT PRIMARY KEY,
      value INTEGER NOT NULL
    ) WITHOUT ROWID;
    INSERT INTO player_counters (name, value) VALUES ('user_data_revision', 0);
    CREATE TABLE statistic_posts (
      id        INTEGER PRIMARY KEY,
      player    INTEGER NOT NULL REFERENCES players(id),
      posted_at INTEGER NOT NULL
    );
    CREATE TABLE statistic_values (
      statistic   TEXT NOT NULL,
      period      INTEGER NOT NULL,
      player      INTEGER NOT NULL REFERENCES players(id),
      value       INTEGER NOT NULL,
      reached_seq INTEGER NOT NULL,
      PRIMARY KEY (statistic, period, player)
    ) WITHOUT ROWID;
    CREATE INDEX statistic_values_by_player ON statistic_values(player);
    CREATE INDEX daily_best_by_height ON daily_best(day, mode, height DESC, zoid);
    CREATE INDEX daily_best_by_count ON daily_best(day, mode, count DESC, zoid);
    )sql",
    // 3: what players send from the title screen, and push messages with the installs that poll.
    R"sql(
    CREATE TABLE feedback (
      id             INTEGER PRIMARY KEY,
      received_at    INTEGER NOT NULL,
      remote_address TEXT NOT NULL,
      text           TEXT NOT NULL,
      os             TEXT NOT NULL,
      app_version    TEXT NOT NULL,
      device         TEXT NOT NULL
    );
    CREATE TABLE push_installs (
      id         INTEGER PRIMARY KEY,
      token_hash BLOB NOT NULL UNIQUE,
      created_at INTEGER NOT NULL,
      acked_id   INTEGER NOT NULL
    );
    CREATE TABLE push_messages (
      id        INTEGER PRIMARY KEY,
      sender    TEXT NOT NULL,
      text      TEXT NOT NULL,
      queued_at INTEGER NOT NULL
    );
    )sql",
};

// Taken from the array, so appending a script raises the latest version by itself; with the three
// steps above it is 3.
constexpr int kStepCount = static_cast<int>(sizeof(kSteps) / sizeof(kSteps[0]));

}  // namespace

// Equals the number of steps, since step numbers start at 1 and have no gaps.
int SqliteMigrations::LatestVersion() { return kStepCount; }

// Needs a read-write connection with no transaction open, because each step starts its own and
// SQLite does not nest BEGIN.
void SqliteMigrations::Apply(SqliteConnection& connection) {
  // A new database file reports 0, so all steps run on it.
  const int current = static_cast<int>(connection.QueryInt("PRAGMA user_version"));
  // An older program must not write to tables whose shape it does not know. Equal versions pass,
  // and the loop below then has nothing to do.
  if (current > kStepCount) {
    throw std::runtime_error("database schema version " + std::to_string(current) +
                             " is newer than this server (" + std::to_string(kStepCount) + ")");
  }
  // A file at version 1 starts with version 2, which is kSteps[1], then runs version 3, which is
  // kSteps[2].
  for (int version = current + 1; version <= kStepCount; ++version) {
    // IMMEDIATE takes the write lock at the start, so a competing writer is met here and not
    // halfway through the script.
    connection.Exec("BEGIN IMMEDIATE");
    try {
      connection.Exec(kSteps[version - 1]);
      // PRAGMA takes no bound parameters; the value is this program's own counter.
      connection.Exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
      // user_version lives in the database header and is covered by the transaction: the tables
      // and the number appear together or not at all.
      connection.Exec("COMMIT");
    } catch (...) {
      // Undoes the whole step, including tables already created, since SQLite's schema changes are
      // transactional. Steps committed earlier stay.
      connection.Exec("ROLLBACK");
      throw;
    }
  }
}

}  // namespace critter_server
