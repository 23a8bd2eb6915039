#include "core/SoundVolumeAdjuster.h"

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/SettingsStore.h"

void SoundVolumeAdjuster::Start() { Adust(); }

void SoundVolumeAdjuster::Adust() {
  if (auto* source = GetComponent<engine::AudioSource>()) {
    source->volume = engine::SettingsStore::Instance().GetFloat("SoundVolume", 1.0f);
  }
}
