/*
 * Stores accounts, login tokens and scores in PostgreSQL through the shared PgDatabase. A
 * submitted score goes to two tables in one statement: scores keeps every submission, daily_best
 * keeps one row per day, mode and zoid that can only rise. The daily lists read daily_best, while
 * display names and a player's history come from scores. Tokens are stored and looked up by hash,
 * and their age is checked at lookup. Results are read by column position, so each SELECT list is
 * tied to the code below it.
 */
#include "server/postgres/PostgresScoreStore.h"

#include <cstdio>

#include "server/http/ServiceUnavailable.h"
#include "server/postgres/PgError.h"

namespace critter_server {
namespace {

// The hash travels as text, which is why the placeholders it fills carry a ::bytea cast.
std::string Hex(const TokenHash& hash) { return PgDatabase::Bytes(hash); }
std::string Number(std::int64_t value) { return PgDatabase::Number(value); }

// Reads row 0 unchecked, so callers must rule out an empty result first. The columns must be id,
// name, zoid, display_name and password_hash, in that order.
AccountRecord ReadAccount(const PgResult& row) {
  return AccountRecord{row.Int(0, 0), row.Text(0, 1), row.Text(0, 2), row.Text(0, 3), row.Text(0, 4)};
}

void InsertToken(PgConnection& db, std::int64_t accountId, const TokenHash& token, std::int64_t now) {
  db.Run("INSERT INTO tokens (token_hash, account_id, created_at) VALUES ($1::bytea, $2, $3)",
         {Hex(token), Number(accountId), Number(now)});
}

// PostgreSQL runs the INSERT in the WITH clause although the main statement never reads from it.
// Example: with a best of height 120 and count 8, a game of 90 and 15 turns daily_best into 120
// and 15, while scores keeps 90 and 15. accountId and zoid must belong to the same account: scores
// refers to the first, daily_best to the second, and LoadDailyTop joins them through accounts.
void InsertScore(PgConnection& db, const ScoreEntry& e) {
  // One round trip: the submission and the raised best together. Height and count bests are
  // kept apart; they may come from different games of the day.
  db.Run(
      "WITH kept AS (INSERT INTO scores (account_id, day, mode, height, count, display_name, client_time,"
      " received_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8))"
      " INSERT INTO daily_best (day, mode, zoid, height, count) VALUES ($2, $3, $9, $4, $5)"
      " ON CONFLICT (day, mode, zoid) DO UPDATE SET"
      " height = GREATEST(daily_best.height, EXCLUDED.height), count = GREATEST(daily_best.count, EXCLUDED.count)",
      {Number(e.accountId), Number(e.day), Number(static_cast<int>(e.mode)), Number(e.height), Number(e.count),
       e.displayName, e.clientTime, Number(e.receivedAt), e.zoid});
}

}  // namespace

PostgresScoreStore::PostgresScoreStore(const std::string& url, std::size_t readConnections, std::size_t writers)
    : PostgresScoreStore(PgDatabase::Open(url, readConnections, writers)) {}

PostgresScoreStore::PostgresScoreStore(std::shared_ptr<PgDatabase> database) : database_(std::move(database)) {}

PostgresScoreStore::~PostgresScoreStore() = default;

// The account and its first token are written in one Write, so an account is not committed without
// the token its creator was given.
CreateAccountResult PostgresScoreStore::CreateAccount(const NewAccount& account, const TokenHash& token,
                                                      std::int64_t now) {
  CreateAccountResult result = CreateAccountResult::Created;
  database_->Write([&](PgConnection& db) {
    // Set again on each run: a failed earlier run may have left a conflict here, and the success
    // path below does not assign it.
    result = CreateAccountResult::Created;
    // ON CONFLICT rather than a check first: another instance may insert the same name in
    // between, and the unique indexes settle it either way.
    const PgResult inserted = db.Run(
        "INSERT INTO accounts (name, zoid, display_name, password_hash, created_at) VALUES ($1, $2, $3, $4, $5)"
        " ON CONFLICT DO NOTHING RETURNING id",
        {account.name, account.zoid, account.displayName, account.passwordHash, Number(now)});
    // Zero rows means a conflict but not on which column, so the name is looked up to tell. If
    // both name and zoid are taken, NameTaken is the answer. No token is stored on this path.
    if (inserted.Rows() == 0) {
      const bool nameTaken = db.Run("SELECT 1 FROM accounts WHERE name = $1", {account.name}).Rows() > 0;
      result = nameTaken ? CreateAccountResult::NameTaken : CreateAccountResult::ZoidTaken;
      return;
    }
    InsertToken(db, inserted.Int(0, 0), token, now);
  });
  return result;
}

std::optional<AccountRecord> PostgresScoreStore::FindAccountByName(const std::string& name) {
  return database_->Read([&](PgConnection& db) -> std::optional<AccountRecord> {
    const PgResult row =
        db.Run("SELECT id, name, zoid, display_name, password_hash FROM accounts WHERE name = $1", {name});
    if (row.Rows() == 0) return std::nullopt;
    return ReadAccount(row);
  });
}

void PostgresScoreStore::AddToken(std::int64_t accountId, const TokenHash& token, std::int64_t now,
                                  int keepNewest) {
  database_->Write([&](PgConnection& db) {
    // Inserted before the pruning so that the new token counts as the newest. With tokens 3, 5 and
    // 8 and keepNewest 2, adding 9 leaves 8 and 9.
    InsertToken(db, accountId, token, now);
    db.Run(
        "DELETE FROM tokens WHERE account_id = $1 AND id NOT IN ("
        " SELECT id FROM tokens WHERE account_id = $1 ORDER BY id DESC LIMIT $2)",
        {Number(accountId), Number(keepNewest)});
  });
}

// A token created exactly at issuedNotBefore is still accepted. Unknown and too old tokens both
// give nullopt, so the caller cannot tell them apart.
std::optional<AccountRecord> PostgresScoreStore::FindAccountByToken(const TokenHash& token,
                                                                    std::int64_t issuedNotBefore) {
  return database_->Read([&](PgConnection& db) -> std::optional<AccountRecord> {
    const PgResult row = db.Run(
        "SELECT a.id, a.name, a.zoid, a.display_name, a.password_hash FROM tokens t"
        " JOIN accounts a ON a.id = t.account_id WHERE t.token_hash = $1::bytea AND t.created_at >= $2",
        {Hex(token), Number(issuedNotBefore)});
    if (row.Rows() == 0) return std::nullopt;
    return ReadAccount(row);
  });
}

void PostgresScoreStore::RecordScore(const ScoreEntry& entry) {
  database_->Write([&](PgConnection& db) { InsertScore(db, entry); });
}

// One Write holds all entries, so they commit together. Their order matters: later entries get
// higher ids, and LoadDailyTop shows the name from the highest id.
void PostgresScoreStore::RecordScores(const std::vector<ScoreEntry>& entries) {
  database_->Write([&](PgConnection& db) {
    for (const ScoreEntry& entry : entries) InsertScore(db, entry);
  });
}

// Returns every zoid's row for that day and mode in no set order; ranking is left to the caller.
std::vector<DailyBest> PostgresScoreStore::LoadDailyBests(std::int64_t day, ScoreMode mode) {
  return database_->Read([&](PgConnection& db) {
    const PgResult rows = db.Run("SELECT zoid, height, count FROM daily_best WHERE day = $1 AND mode = $2",
                                 {Number(day), Number(static_cast<int>(mode))});
    std::vector<DailyBest> bests;
    bests.reserve(static_cast<std::size_t>(rows.Rows()));
    for (int r = 0; r < rows.Rows(); ++r) {
      bests.push_back(DailyBest{rows.Text(r, 0), static_cast<int>(rows.Int(r, 1)), static_cast<int>(rows.Int(r, 2))});
    }
    return bests;
  });
}

// daily_best holds no display name, so the subquery takes the one sent with the account's latest
// submission, whatever its day or mode. Equal results are ordered by zoid, which keeps the cut at
// limit stable: with heights 90, 80, 80 and limit 2, the lower zoid of the two 80s gets in.
std::vector<DailyTopEntry> PostgresScoreStore::LoadDailyTop(std::int64_t day, ScoreMode mode, DailyKind kind,
                                                             int limit) {
  // Two fixed texts rather than a column name spliced into SQL; each walks its own index.
  static const char* const kByHeight =
      "SELECT d.height, (SELECT s.display_name FROM scores s JOIN accounts a ON a.id = s.account_id"
      " WHERE a.zoid = d.zoid ORDER BY s.id DESC LIMIT 1) FROM daily_best d"
      " WHERE d.day = $1 AND d.mode = $2 ORDER BY d.height DESC, d.zoid LIMIT $3";
  static const char* const kByCount =
      "SELECT d.count, (SELECT s.display_name FROM scores s JOIN accounts a ON a.id = s.account_id"
      " WHERE a.zoid = d.zoid ORDER BY s.id DESC LIMIT 1) FROM daily_best d"
      " WHERE d.day = $1 AND d.mode = $2 ORDER BY d.count DESC, d.zoid LIMIT $3";
  return database_->Read([&](PgConnection& db) {
    const PgResult rows = db.Run(kind == DailyKind::Height ? kByHeight : kByCount,
                                 {Number(day), Number(static_cast<int>(mode)), Number(limit)});
    std::vector<DailyTopEntry> top;
    // Both texts put the number first and the name second, so one loop serves either kind.
    for (int r = 0; r < rows.Rows(); ++r) top.push_back(DailyTopEntry{rows.Text(r, 1), static_cast<int>(rows.Int(r, 0))});
    return top;
  });
}

// Gives the full history in insertion order, across all days and modes. An unknown zoid gives an
// empty list.
std::vector<ScoreEntry> PostgresScoreStore::LoadScoresOf(const std::string& zoid) {
  return database_->Read([&](PgConnection& db) {
    const PgResult rows = db.Run(
        "SELECT s.account_id, a.zoid, s.day, s.mode, s.height, s.count, s.display_name, s.client_time,"
        " s.received_at FROM scores s JOIN accounts a ON a.id = s.account_id WHERE a.zoid = $1 ORDER BY s.id",
        {zoid});
    std::vector<ScoreEntry> scores;
    for (int r = 0; r < rows.Rows(); ++r) {
      // Reverses the cast made in InsertScore. The enum's numeric values are stored in the table,
      // so renumbering ScoreMode would change the meaning of existing rows.
      scores.push_back(ScoreEntry{rows.Int(r, 0), rows.Text(r, 1), rows.Int(r, 2),
                                  static_cast<ScoreMode>(rows.Int(r, 3)), static_cast<int>(rows.Int(r, 4)),
                                  static_cast<int>(rows.Int(r, 5)), rows.Text(r, 6), rows.Text(r, 7), rows.Int(r, 8)});
    }
    return scores;
  });
}

}  // namespace critter_server
