/*
 * Keeps feedback and a queue of push messages in PostgreSQL. A message is stored once, and each
 * install carries an acked_id that marks how far it has read. A reader takes that mark from
 * FindInstall, fetches what follows with MessagesAfter and moves the mark with Acknowledge, which
 * relies on message ids growing.
 */
#include "server/postgres/PostgresTitleServiceStore.h"

namespace critter_server {
namespace {

std::string Number(std::int64_t value) { return PgDatabase::Number(value); }

// MAX over an empty table is NULL, which Int could not parse; COALESCE makes it 0.
constexpr const char* kLatestMessage = "SELECT COALESCE(MAX(id), 0) FROM push_messages";

}  // namespace

PostgresTitleServiceStore::PostgresTitleServiceStore(std::shared_ptr<PgDatabase> database)
    : database_(std::move(database)) {}

void PostgresTitleServiceStore::AddFeedback(const FeedbackEntry& entry) {
  database_->Write([&](PgConnection& db) {
    db.Run("INSERT INTO feedback (received_at, remote_address, text, os, app_version, device)"
           " VALUES ($1, $2, $3, $4, $5, $6)",
           {Number(entry.receivedAt), entry.remoteAddress, entry.text, entry.os, entry.appVersion, entry.device});
  });
}

std::vector<FeedbackEntry> PostgresTitleServiceStore::ListFeedback() {
  return database_->Read([](PgConnection& db) {
    const PgResult rows =
        db.Run("SELECT id, received_at, remote_address, text, os, app_version, device FROM feedback ORDER BY id");
    std::vector<FeedbackEntry> out;
    for (int r = 0; r < rows.Rows(); ++r) {
      // Filled by position, so the SELECT list has to follow the field order of FeedbackEntry.
      out.push_back({rows.Int(r, 0), rows.Int(r, 1), rows.Text(r, 2), rows.Text(r, 3), rows.Text(r, 4),
                     rows.Text(r, 5), rows.Text(r, 6)});
    }
    return out;
  });
}

// A new install starts at the newest message and gets no backlog: with messages up to 40, acked_id
// is 40 and 41 is the first one after it.
PushInstall PostgresTitleServiceStore::RegisterInstall(const TokenHash& token, std::int64_t now) {
  PushInstall install;
  database_->Write([&](PgConnection& db) {
    const PgResult row = db.Run(
        "INSERT INTO push_installs (token_hash, created_at, acked_id)"
        " VALUES ($1::bytea, $2, (SELECT COALESCE(MAX(id), 0) FROM push_messages)) RETURNING id, acked_id",
        {PgDatabase::Bytes(token), Number(now)});
    install = PushInstall{row.Int(0, 0), row.Int(0, 1)};
  });
  return install;
}

std::optional<PushInstall> PostgresTitleServiceStore::FindInstall(const TokenHash& token) {
  return database_->Read([&](PgConnection& db) -> std::optional<PushInstall> {
    const PgResult row =
        db.Run("SELECT id, acked_id FROM push_installs WHERE token_hash = $1::bytea", {PgDatabase::Bytes(token)});
    if (row.Rows() == 0) return std::nullopt;
    return PushInstall{row.Int(0, 0), row.Int(0, 1)};
  });
}

// The mark moves only forward and not past the newest message. With acked_id 30 and newest message
// 40, 35 stores 35, 99 stores 40, and 20 matches no row. Without the cap, a mark of 99 would hide
// messages 41 to 99.
void PostgresTitleServiceStore::Acknowledge(std::int64_t installId, std::int64_t messageId) {
  database_->Write([&](PgConnection& db) {
    db.Run("UPDATE push_installs SET acked_id = LEAST($2, (SELECT COALESCE(MAX(id), 0) FROM push_messages))"
           " WHERE id = $1 AND acked_id < $2",
           {Number(installId), Number(messageId)});
  });
}

std::int64_t PostgresTitleServiceStore::QueueMessage(const std::string& sender, const std::string& text,
                                                     std::int64_t now) {
  std::int64_t id = 0;
  database_->Write([&](PgConnection& db) {
    // Assigned on every run, so after a repeated batch the caller gets the id of the row that was
    // committed.
    id = db.Run("INSERT INTO push_messages (sender, text, queued_at) VALUES ($1, $2, $3) RETURNING id",
                {sender, text, Number(now)})
             .Int(0, 0);
  });
  return id;
}

// Takes the oldest messages first, so limit cuts off the newest and the caller can go on from the
// last id returned. After 5 with limit 2, messages 6, 7 and 8 give 6 and 7.
std::vector<PushMessageRecord> PostgresTitleServiceStore::MessagesAfter(std::int64_t messageId, int limit) {
  return database_->Read([&](PgConnection& db) {
    const PgResult rows = db.Run("SELECT id, sender, text FROM push_messages WHERE id > $1 ORDER BY id LIMIT $2",
                                 {Number(messageId), Number(limit)});
    std::vector<PushMessageRecord> out;
    for (int r = 0; r < rows.Rows(); ++r) out.push_back({rows.Int(r, 0), rows.Text(r, 1), rows.Text(r, 2)});
    return out;
  });
}

std::int64_t PostgresTitleServiceStore::LatestMessageId() {
  return database_->Read([](PgConnection& db) { return db.Run(kLatestMessage).Int(0, 0); });
}

std::int64_t PostgresTitleServiceStore::InstallCount() {
  return database_->Read([](PgConnection& db) { return db.Run("SELECT COUNT(*) FROM push_installs").Int(0, 0); });
}

}  // namespace critter_server
