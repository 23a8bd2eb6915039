#include "engine/services/PlayerService.h"

namespace engine {
namespace {
PlayerService* gDefault = nullptr;
}

PlayerService* PlayerService::Default() { return gDefault; }
void PlayerService::SetDefault(PlayerService* service) { gDefault = service; }

}  // namespace engine
