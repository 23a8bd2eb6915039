/*
 * Reads and sets the current audio backend through the Runtime, which holds it.
 */
#include "engine/services/AudioBackend.h"

#include "engine/core/Runtime.h"

namespace engine {

AudioBackend* AudioBackend::Current() { return Runtime::Current().audio(); }
void AudioBackend::SetCurrent(AudioBackend* backend) { Runtime::Current().SetAudio(backend); }

}  // namespace engine
