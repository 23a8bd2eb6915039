#pragma once

#include <memory>

#include "server/ScoreStore.h"
#include "server/players/PlayerStore.h"
#include "server/titleservices/TitleServiceStore.h"

namespace critter_server {

// The player and title-service stores kept in the same database as a score store (its SQLite
// file or its PostgreSQL database), sharing its connections and its writer.
class CompanionStores {
 public:
  // Throw std::invalid_argument for a score store of another kind.
  static std::unique_ptr<PlayerStore> PlayersBeside(ScoreStore& scores);
  static std::unique_ptr<TitleServiceStore> TitleServicesBeside(ScoreStore& scores);
};

}  // namespace critter_server
