#include "engine/services/AudioBackend.h"

namespace engine {
namespace {
AudioBackend* gCurrent = nullptr;
}

AudioBackend* AudioBackend::Current() { return gCurrent; }
void AudioBackend::SetCurrent(AudioBackend* backend) { gCurrent = backend; }

}  // namespace engine
