/*
 * Opens the shared database by migrating the schema first and starting the writers afterwards, and
 * formats digests for bytea parameters.
 */
#include "server/postgres/PgDatabase.h"

#include "server/postgres/PgMigrations.h"

namespace critter_server {
namespace {

constexpr std::size_t kMaxGroupCommitBatch = 256;

// Uses a short-lived connection of its own. If Apply throws, no writer thread has started and the
// constructor fails.
std::unique_ptr<PgGroupCommitWriter> Migrate(const std::string& url, std::size_t writers) {
  PgConnection db(url);
  PgMigrations::Apply(db);
  return std::make_unique<PgGroupCommitWriter>(url, writers, kMaxGroupCommitBatch);
}

}  // namespace

std::shared_ptr<PgDatabase> PgDatabase::Open(const std::string& url, std::size_t readConnections,
                                             std::size_t writers) {
  return std::make_shared<PgDatabase>(url, readConnections, writers);
}

PgDatabase::PgDatabase(const std::string& url, std::size_t readConnections, std::size_t writers)
    : readers_(url, readConnections), writer_(Migrate(url, writers)) {}

std::string PgDatabase::Bytes(const TokenHash& digest) {
  static const char* digits = "0123456789abcdef";
  std::string out = "\\x";
  for (std::uint8_t byte : digest) {
    // High half first: byte 0xA7 splits into 10 and 7 and becomes "a7".
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

}  // namespace critter_server
