/*
 * Carries out one operator command against a score database and reports the result as an exit
 * status. Run has Parse separate --db from the command words, refuses unknown commands and missing
 * SQLite files before it opens anything, then passes the words to TitleServicesAdmin or to one of
 * the two handlers here. Those handlers check the number of words and the field rules before they
 * touch the store, so a mistake in the command changes no data.
 */
#include "server/players/AdminCommand.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>

#include "server/CompanionStores.h"
#include "server/SqliteDatabase.h"
#include "server/SqliteScoreStore.h"
#include "server/players/PlayerFieldRules.h"
#include "server/postgres/PostgresScoreStore.h"
#include "server/titleservices/TitleServicesAdmin.h"

namespace critter_server {
namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;
constexpr std::string_view kSqliteScheme = "sqlite:";
constexpr std::string_view kPostgresScheme = "postgresql://";

// After a successful Parse exactly one of sqlitePath and postgresUrl is non-empty, and words has
// at least one entry. Run and OpenScores rely on both.
struct Invocation {
  std::string sqlitePath;   // sqlite:PATH
  std::string postgresUrl;  // postgresql://..., as libpq takes it
  std::vector<std::string> words;  // e.g. title-data set KEY VALUE
};

std::optional<Invocation> Parse(const std::vector<std::string>& args, std::string* error) {
  Invocation invocation;
  bool sawDb = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--db") {
      invocation.words.push_back(args[i]);
      continue;
    }
    if (i + 1 >= args.size() || sawDb) {
      *error = "--db needs one value";
      return std::nullopt;
    }
    sawDb = true;
    const std::string& url = args[++i];
    // rfind from position 0 matches only at the start of the string, and the size test refuses a
    // scheme with nothing after it.
    if (url.rfind(kPostgresScheme, 0) == 0 && url.size() > kPostgresScheme.size()) {
      invocation.postgresUrl = url;
    } else if (url.rfind(kSqliteScheme, 0) == 0 && url.size() > kSqliteScheme.size()) {
      // sqlite:data/a.db leaves data/a.db, while a PostgreSQL URL is kept whole.
      invocation.sqlitePath = url.substr(kSqliteScheme.size());
    } else {
      *error = "--db wants sqlite:PATH or postgresql://...";
      return std::nullopt;
    }
  }
  if (!sawDb) *error = "--db is required";
  // Overwrites the message above, so when both --db and the command are missing, the command is
  // what gets reported.
  if (invocation.words.empty()) *error = "say what to do: title-data, user-data, feedback or push";
  if (!error->empty()) return std::nullopt;
  return invocation;
}

// The score store only says which database it is; the commands use its companions.
std::unique_ptr<ScoreStore> OpenScores(const Invocation& invocation) {
  if (!invocation.postgresUrl.empty()) return std::make_unique<PostgresScoreStore>(invocation.postgresUrl, 1, 1);
  return std::make_unique<SqliteScoreStore>(SqliteDatabase::Open(invocation.sqlitePath, 1));
}

void PrintMap(std::ostream& out, const std::map<std::string, std::string>& values) {
  // The ordered variant keeps the order of insertion, here the sorted keys of the map. An empty
  // map prints as {}.
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  for (const auto& [key, value] : values) doc[key] = value;
  out << doc.dump(2) << "\n";
}

// A null value means the command carries none, as with delete, and then only the key is checked.
bool CheckKeyAndValue(const std::string& key, const std::string* value, std::ostream& err) {
  if (!PlayerFieldRules::IsDataKey(key)) {
    err << "critter-server admin: KEY must be 1-64 letters, digits, '_', '-' or '.'\n";
    return false;
  }
  if (value && !PlayerFieldRules::IsDataValue(*value)) {
    err << "critter-server admin: VALUE must be UTF-8 of at most 4096 bytes\n";
    return false;
  }
  return true;
}

