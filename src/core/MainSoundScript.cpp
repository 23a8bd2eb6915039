/*
 * Keeps one background-music object across scene loads: Awake settles which copy survives, and
 * Start then finds the audio source and applies the stored music volume.
 */
#include "core/MainSoundScript.h"

#include "core/SettingsKeys.h"
#include "engine/core/GameObject.h"
#include "engine/services/SettingsStore.h"

engine::Ref<MainSoundScript> MainSoundScript::instance;

MainSoundScript* MainSoundScript::Instance() {
  // A destroyed player counts as none, so the next copy to awake can take its place.
  MainSoundScript* live = instance.get();
  return live && live->alive() ? live : nullptr;
}

void MainSoundScript::Awake() {
  if (MainSoundScript* live = Instance(); live && live != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance = this;
  engine::GameObject::DontDestroyOnLoad(&gameObject());
}

void MainSoundScript::Start() {
  audioSource = GetComponent<engine::AudioSource>();
  if (audioSource) audioSource->volume = ReadSetting(SettingsKeys::BGMVolume);
}

void MainSoundScript::PauseBGM() {
  if (audioSource) audioSource->Pause();
}

void MainSoundScript::UnPauseBGM() {
  if (audioSource) audioSource->UnPause();
}
