/*
 * Keeps players, login sessions, key-value data and statistics in PostgreSQL; each method runs its
 * statements inside a Read or Write callback of the shared PgDatabase. A Write callback can run
 * again after a failed batch, so captured results are assigned or cleared there, not added to.
 * Rows are turned into records by column position, so a SELECT list and the code reading it must
 * change together. Changes to user data also raise a counter row, whose value tells a caller that
 * something was written since it last looked.
 */
#include "server/postgres/PostgresPlayerStore.h"

namespace critter_server {
namespace {

std::string Number(std::int64_t value) { return PgDatabase::Number(value); }

// Expects id, player_id and display_name as columns 0 to 2; a query handed to this or to
// FirstPlayer must select them in that order.
PlayerRecord ReadPlayer(const PgResult& rows, int row) {
  return PlayerRecord{rows.Int(row, 0), rows.Text(row, 1), rows.Text(row, 2)};
}

// No row becomes nullopt. Later rows are ignored, so the query itself has to narrow the result to
// one player.
std::optional<PlayerRecord> FirstPlayer(const PgResult& rows) {
  if (rows.Rows() == 0) return std::nullopt;
  return ReadPlayer(rows, 0);
}

std::map<std::string, std::string> ReadPairs(const PgResult& rows) {
  std::map<std::string, std::string> pairs;
  // emplace would keep the first value of a repeated key. The queries used here cannot repeat one:
  // the upserts' ON CONFLICT targets need unique indexes on (key) and (player, key).
  for (int r = 0; r < rows.Rows(); ++r) pairs.emplace(rows.Text(r, 0), rows.Text(r, 1));
  return pairs;
}

// Call it in the same Write callback as the change it reports, so that both commit together. The
// addition happens in the database, so writers on several instances each add their one.
void BumpUserDataRevision(PgConnection& db) {
  db.Run("UPDATE player_counters SET value = value + 1 WHERE name = 'user_data_revision'");
}

// The player behind a custom identifier, created when asked and not there yet.
std::optional<PlayerLoginResult> FindOrCreate(PgConnection& db, const PlayerLogin& login) {
  static const char* const kFind = "SELECT id, player_id, display_name FROM players WHERE custom_id_hash = $1::bytea";
  const std::string idHash = PgDatabase::Bytes(login.customIdHash);
  if (auto player = FirstPlayer(db.Run(kFind, {idHash}))) return PlayerLoginResult{*player, false};
  // A lookup-only login ends here, with no row written for the unknown identifier.
  if (!login.createAccount) return std::nullopt;
  // Another instance may be creating the same player right now: the unique key makes this
  // insert wait for it, and then do nothing, so the lookup below finds that player.
  const PgResult inserted = db.Run(
      "INSERT INTO players (player_id, custom_id_hash, created_at) VALUES ($1, $2::bytea, $3)"
      " ON CONFLICT (custom_id_hash) DO NOTHING RETURNING id",
      {login.newPlayerId, idHash, Number(login.now)});
  // RETURNING gives a row only if this insert took place, so one row means this call created the
  // player. If two instances race on a new identifier, one sees 1 row and answers true, the other
  // sees 0 rows and answers false through the lookup below.
  if (inserted.Rows() == 1) return PlayerLoginResult{PlayerRecord{inserted.Int(0, 0), login.newPlayerId, ""}, true};
  // DO NOTHING returns nothing about the row it ran into, not even its id, so a second SELECT has
  // to fetch it.
  auto player = FirstPlayer(db.Run(kFind, {idHash}));
  if (!player) return std::nullopt;
  return PlayerLoginResult{*player, false};
}

}  // namespace

PostgresPlayerStore::PostgresPlayerStore(std::shared_ptr<PgDatabase> database) : database_(std::move(database)) {}

// Finding or creating the player, storing the ticket's hash and pruning old sessions share one
// Write, so a new player is not committed without a session.
std::optional<PlayerLoginResult> PostgresPlayerStore::LogIn(const PlayerLogin& login) {
  std::optional<PlayerLoginResult> result;
  database_->Write([&](PgConnection& db) {
    result = FindOrCreate(db, login);  // a batch that failed runs again: keep only this run's answer
    // No player means no session row either; the caller gets nullopt.
    if (!result) return;
    const std::string player = Number(result->player.id);
    db.Run("INSERT INTO player_sessions (ticket_hash, player, created_at) VALUES ($1::bytea, $2, $3)",
           {PgDatabase::Bytes(login.ticketHash), player, Number(login.now)});
    // Runs after the insert so that the new session counts among those kept. Ids stand for age:
    // with sessions 4, 7 and 9, a new 12 and keepSessions 3, the subquery picks 12, 9 and 7, and
    // session 4 goes. A limit of 0 would remove the new session as well.
    db.Run("DELETE FROM player_sessions WHERE player = $1 AND id NOT IN ("
           " SELECT id FROM player_sessions WHERE player = $1 ORDER BY id DESC LIMIT $2)",
           {player, Number(login.keepSessions)});
  });
  return result;
}

// The age limit is inclusive: a session created exactly at issuedNotBefore still counts. An
// unknown ticket and one that is too old both give nullopt. Old rows are left in place here; LogIn
// does the pruning.
std::optional<PlayerRecord> PostgresPlayerStore::FindPlayerBySession(const Sha256Digest& ticketHash,
                                                                    std::int64_t issuedNotBefore) {
  return database_->Read([&](PgConnection& db) {
    return FirstPlayer(db.Run("SELECT p.id, p.player_id, p.display_name FROM player_sessions s"
                              " JOIN players p ON p.id = s.player"
                              " WHERE s.ticket_hash = $1::bytea AND s.created_at >= $2",
                              {PgDatabase::Bytes(ticketHash), Number(issuedNotBefore)}));
  });
}

// Looks up by the player_id text. Methods that take a numeric player expect the id from the
// returned record instead.
std::optional<PlayerRecord> PostgresPlayerStore::FindPlayer(const std::string& playerId) {
  return database_->Read([&](PgConnection& db) {
    return FirstPlayer(db.Run("SELECT id, player_id, display_name FROM players WHERE player_id = $1", {playerId}));
  });
}

// The whole result is loaded before the first visit, so visit runs outside the Read callback, and
// players added meanwhile are not seen. All players are held in memory during the walk.
void PostgresPlayerStore::ForEachPlayer(const std::function<void(const PlayerRecord&)>& visit) {
  const PgResult rows =
      database_->Read([](PgConnection& db) { return db.Run("SELECT id, player_id, display_name FROM players ORDER BY id"); });
  for (int r = 0; r < rows.Rows(); ++r) visit(ReadPlayer(rows, r));
}

// An id without a row updates nothing and raises no error.
void PostgresPlayerStore::SetDisplayName(std::int64_t player, const std::string& displayName) {
  database_->Write([&](PgConnection& db) {
    db.Run("UPDATE players SET display_name = $2 WHERE id = $1", {Number(player), displayName});
  });
}

std::map<std::string, std::string> PostgresPlayerStore::TitleData() {
  return database_->Read([](PgConnection& db) { return ReadPairs(db.Run("SELECT key, value FROM title_data")); });
}

// One upsert covers both the new and the existing key, so two instances setting a new key at once
// do not fail on the unique key.
void PostgresPlayerStore::SetTitleData(const std::string& key, const std::string& value) {
  database_->Write([&](PgConnection& db) {
    db.Run("INSERT INTO title_data (key, value) VALUES ($1, $2)"
           " ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value",
           {key, value});
  });
}

bool PostgresPlayerStore::DeleteTitleData(const std::string& key) {
  bool deleted = false;
  database_->Write([&](PgConnection& db) {
    // RETURNING makes each deleted row a result row, so the count tells whether the key existed.
    deleted = db.Run("DELETE FROM title_data WHERE key = $1 RETURNING key", {key}).Rows() > 0;
  });
  return deleted;
}

std::map<std::string, std::string> PostgresPlayerStore::UserData(std::int64_t player) {
  return database_->Read([&](PgConnection& db) {
    return ReadPairs(db.Run("SELECT key, value FROM user_data WHERE player = $1", {Number(player)}));
  });
}

void PostgresPlayerStore::SetUserData(std::int64_t player, const std::string& key, const std::string& value) {
  database_->Write([&](PgConnection& db) {
    db.Run("INSERT INTO user_data (player, key, value) VALUES ($1, $2, $3)"
           " ON CONFLICT (player, key) DO UPDATE SET value = EXCLUDED.value",
           {Number(player), key, value});
    // Raised even if the stored value was already the same: a higher revision means a write, not
    // necessarily a difference.
    BumpUserDataRevision(db);
  });
}

bool PostgresPlayerStore::DeleteUserData(std::int64_t player, const std::string& key) {
  bool deleted = false;
  database_->Write([&](PgConnection& db) {
    deleted = db.Run("DELETE FROM user_data WHERE player = $1 AND key = $2 RETURNING key", {Number(player), key})
                  .Rows() > 0;
    // Deleting an absent key changes nothing, so the revision stays and readers have no reason to
    // reload.
    if (deleted) BumpUserDataRevision(db);
  });
  return deleted;
}

// The counter row must already exist; neither this method nor the bump creates it.
std::int64_t PostgresPlayerStore::UserDataRevision() {
  return database_->Read([](PgConnection& db) {
    return db.Run("SELECT value FROM player_counters WHERE name = 'user_data_revision'").Int(0, 0);
  });
}

std::vector<std::int64_t> PostgresPlayerStore::PlayersWithUserData(const std::string& key, const std::string& value) {
  return database_->Read([&](PgConnection& db) {
    const PgResult rows = db.Run("SELECT player FROM user_data WHERE key = $1 AND value = $2", {key, value});
    std::vector<std::int64_t> players;
    for (int r = 0; r < rows.Rows(); ++r) players.push_back(rows.Int(r, 0));
    return players;
  });
}

// Merges the posted values into the player's bests and returns what is stored after each, in the
// order of posts. One statistic_posts row serves the whole call, so all its values share one
// number; it is written even when posts is empty.
std::vector<StoredStatistic> PostgresPlayerStore::PostStatistics(std::int64_t player,
                                                                 const std::vector<StatisticPost>& posts,
                                                                 std::int64_t now) {
  std::vector<StoredStatistic> stored;
  database_->Write([&](PgConnection& db) {
    stored.clear();  // a batch that failed runs again: keep only this run's answer
    const std::string who = Number(player);
    // The post's number orders equal values: whoever reached a value first stays ahead.
    const std::string seq =
        db.Run("INSERT INTO statistic_posts (player, posted_at) VALUES ($1, $2) RETURNING id", {who, Number(now)})
            .Text(0, 0);
    // Example: the row holds value 50 and reached_seq 10, and this call has number 12. Posting 60
    // stores 60 and 12. Posting 50 or 40 leaves 50 and 10, as neither is greater. Both SET
    // expressions see the old row, so raising value does not disturb the comparison.
    for (const StatisticPost& post : posts) {
      // Always an update, so RETURNING answers what the row holds now under its lock, also
      // when a higher value (from this player's other post, on any instance) stays.
      const PgResult row = db.Run(
          "INSERT INTO statistic_values (statistic, period, player, value, reached_seq) VALUES ($1, $2, $3, $4, $5)"
          " ON CONFLICT (statistic, period, player) DO UPDATE SET"
          " reached_seq = CASE WHEN EXCLUDED.value > statistic_values.value THEN EXCLUDED.reached_seq"
          " ELSE statistic_values.reached_seq END,"
          " value = GREATEST(statistic_values.value, EXCLUDED.value)"
          " RETURNING value, reached_seq",
          {post.statistic, Number(post.period), who, Number(post.value), seq});
      stored.push_back(
          StoredStatistic{post.statistic, post.period, player, static_cast<int>(row.Int(0, 0)), row.Int(0, 1)});
    }
  });
  return stored;
}

// Rows come in no set order; a visitor that ranks them has to sort by value, then by the lower
// reached_seq.
void PostgresPlayerStore::ForEachStatistic(const std::string& statistic, std::int64_t period,
                                           const std::function<void(const StoredStatistic&)>& visit) {
  const PgResult rows = database_->Read([&](PgConnection& db) {
    return db.Run("SELECT player, value, reached_seq FROM statistic_values WHERE statistic = $1 AND period = $2",
                  {statistic, Number(period)});
  });
  for (int r = 0; r < rows.Rows(); ++r) {
    visit(StoredStatistic{statistic, period, rows.Int(r, 0), static_cast<int>(rows.Int(r, 1)), rows.Int(r, 2)});
  }
}

std::vector<StoredStatistic> PostgresPlayerStore::StatisticsOf(std::int64_t player) {
  return database_->Read([&](PgConnection& db) {
    const PgResult rows = db.Run(
        "SELECT statistic, period, value, reached_seq FROM statistic_values WHERE player = $1", {Number(player)});
    std::vector<StoredStatistic> all;
    for (int r = 0; r < rows.Rows(); ++r) {
      all.push_back(StoredStatistic{rows.Text(r, 0), rows.Int(r, 1), player, static_cast<int>(rows.Int(r, 2)),
                                    rows.Int(r, 3)});
    }
    return all;
  });
}

}  // namespace critter_server