// w[0] is the command itself, so "title-data set KEY VALUE" has four words with the key in w[2]
// and the value in w[3].
int TitleData(PlayerStore& store, const std::vector<std::string>& w, std::ostream& out, std::ostream& err) {
  if (w.size() == 2 && w[1] == "list") {
    PrintMap(out, store.TitleData());
    return 0;
  }
  if (w.size() == 4 && w[1] == "set") {
    if (!CheckKeyAndValue(w[2], &w[3], err)) return kUsageError;
    store.SetTitleData(w[2], w[3]);
    return 0;
  }
  if (w.size() == 3 && w[1] == "delete") {
    if (!CheckKeyAndValue(w[2], nullptr, err)) return kUsageError;
    // Deleting a key that does not exist counts as a failure, so a mistyped key does not pass for
    // a success.
    if (store.DeleteTitleData(w[2])) return 0;
    err << "critter-server admin: no title data " << w[2] << "\n";
    return kFailed;
  }
  err << AdminCommand::Usage() << "\n";
  return kUsageError;
}

int UserData(PlayerStore& store, const std::vector<std::string>& w, std::ostream& out, std::ostream& err) {
  // The number of words is settled first, so w[2] to w[4] exist wherever they are read below.
  const bool known = (w.size() == 3 && w[1] == "list") || (w.size() == 5 && w[1] == "set") ||
                     (w.size() == 4 && w[1] == "delete");
  if (!known) {
    err << AdminCommand::Usage() << "\n";
    return kUsageError;
  }
  if (!PlayerFieldRules::IsPlayerId(w[2])) {
    err << "critter-server admin: PLAYER_ID is 16 lowercase hex digits\n";
    return kUsageError;
  }
  // list has no key to check. The address of w[4] is taken for set alone, since delete has only
  // four words.
  if (w[1] != "list" && !CheckKeyAndValue(w[3], w[1] == "set" ? &w[4] : nullptr, err)) return kUsageError;
  // Translates the id the operator typed into the store's own id, which the data calls take. An
  // unknown player stops here, before anything is written.
  const auto player = store.FindPlayer(w[2]);
  if (!player) {
    err << "critter-server admin: no player " << w[2] << "\n";
    return kFailed;
  }
  if (w[1] == "list") {
    PrintMap(out, store.UserData(player->id));
  } else if (w[1] == "set") {
    store.SetUserData(player->id, w[3], w[4]);
  } else if (!store.DeleteUserData(player->id, w[3])) {
    err << "critter-server admin: player " << w[2] << " has no " << w[3] << "\n";
    return kFailed;
  }
  return 0;
}

}  // namespace

std::string AdminCommand::Usage() {
  return "usage: critter-server admin --db sqlite:PATH|postgresql://... title-data list | title-data set KEY VALUE |"
         " title-data delete KEY | user-data list PLAYER_ID | user-data set PLAYER_ID KEY VALUE |"
         " user-data delete PLAYER_ID KEY | feedback list | push send TEXT";
}

int AdminCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto invocation = Parse(args, &error);
  if (!invocation) {
    err << "critter-server admin: " << error << "\n" << Usage() << "\n";
    return kUsageError;
  }
  const std::string& what = invocation->words[0];
  const bool titleServices = TitleServicesAdmin::Handles(invocation->words);
  if (what != "title-data" && what != "user-data" && !titleServices) {
    err << "critter-server admin: unknown command " << what << "\n" << Usage() << "\n";
    return kUsageError;
  }
  // A mistyped path must not quietly start an empty database.
  if (invocation->postgresUrl.empty() && !std::filesystem::exists(invocation->sqlitePath)) {
    err << "critter-server admin: no database at " << invocation->sqlitePath << "\n";
    return kFailed;
  }
  try {
    const std::unique_ptr<ScoreStore> scores = OpenScores(*invocation);
    if (titleServices) {
      // The companion store is a temporary that lives until the full expression ends, so it is
      // still there while Run works.
      return TitleServicesAdmin::Run(*CompanionStores::TitleServicesBeside(*scores), invocation->words, out, err);
    }
    const std::unique_ptr<PlayerStore> store = CompanionStores::PlayersBeside(*scores);
    return what == "title-data" ? TitleData(*store, invocation->words, out, err)
                                : UserData(*store, invocation->words, out, err);
  } catch (const std::exception& e) {
    // An exception from opening or using the database becomes one line on err and status 1.
    err << "critter-server admin: " << e.what() << "\n";
    return kFailed;
  }
}

}  // namespace critter_server
