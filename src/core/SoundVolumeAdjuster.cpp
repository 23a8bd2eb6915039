#include "core/SoundVolumeAdjuster.h"

#include "engine/services/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/services/SettingsStore.h"

void SoundVolumeAdjuster::Start() { Adust(); }

void SoundVolumeAdjuster::Adust() {
  if (auto* source = GetComponent<engine::AudioSource>()) {
    source->volume = engine::SettingsStore::Instance().GetFloat("SoundVolume", 1.0f);
  }
}
