/*
 * Copies the stored effect volume to the object's audio source at start and whenever Adust is
 * called again; without a source it does nothing.
 */
#include "core/SoundVolumeAdjuster.h"

#include "core/SettingsKeys.h"
#include "engine/services/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/services/SettingsStore.h"

void SoundVolumeAdjuster::Start() { Adust(); }

void SoundVolumeAdjuster::Adust() {
  if (auto* source = GetComponent<engine::AudioSource>()) {
    source->volume = ReadSetting(SettingsKeys::SoundVolume);
  }
}
