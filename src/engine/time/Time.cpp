/*
 * Reads each value from the current engine at the moment of the call and keeps no state itself.
 */
#include "engine/time/Time.h"

#include "engine/core/Engine.h"

namespace engine {

double Time::time() { return Engine::Current().gameTime(); }
float Time::deltaTime() { return Engine::Current().deltaTime(); }
double Time::realtimeSinceStartup() { return Engine::Current().realTime(); }
uint64_t Time::frameCount() { return Engine::Current().frameCount(); }

}  // namespace engine
