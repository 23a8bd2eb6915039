#pragma once

#include "engine/core/Component.h"

// Keeps the title's world backdrop between the title lines and the buttons on every screen shape:
// the world band [worldBottom, worldTop] is fitted into the free canvas band above canvasBottom
// and below canvasTopInset, centred, at most maxUnitsPerWorldUnit canvas units per world unit (so
// tall phones do not blow the tower up). Follows window resizes.
class TitleCameraFit : public engine::Component {
 public:
  float worldBottom = -1;
  float worldTop = 5;
  float canvasBottom = 500;    // from the bottom of the safe area (the buttons sit inside it)
  float canvasTopInset = 400;  // from the top of the safe area
  float maxUnitsPerWorldUnit = 120;

  void Start() override { Fit(); }
  void Update() override { Fit(); }

  void Fit();
};
