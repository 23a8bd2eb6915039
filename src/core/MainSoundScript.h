#pragma once

#include "engine/services/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// The background-music player. The first one keeps playing across scene loads; a later copy in a
// reloaded scene removes itself so the tune is never restarted.
class MainSoundScript : public engine::Component {
 public:
  static engine::Ref<MainSoundScript> instance;
  engine::AudioSource* audioSource = nullptr;

  static MainSoundScript* Instance();

  void Awake() override;
  void Start() override;

  void PauseBGM();
  void UnPauseBGM();
};
