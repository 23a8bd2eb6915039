/*
 * Runs SQL over one libpq connection, opened in the constructor and reopened on the next use after
 * a loss. Run and Exec both start with EnsureConnected and pass the outcome through Check, which
 * throws ServiceUnavailable for a lost connection and PgError for a refused statement. Run also
 * remembers which texts it has prepared in the current session.
 */
#include "server/postgres/PgConnection.h"

#include "server/http/ServiceUnavailable.h"
#include "server/postgres/PgError.h"

namespace critter_server {
namespace {

std::string FirstLine(const char* text) {
  std::string line = text ? text : "";
  if (const auto end = line.find('\n'); end != std::string::npos) line.resize(end);
  return line;
}

}  // namespace

PgConnection::PgConnection(std::string url) : url_(std::move(url)) { EnsureConnected(); }

PgConnection::~PgConnection() {
  if (connection_) PQfinish(connection_);
}

bool PgConnection::Broken() const { return !connection_ || PQstatus(connection_) != CONNECTION_OK; }

void PgConnection::EnsureConnected() {
  if (!Broken()) return;
  if (connection_) PQfinish(connection_);
  // Prepared statements end with their server session, so names kept from the old one would fail
  // on the new connection.
  prepared_.clear();
  connection_ = PQconnectdb(url_.c_str());
  if (PQstatus(connection_) != CONNECTION_OK) {
    // The message names host and port, never the password.
    throw ServiceUnavailable("postgresql unreachable: " + FirstLine(PQerrorMessage(connection_)));
  }
  // Notices ("already exists, skipping") are for people at a psql prompt, not for our log.
  PQsetNoticeProcessor(connection_, [](void*, const char*) {}, nullptr);
}

PgResult PgConnection::Check(PGresult* raw) {
  PgResult result(raw);
  const ExecStatusType status = PQresultStatus(raw);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  // Tested before the error fields are read, so a lost connection is not reported as a refused
  // statement.
  if (Broken()) throw ServiceUnavailable("postgresql connection lost: " + FirstLine(PQerrorMessage(connection_)));
  const char* state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
  const char* constraint = PQresultErrorField(raw, PG_DIAG_CONSTRAINT_NAME);
  throw PgError("postgresql: " + FirstLine(PQresultErrorMessage(raw)), state ? state : "",
                constraint ? constraint : "");
}

PgResult PgConnection::Run(const std::string& sql, const std::vector<std::string>& params) {
  EnsureConnected();
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    // Names count up as s1, s2 and so on. The entry is added only after PQprepare succeeded, so a
    // refused text is prepared again next time.
    const std::string name = "s" + std::to_string(prepared_.size() + 1);
    Check(PQprepare(connection_, name.c_str(), sql.c_str(), static_cast<int>(params.size()), nullptr));
    it = prepared_.emplace(sql, name).first;
  }
  // These pointers borrow from params, which outlives the call below. Values travel as text.
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const std::string& p : params) values.push_back(p.c_str());
  return Check(PQexecPrepared(connection_, it->second.c_str(), static_cast<int>(values.size()), values.data(),
                              nullptr, nullptr, 0));
}

void PgConnection::Exec(const std::string& sql) {
  EnsureConnected();
  Check(PQexec(connection_, sql.c_str()));
}

}  // namespace critter_server
