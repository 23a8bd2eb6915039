/*
 * Stores accounts, tokens and scores in SQLite. Writes go as lambdas to the shared writer, whose
 * Run call gives them a connection; reads borrow a read-only connection and hold it until the
 * method returns. A score touches two tables: scores keeps the submission itself, and daily_best
 * keeps the maximum per day, mode and zoid that the rank queries read. Result columns are read by
 * position, so a query and the code that reads it must change together.
 */
#include "server/SqliteScoreStore.h"


namespace critter_server {
namespace {

// The query must select id, name, zoid, display_name and password_hash in this order.
AccountRecord ReadAccount(SqliteStatement& row) {
  return AccountRecord{row.Int(0), row.Text(1), row.Text(2), row.Text(3), row.Text(4)};
}

void InsertToken(SqliteConnection& db, std::int64_t accountId, const TokenHash& token,
                 std::int64_t now) {
  db.Statement("INSERT INTO tokens (token_hash, account_id, created_at) VALUES (?1, ?2, ?3)")
      .BindBlob(1, token.data(), token.size())
      .Bind(2, accountId)
      .Bind(3, now)
      .Run();
}

// Adds the submission and merges it into the day's best. With a stored best of height 300 and
// count 12, a game of 250 and 15 leaves 300 and 15. In the update, the bare column is the stored
// value and excluded is the new one.
void InsertScore(SqliteConnection& db, const ScoreEntry& e) {
  db.Statement(
        "INSERT INTO scores (account_id, day, mode, height, count, display_name, client_time,"
        " received_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .Bind(1, e.accountId)
      .Bind(2, e.day)
      .Bind(3, static_cast<std::int64_t>(e.mode))
      .Bind(4, static_cast<std::int64_t>(e.height))
      .Bind(5, static_cast<std::int64_t>(e.count))
      .Bind(6, e.displayName)
      .Bind(7, e.clientTime)
      .Bind(8, e.receivedAt)
      .Run();
  // Height and count bests are kept apart: they may come from different games of the day.
  db.Statement(
        "INSERT INTO daily_best (day, mode, zoid, height, count) VALUES (?1, ?2, ?3, ?4, ?5)"
        " ON CONFLICT (day, mode, zoid) DO UPDATE SET"
        " height = max(height, excluded.height), count = max(count, excluded.count)")
      .Bind(1, e.day)
      .Bind(2, static_cast<std::int64_t>(e.mode))
      .Bind(3, e.zoid)
      .Bind(4, static_cast<std::int64_t>(e.height))
      .Bind(5, static_cast<std::int64_t>(e.count))
      .Run();
}

bool Exists(SqliteConnection& db, const char* sql, const std::string& value) {
  SqliteStatement& statement = db.Statement(sql).Bind(1, value);
  const bool found = statement.Step();
  // A SELECT that has returned a row stays active until it is reset, and this statement lives on
  // in the cache.
  statement.Reset();
  return found;
}

}  // namespace

SqliteScoreStore::SqliteScoreStore(const std::string& path, std::size_t readConnections)
    : SqliteScoreStore(SqliteDatabase::Open(path, readConnections)) {}

// Stores built on the same database object share its one writer and its reader pool.
SqliteScoreStore::SqliteScoreStore(std::shared_ptr<SqliteDatabase> database)
    : database_(std::move(database)), writer_(database_->Writer()), readers_(database_->Readers()) {}

SqliteScoreStore::~SqliteScoreStore() = default;

// When both the name and the zoid are in use, NameTaken is returned, as the name is checked first.
// An early return from the lambda leaves the tables unchanged.
CreateAccountResult SqliteScoreStore::CreateAccount(const NewAccount& account,
                                                    const TokenHash& token, std::int64_t now) {
  CreateAccountResult result = CreateAccountResult::Created;
  writer_.Run([&](SqliteConnection& db) {
    // Checked inside the write transaction, so no other creation can slip in between.
    if (Exists(db, "SELECT 1 FROM accounts WHERE name = ?1", account.name)) {
      result = CreateAccountResult::NameTaken;
      return;
    }
    if (Exists(db, "SELECT 1 FROM accounts WHERE zoid = ?1", account.zoid)) {
      result = CreateAccountResult::ZoidTaken;
      return;
    }
    db.Statement(
          "INSERT INTO accounts (name, zoid, display_name, password_hash, created_at)"
          " VALUES (?1, ?2, ?3, ?4, ?5)")
        .Bind(1, account.name)
        .Bind(2, account.zoid)
        .Bind(3, account.displayName)
        .Bind(4, account.passwordHash)
        .Bind(5, now)
        .Run();
    // Must come between the two inserts: the value belongs to this connection, and InsertToken's
    // own insert would replace it.
    const std::int64_t id = db.QueryInt("SELECT last_insert_rowid()");
    InsertToken(db, id, token, now);
  });
  return result;
}

std::optional<AccountRecord> SqliteScoreStore::FindAccountByName(const std::string& name) {
  auto db = readers_.Borrow();
  SqliteStatement& row =
      db->Statement("SELECT id, name, zoid, display_name, password_hash FROM accounts WHERE name = ?1")
          .Bind(1, name);
  std::optional<AccountRecord> found;
  if (row.Step()) found = ReadAccount(row);
  // Ends the read before the connection goes back to the pool; an unfinished SELECT would hold on
  // to its old snapshot.
  row.Reset();
  return found;
}

void SqliteScoreStore::AddToken(std::int64_t accountId, const TokenHash& token, std::int64_t now,
                                int keepNewest) {
  writer_.Run([&](SqliteConnection& db) {
    // Inserted first, so that the new token counts among the newest.
    InsertToken(db, accountId, token, now);
    // A new id is above the existing ones, so ids give the order of issue. With keepNewest 2 and
    // ids 4, 7 and the new 9, the subquery keeps 9 and 7, and 4 is deleted. A limit of 0 would
    // delete the new token too, and SQLite reads a negative limit as no limit.
    db.Statement(
          "DELETE FROM tokens WHERE account_id = ?1 AND id NOT IN ("
          " SELECT id FROM tokens WHERE account_id = ?1 ORDER BY id DESC LIMIT ?2)")
        .Bind(1, accountId)
        .Bind(2, static_cast<std::int64_t>(keepNewest))
        .Run();
  });
}

// An unknown token and one issued too early both give an empty result. The limit is inclusive: a
// token created at 1000 passes for 1000 and fails for 1001.
std::optional<AccountRecord> SqliteScoreStore::FindAccountByToken(const TokenHash& token,
                                                                  std::int64_t issuedNotBefore) {
  auto db = readers_.Borrow();
  SqliteStatement& row =
      db->Statement(
            "SELECT a.id, a.name, a.zoid, a.display_name, a.password_hash FROM tokens t"
            " JOIN accounts a ON a.id = t.account_id WHERE t.token_hash = ?1 AND t.created_at >= ?2")
          .BindBlob(1, token.data(), token.size())
          .Bind(2, issuedNotBefore);
  std::optional<AccountRecord> found;
  if (row.Step()) found = ReadAccount(row);
  row.Reset();
  return found;
}

void SqliteScoreStore::RecordScore(const ScoreEntry& entry) {
  writer_.Run([&](SqliteConnection& db) { InsertScore(db, entry); });
}

void SqliteScoreStore::RecordScores(const std::vector<ScoreEntry>& entries) {
  // One Run call covers the whole list, so a large import does not wait for a commit per entry. An
  // empty list executes no statement.
  writer_.Run([&](SqliteConnection& db) {
    for (const ScoreEntry& entry : entries) InsertScore(db, entry);
  });
}

std::vector<DailyBest> SqliteScoreStore::LoadDailyBests(std::int64_t day, ScoreMode mode) {
  auto db = readers_.Borrow();
  SqliteStatement& row =
      db->Statement("SELECT zoid, height, count FROM daily_best WHERE day = ?1 AND mode = ?2")
          .Bind(1, day)
          .Bind(2, static_cast<std::int64_t>(mode));
  std::vector<DailyBest> bests;
  while (row.Step()) {
    bests.push_back(DailyBest{row.Text(0), static_cast<int>(row.Int(1)), static_cast<int>(row.Int(2))});
  }
  return bests;
}

// The name comes from the player's newest row in scores, whatever its day or mode. The sort order
// matches the daily_best index for that value, so SQLite can stop after limit rows without sorting
// the day.
std::vector<DailyTopEntry> SqliteScoreStore::LoadDailyTop(std::int64_t day, ScoreMode mode,
                                                           DailyKind kind, int limit) {
  // Two fixed texts rather than a column name spliced into SQL; each walks its own index.
  static const char* const kByHeight =
      "SELECT d.height, (SELECT s.display_name FROM scores s JOIN accounts a ON a.id = s.account_id"
      " WHERE a.zoid = d.zoid ORDER BY s.id DESC LIMIT 1) FROM daily_best d"
      " WHERE d.day = ?1 AND d.mode = ?2 ORDER BY d.height DESC, d.zoid LIMIT ?3";
  static const char* const kByCount =
      "SELECT d.count, (SELECT s.display_name FROM scores s JOIN accounts a ON a.id = s.account_id"
      " WHERE a.zoid = d.zoid ORDER BY s.id DESC LIMIT 1) FROM daily_best d"
      " WHERE d.day = ?1 AND d.mode = ?2 ORDER BY d.count DESC, d.zoid LIMIT ?3";
  auto db = readers_.Borrow();
  // Both texts take the same parameters and return the value in column 0 and the name in column 1,
  // so the code below serves either.
  SqliteStatement& row = db->Statement(kind == DailyKind::Height ? kByHeight : kByCount)
                             .Bind(1, day)
                             .Bind(2, static_cast<std::int64_t>(mode))
                             .Bind(3, static_cast<std::int64_t>(limit));
  std::vector<DailyTopEntry> top;
  while (row.Step()) top.push_back(DailyTopEntry{row.Text(1), static_cast<int>(row.Int(0))});
  return top;
}

// Lists submissions in the order they were stored, oldest first; an unknown zoid gives an empty
// list.
std::vector<ScoreEntry> SqliteScoreStore::LoadScoresOf(const std::string& zoid) {
  auto db = readers_.Borrow();
  SqliteStatement& row =
      db->Statement(
            "SELECT s.account_id, a.zoid, s.day, s.mode, s.height, s.count, s.display_name,"
            " s.client_time, s.received_at FROM scores s JOIN accounts a ON a.id = s.account_id"
            " WHERE a.zoid = ?1 ORDER BY s.id")
          .Bind(1, zoid);
  std::vector<ScoreEntry> scores;
  while (row.Step()) {
    // The mode is cast back from the number InsertScore stored, so renumbering the enum would
    // change the meaning of existing rows.
    scores.push_back(ScoreEntry{row.Int(0), row.Text(1), row.Int(2),
                                static_cast<ScoreMode>(row.Int(3)), static_cast<int>(row.Int(4)),
                                static_cast<int>(row.Int(5)), row.Text(6), row.Text(7), row.Int(8)});
  }
  return scores;
}

}  // namespace critter_server
