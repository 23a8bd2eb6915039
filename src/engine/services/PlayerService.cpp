/*
 * Passes the default player service to and from the current Runtime, which holds the pointer.
 */
#include "engine/services/PlayerService.h"

#include "engine/core/Runtime.h"

namespace engine {

PlayerService* PlayerService::Default() { return Runtime::Current().playerService(); }
void PlayerService::SetDefault(PlayerService* service) { Runtime::Current().SetPlayerService(service); }

}  // namespace engine
