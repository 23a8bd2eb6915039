/*
 * Finds out at run time which database a score store uses and builds the matching player or
 * title-service store on that store's own database object. Both public methods go through one
 * template and differ only in the types they pass.
 */
#include "server/CompanionStores.h"

#include <stdexcept>

#include "server/SqliteScoreStore.h"
#include "server/players/SqlitePlayerStore.h"
#include "server/postgres/PostgresPlayerStore.h"
#include "server/postgres/PostgresScoreStore.h"
#include "server/postgres/PostgresTitleServiceStore.h"
#include "server/titleservices/SqliteTitleServiceStore.h"

namespace critter_server {
namespace {

template <class SqliteKind, class PostgresKind, class Base>
std::unique_ptr<Base> Beside(ScoreStore& scores) {
  // The new store is built on the score store's Database(), not on a second one opened here.
  if (auto* sqlite = dynamic_cast<SqliteScoreStore*>(&scores)) return std::make_unique<SqliteKind>(sqlite->Database());
  if (auto* postgres = dynamic_cast<PostgresScoreStore*>(&scores)) {
    return std::make_unique<PostgresKind>(postgres->Database());
  }
  // Reached by any other ScoreStore, such as an in-memory one.
  throw std::invalid_argument("no player or title-service store fits this score store");
}

}  // namespace

std::unique_ptr<PlayerStore> CompanionStores::PlayersBeside(ScoreStore& scores) {
  return Beside<SqlitePlayerStore, PostgresPlayerStore, PlayerStore>(scores);
}

std::unique_ptr<TitleServiceStore> CompanionStores::TitleServicesBeside(ScoreStore& scores) {
  return Beside<SqliteTitleServiceStore, PostgresTitleServiceStore, TitleServiceStore>(scores);
}

}  // namespace critter_server
