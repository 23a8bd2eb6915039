#pragma once

#include "engine/core/Component.h"

// Sets its object's sound-effect volume from the stored effect volume.
class SoundVolumeAdjuster : public engine::Component {
 public:
  void Start() override;
  void Adust();
};
