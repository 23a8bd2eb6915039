/*
 * Keeps players, sessions, title data, user data and statistics in SQLite tables. Reads borrow a
 * connection from Readers() and hold it until the method returns, while changes run as a lambda
 * given to Writer().Run, which fills a local captured by reference that the method hands back
 * afterwards. Checks that steer a write, such as whether the player exists or a row was deleted,
 * sit inside that lambda and use its connection. User data changes also raise a counter in the
 * same job, and statistics take their tie order from the row number of a statistic_posts row.
 */
#include "server/players/SqlitePlayerStore.h"

namespace critter_server {
namespace {

// Expects id, player_id and display_name in that order starting at column first, so a SELECT
// feeding it must list them that way.
PlayerRecord ReadPlayer(SqliteStatement& row, int first = 0) {
  return PlayerRecord{row.Int(first), row.Text(first + 1), row.Text(first + 2)};
}

std::optional<PlayerRecord> FirstPlayer(SqliteStatement& row) {
  std::optional<PlayerRecord> found;
  if (row.Step()) found = ReadPlayer(row);
  // Only one row is wanted, so the query is ended here instead of being stepped to its end. The
  // record owns its strings and outlives the reset.
  row.Reset();
  return found;
}

// Must run inside the writer job that changes user_data. The addition happens in SQL on an
// existing row; without the 'user_data_revision' row the update would match nothing.
void BumpUserDataRevision(SqliteConnection& db) {
  db.Statement("UPDATE player_counters SET value = value + 1 WHERE name = 'user_data_revision'").Run();
}

// Takes the key from column 0 and the value from column 1. No rows give an empty map.
std::map<std::string, std::string> ReadPairs(SqliteStatement& row) {
  std::map<std::string, std::string> pairs;
  while (row.Step()) pairs.emplace(row.Text(0), row.Text(1));
  return pairs;
}

}  // namespace

SqlitePlayerStore::SqlitePlayerStore(std::shared_ptr<SqliteDatabase> database)
    : database_(std::move(database)) {}

std::optional<PlayerLoginResult> SqlitePlayerStore::LogIn(const PlayerLogin& login) {
  std::optional<PlayerLoginResult> result;
  database_->Writer().Run([&](SqliteConnection& db) {
    // Looked up inside the write, so two first logins with one identifier make one player.
    SqliteStatement& find =
        db.Statement("SELECT id, player_id, display_name FROM players WHERE custom_id_hash = ?1")
            .BindBlob(1, login.customIdHash.data(), login.customIdHash.size());
    std::optional<PlayerRecord> player = FirstPlayer(find);
    bool created = false;
    if (!player) {
      // Leaves before anything is written; result is still empty, which tells the caller that the
      // identifier is unknown.
      if (!login.createAccount) return;
      db.Statement("INSERT INTO players (player_id, custom_id_hash, created_at) VALUES (?1, ?2, ?3)")
          .Bind(1, login.newPlayerId)
          .BindBlob(2, login.customIdHash.data(), login.customIdHash.size())
          .Bind(3, login.now)
          .Run();
      // The row id has to be read before the session insert below, which would replace
      // last_insert_rowid() with its own.
      player = PlayerRecord{db.QueryInt("SELECT last_insert_rowid()"), login.newPlayerId, ""};
      created = true;
    }
    db.Statement("INSERT INTO player_sessions (ticket_hash, player, created_at) VALUES (?1, ?2, ?3)")
        .BindBlob(1, login.ticketHash.data(), login.ticketHash.size())
        .Bind(2, player->id)
        .Bind(3, login.now)
        .Run();
    // Runs after the insert so that the new session counts among the kept ones. With keepSessions
    // at 8, a ninth login leaves the eight highest ids and drops the oldest session.
    db.Statement(
          "DELETE FROM player_sessions WHERE player = ?1 AND id NOT IN ("
          " SELECT id FROM player_sessions WHERE player = ?1 ORDER BY id DESC LIMIT ?2)")
        .Bind(1, player->id)
        .Bind(2, static_cast<std::int64_t>(login.keepSessions))
        .Run();
    result = PlayerLoginResult{*player, created};
  });
  return result;
}

// An unknown ticket and a session that is too old both give nothing. The limit is inclusive: a
// session created exactly at issuedNotBefore still counts.
std::optional<PlayerRecord> SqlitePlayerStore::FindPlayerBySession(const Sha256Digest& ticketHash,
                                                                  std::int64_t issuedNotBefore) {
  auto db = database_->Readers().Borrow();
  return FirstPlayer(db->Statement("SELECT p.id, p.player_id, p.display_name FROM player_sessions s"
                                   " JOIN players p ON p.id = s.player"
                                   " WHERE s.ticket_hash = ?1 AND s.created_at >= ?2")
                         .BindBlob(1, ticketHash.data(), ticketHash.size())
                         .Bind(2, issuedNotBefore));
}

std::optional<PlayerRecord> SqlitePlayerStore::FindPlayer(const std::string& playerId) {
  auto db = database_->Readers().Borrow();
  return FirstPlayer(
      db->Statement("SELECT id, player_id, display_name FROM players WHERE player_id = ?1").Bind(1, playerId));
}

// The callback runs while the query is open and the reader is borrowed, so slow work in visit
// keeps that connection from other threads.
void SqlitePlayerStore::ForEachPlayer(const std::function<void(const PlayerRecord&)>& visit) {
  auto db = database_->Readers().Borrow();
  SqliteStatement& row = db->Statement("SELECT id, player_id, display_name FROM players ORDER BY id");
  while (row.Step()) visit(ReadPlayer(row));
}

// An id that matches no player updates zero rows, and the caller is not told.
void SqlitePlayerStore::SetDisplayName(std::int64_t player, const std::string& displayName) {
  database_->Writer().Run([&](SqliteConnection& db) {
    db.Statement("UPDATE players SET display_name = ?2 WHERE id = ?1").Bind(1, player).Bind(2, displayName).Run();
  });
}

std::map<std::string, std::string> SqlitePlayerStore::TitleData() {
  auto db = database_->Readers().Borrow();
  return ReadPairs(db->Statement("SELECT key, value FROM title_data ORDER BY key"));
}

void SqlitePlayerStore::SetTitleData(const std::string& key, const std::string& value) {
  database_->Writer().Run([&](SqliteConnection& db) {
    // The upsert relies on key being unique in title_data: a new key adds a row, a known one only
    // has its value replaced.
    db.Statement("INSERT INTO title_data (key, value) VALUES (?1, ?2)"
                 " ON CONFLICT (key) DO UPDATE SET value = excluded.value")
        .Bind(1, key)
        .Bind(2, value)
        .Run();
  });
}

bool SqlitePlayerStore::DeleteTitleData(const std::string& key) {
  bool deleted = false;
  database_->Writer().Run([&](SqliteConnection& db) {
    db.Statement("DELETE FROM title_data WHERE key = ?1").Bind(1, key).Run();
    // changes() reports on the latest write of this connection, so it must be asked on the same
    // one, directly after the DELETE.
    deleted = db.QueryInt("SELECT changes()") > 0;
  });
  return deleted;
}

std::map<std::string, std::string> SqlitePlayerStore::UserData(std::int64_t player) {
  auto db = database_->Readers().Borrow();
  return ReadPairs(db->Statement("SELECT key, value FROM user_data WHERE player = ?1 ORDER BY key").Bind(1, player));
}

void SqlitePlayerStore::SetUserData(std::int64_t player, const std::string& key, const std::string& value) {
  database_->Writer().Run([&](SqliteConnection& db) {
    db.Statement("INSERT INTO user_data (player, key, value) VALUES (?1, ?2, ?3)"
                 " ON CONFLICT (player, key) DO UPDATE SET value = excluded.value")
        .Bind(1, player)
        .Bind(2, key)
        .Bind(3, value)
        .Run();
    // Raised even when the stored value was already the same, so a higher revision means a write
    // took place, not necessarily a difference.
    BumpUserDataRevision(db);
  });
}

bool SqlitePlayerStore::DeleteUserData(std::int64_t player, const std::string& key) {
  bool deleted = false;
  database_->Writer().Run([&](SqliteConnection& db) {
    db.Statement("DELETE FROM user_data WHERE player = ?1 AND key = ?2").Bind(1, player).Bind(2, key).Run();
    // Read before the revision is raised, because that UPDATE would overwrite changes() with its
    // own row count. Deleting a missing key leaves the revision alone.
    deleted = db.QueryInt("SELECT changes()") > 0;
    if (deleted) BumpUserDataRevision(db);
  });
  return deleted;
}

std::int64_t SqlitePlayerStore::UserDataRevision() {
  auto db = database_->Readers().Borrow();
  return db->QueryInt("SELECT value FROM player_counters WHERE name = 'user_data_revision'");
}

// A player appears at most once, since (player, key) is unique. The query sets no order, so
// callers can't count on one.
std::vector<std::int64_t> SqlitePlayerStore::PlayersWithUserData(const std::string& key, const std::string& value) {
  auto db = database_->Readers().Borrow();
  SqliteStatement& row =
      db->Statement("SELECT player FROM user_data WHERE key = ?1 AND value = ?2").Bind(1, key).Bind(2, value);
  std::vector<std::int64_t> players;
  while (row.Step()) players.push_back(row.Int(0));
  return players;
}

// Each post is written and then read back, so a lower value returns the standing best rather than
// the posted one. A statistic listed twice yields two entries, each read right after its own post.
// An empty list still records a row in statistic_posts and returns nothing.
std::vector<StoredStatistic> SqlitePlayerStore::PostStatistics(std::int64_t player,
                                                               const std::vector<StatisticPost>& posts,
                                                               std::int64_t now) {
  std::vector<StoredStatistic> stored;
  database_->Writer().Run([&](SqliteConnection& db) {
    stored.clear();  // a job is never run twice, but keep the answer exactly this run's
    db.Statement("INSERT INTO statistic_posts (player, posted_at) VALUES (?1, ?2)").Bind(1, player).Bind(2, now).Run();
    // The post's row number orders equal values: whoever reached a value first stays ahead.
    const std::int64_t seq = db.QueryInt("SELECT last_insert_rowid()");
    for (const StatisticPost& post : posts) {
      // The final WHERE compares the posted value with the stored one. If a player holds 40 from
      // seq 7, posting 40 at seq 12 changes nothing, while posting 55 stores 55 with seq 12. Using
      // >= instead would move reached_seq on a tie and cost the player their earlier place.
      db.Statement(
            "INSERT INTO statistic_values (statistic, period, player, value, reached_seq)"
            " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (statistic, period, player) DO UPDATE SET"
            " value = excluded.value, reached_seq = excluded.reached_seq WHERE excluded.value > value")
          .Bind(1, post.statistic)
          .Bind(2, post.period)
          .Bind(3, player)
          .Bind(4, static_cast<std::int64_t>(post.value))
          .Bind(5, seq)
          .Run();
      SqliteStatement& row =
          db.Statement("SELECT value, reached_seq FROM statistic_values"
                       " WHERE statistic = ?1 AND period = ?2 AND player = ?3")
              .Bind(1, post.statistic)
              .Bind(2, post.period)
              .Bind(3, player);
      if (row.Step()) {
        // The column is read as 64 bits, but values are posted as int, so the narrowing loses
        // nothing.
        stored.push_back(StoredStatistic{post.statistic, post.period, player, static_cast<int>(row.Int(0)), row.Int(1)});
      }
      // SQLite keeps a stepped statement active until it is reset or runs out of rows, so the read
      // is closed before the next post writes to this table.
      row.Reset();
    }
  });
  return stored;
}

// Rows come in no promised order, so a caller that ranks them must sort by value and then by
// reachedSeq. Statistic and period are filled in from the arguments, as the query filters on both.
void SqlitePlayerStore::ForEachStatistic(const std::string& statistic, std::int64_t period,
                                         const std::function<void(const StoredStatistic&)>& visit) {
  auto db = database_->Readers().Borrow();
  SqliteStatement& row = db->Statement(
                               "SELECT player, value, reached_seq FROM statistic_values"
                               " WHERE statistic = ?1 AND period = ?2")
                             .Bind(1, statistic)
                             .Bind(2, period);
  while (row.Step()) {
    visit(StoredStatistic{statistic, period, row.Int(0), static_cast<int>(row.Int(1)), row.Int(2)});
  }
}

// Covers all boards and periods of the player, past months included, in no promised order.
std::vector<StoredStatistic> SqlitePlayerStore::StatisticsOf(std::int64_t player) {
  auto db = database_->Readers().Borrow();
  SqliteStatement& row =
      db->Statement("SELECT statistic, period, value, reached_seq FROM statistic_values WHERE player = ?1")
          .Bind(1, player);
  std::vector<StoredStatistic> all;
  while (row.Step()) {
    all.push_back(StoredStatistic{row.Text(0), row.Int(1), player, static_cast<int>(row.Int(2)), row.Int(3)});
  }
  return all;
}

}  // namespace critter_server
