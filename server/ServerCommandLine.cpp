/*
 * Turns the argument list into a checked ServerCommandLine in two passes. Parse first collects
 * flag and value pairs into a map, so flags may come in any order, then checks them in a fixed
 * order and stops at the first mistake. Each mistake leaves through Fail, which fills the caller's
 * message and yields an empty result. The TLS rule needs both the listen address and the
 * certificate pair, so it comes after them.
 */
#include "server/ServerCommandLine.h"

#include <map>

namespace critter_server {
namespace {

constexpr std::string_view kSqliteScheme = "sqlite:";
constexpr std::string_view kPostgresScheme = "postgresql://";
constexpr std::string_view kRedisScheme = "redis://";

// Lets a check report and leave in one return statement; error may be null when the caller wants
// no text.
std::optional<ServerCommandLine> Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::string ServerCommandLine::Usage() {
  return "usage: critter-server --listen HOST:PORT --db sqlite:PATH|postgresql://... [--ranks redis://HOST:PORT]"
         " [--tls-cert FILE --tls-key FILE] [--config FILE]\n       critter-server --version";
}

std::optional<ServerCommandLine> ServerCommandLine::Parse(const std::vector<std::string>& args,
                                                          const std::string& defaultConfigPath,
                                                          std::string* error) {
  std::map<std::string, std::string> values;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag != "--listen" && flag != "--db" && flag != "--ranks" && flag != "--tls-cert" &&
        flag != "--tls-key" && flag != "--config") {
      return Fail(error, "unknown argument " + flag);
    }
    if (i + 1 >= args.size()) return Fail(error, flag + " needs a value");
    // The ++i steps over the value, so the loop lands on the next flag. The value is taken as it
    // is: in "--db --ranks" the second word becomes the database value. For a repeated flag
    // emplace inserts nothing and reports false.
    if (!values.emplace(flag, args[++i]).second) return Fail(error, flag + " given twice");
  }

  ServerCommandLine line;
  if (!values.count("--listen")) return Fail(error, "--listen is required");
  const auto listen = ListenAddress::Parse(values["--listen"]);
  if (!listen) return Fail(error, "--listen wants HOST:PORT, got " + values["--listen"]);
  line.listen = *listen;

  if (!values.count("--db")) return Fail(error, "--db is required");
  const std::string& db = values["--db"];
  // rfind with position 0 matches only at the start. A bare "sqlite:" has no path and falls
  // through to the error.
  if (db.rfind(kPostgresScheme, 0) == 0) {
    line.postgresUrl = db;
  } else if (db.rfind(kSqliteScheme, 0) == 0 && db.size() > kSqliteScheme.size()) {
    line.sqlitePath = db.substr(kSqliteScheme.size());
  } else {
    return Fail(error, "--db wants sqlite:PATH or postgresql://...");
  }

  if (values.count("--ranks")) {
    const std::string& ranks = values["--ranks"];
    const auto address = ranks.rfind(kRedisScheme, 0) == 0
                             ? ListenAddress::Parse(std::string_view(ranks).substr(kRedisScheme.size()))
                             : std::nullopt;
    // Port 0 names no port to connect to.
    if (!address || address->port == 0) return Fail(error, "--ranks wants redis://HOST:PORT");
    line.ranks = *address;
  }

  const bool hasCert = values.count("--tls-cert") != 0;
  const bool hasKey = values.count("--tls-key") != 0;
  if (hasCert != hasKey) return Fail(error, "--tls-cert and --tls-key go together");
  if (hasCert) line.tls = TlsFiles{values["--tls-cert"], values["--tls-key"]};
  if (!line.tls && !line.listen.IsLoopback()) {
    return Fail(error, "without TLS critter-server listens on loopback only (127.0.0.1 or ::1)");
  }

  line.configPath = values.count("--config") ? values["--config"] : defaultConfigPath;
  return line;
}

}  // namespace critter_server
