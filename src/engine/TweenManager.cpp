/*
 * Gives the per-frame tween update an empty body, so calling it changes nothing.
 */
#include "engine/TweenManager.h"

namespace engine {

void TweenManager::Update(float) {}

}  // namespace engine
