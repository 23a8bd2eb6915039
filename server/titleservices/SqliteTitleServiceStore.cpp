/*
 * Runs the SQL for feedback, installs and push messages. Writes are passed as lambdas to the
 * database's writer, while reads borrow a connection from its readers. Message ids double as
 * delivery order: an install's acked_id is a mark on that scale, and MessagesAfter returns what
 * lies above a given mark.
 */
#include "server/titleservices/SqliteTitleServiceStore.h"

#include "server/SqliteConnection.h"
#include "server/SqliteDatabase.h"
#include "server/SqliteStatement.h"

namespace critter_server {
namespace {

// MAX over an empty table is NULL, so COALESCE turns "no messages yet" into 0.
std::int64_t LatestMessage(SqliteConnection& db) {
  return db.QueryInt("SELECT COALESCE(MAX(id), 0) FROM push_messages");
}

}  // namespace

SqliteTitleServiceStore::SqliteTitleServiceStore(std::shared_ptr<SqliteDatabase> database) : database_(std::move(database)) {}

SqliteTitleServiceStore::~SqliteTitleServiceStore() = default;

void SqliteTitleServiceStore::AddFeedback(const FeedbackEntry& entry) {
  // The lambda captures the entry by reference, so it must have run by the time Run returns.
  database_->Writer().Run([&](SqliteConnection& db) {
    db.Statement(
          "INSERT INTO feedback (received_at, remote_address, text, os, app_version, device) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .Bind(1, entry.receivedAt)
        .Bind(2, entry.remoteAddress)
        .Bind(3, entry.text)
        .Bind(4, entry.os)
        .Bind(5, entry.appVersion)
        .Bind(6, entry.device)
        .Run();
  });
}

std::vector<FeedbackEntry> SqliteTitleServiceStore::ListFeedback() {
  auto db = database_->Readers().Borrow();
  // Columns are listed in the order of FeedbackEntry's fields, because the rows below fill it by
  // position; change both together.
  SqliteStatement& select = db->Statement(
      "SELECT id, received_at, remote_address, text, os, app_version, device FROM feedback ORDER BY id");
  std::vector<FeedbackEntry> out;
  // Stepping until there are no more rows leaves the statement finished, not resting on a row.
  while (select.Step()) {
    out.push_back({select.Int(0), select.Int(1), select.Text(2), select.Text(3), select.Text(4), select.Text(5),
                   select.Text(6)});
  }
  return out;
}

PushInstall SqliteTitleServiceStore::RegisterInstall(const TokenHash& token, std::int64_t now) {
  PushInstall install;
  database_->Writer().Run([&](SqliteConnection& db) {
    // The mark starts at the newest id, so earlier messages are not delivered: with 12 the newest,
    // this install first receives an id above 12.
    install.ackedId = LatestMessage(db);
    db.Statement("INSERT INTO push_installs (token_hash, created_at, acked_id) VALUES (?1, ?2, ?3)")
        .BindBlob(1, token.data(), token.size())
        .Bind(2, now)
        .Bind(3, install.ackedId)
        .Run();
    // SQLite keeps the last row id per connection, so it must be read on the connection that did
    // the insert, before that connection inserts anything else.
    install.id = db.QueryInt("SELECT last_insert_rowid()");
  });
  return install;
}

std::optional<PushInstall> SqliteTitleServiceStore::FindInstall(const TokenHash& token) {
  auto db = database_->Readers().Borrow();
  SqliteStatement& select = db->Statement("SELECT id, acked_id FROM push_installs WHERE token_hash = ?1");
  select.BindBlob(1, token.data(), token.size());
  std::optional<PushInstall> found;
  // No row means an unknown token, and found stays empty.
  if (select.Step()) found = PushInstall{select.Int(0), select.Int(1)};
  // A statement left on a row keeps its read snapshot, hiding later writes of other processes.
  select.Reset();
  return found;
}

void SqliteTitleServiceStore::Acknowledge(std::int64_t installId, std::int64_t messageId) {
  // With acked_id 5 and newest message 9, confirming 7 stores 7, confirming 20 stores 9, and
  // confirming 3 matches no row. An unknown install id changes nothing either.
  database_->Writer().Run([&](SqliteConnection& db) {
    // Only forward, and never past what exists: a client cannot skip messages not yet queued.
    db.Statement(
          "UPDATE push_installs SET acked_id = MIN(?2, (SELECT COALESCE(MAX(id), 0) FROM push_messages)) "
          "WHERE id = ?1 AND acked_id < ?2")
        .Bind(1, installId)
        .Bind(2, messageId)
        .Run();
  });
}

std::int64_t SqliteTitleServiceStore::QueueMessage(const std::string& sender, const std::string& text, std::int64_t now) {
  std::int64_t id = 0;
  database_->Writer().Run([&](SqliteConnection& db) {
    db.Statement("INSERT INTO push_messages (sender, text, queued_at) VALUES (?1, ?2, ?3)")
        .Bind(1, sender)
        .Bind(2, text)
        .Bind(3, now)
        .Run();
    // Asked inside the same lambda as the insert, for the reason given in RegisterInstall.
    id = db.QueryInt("SELECT last_insert_rowid()");
  });
  return id;
}

// The bound is exclusive and the order ascending, so a caller can go on from the last id it got.
// With 60 messages waiting and a limit of 50, the oldest 50 come first and the other 10 on a call
// with the last of those ids.
std::vector<PushMessageRecord> SqliteTitleServiceStore::MessagesAfter(std::int64_t messageId, int limit) {
  auto db = database_->Readers().Borrow();
  SqliteStatement& select =
      db->Statement("SELECT id, sender, text FROM push_messages WHERE id > ?1 ORDER BY id LIMIT ?2");
  select.Bind(1, messageId).Bind(2, static_cast<std::int64_t>(limit));
  std::vector<PushMessageRecord> out;
  while (select.Step()) out.push_back({select.Int(0), select.Text(1), select.Text(2)});
  return out;
}

std::int64_t SqliteTitleServiceStore::LatestMessageId() {
  auto db = database_->Readers().Borrow();
  return LatestMessage(*db);
}

std::int64_t SqliteTitleServiceStore::InstallCount() {
  auto db = database_->Readers().Borrow();
  return db->QueryInt("SELECT COUNT(*) FROM push_installs");
}

}  // namespace critter_server
