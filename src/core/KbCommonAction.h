#pragma once

#include <string>

#include "core/GroundMode.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// App-wide services: device and screen questions, random identifiers, the persistent game user id,
// button haptics, store and web pages, and three app-wide flags.
class KbCommonAction : public engine::Component {
 public:
  static engine::Ref<KbCommonAction> mInstance;
  // Inline, so it is set before other files' statics copy it (PlayfabManager::passwordChars),
  // whatever order the linker gives their initialisers.
  inline static const std::string passwordChars = "0123456789abcdefghijklmnopqrstuvwxyzQWERTYUIOPLKJHGFDSAZXCVBNM";

  GroundMode groundMode = GroundMode::Normal;
  bool isInitializeAdmob = false;
  bool showingAutoRewardMenu = false;
  // The tracking-consent explanation has opened by itself in this run (it does so at most once).
  bool attExplanationShown = false;

  static KbCommonAction* Instance();

  void Awake() override;

  void ButtonPressedHaptic();
  void HapticAction(int hapticType);
  float GetScreenTateYokoRation();
  bool isTablet();
  static bool isIPad();
  bool iphonex();
  static bool isIPhoneMini();
  std::string GenerateRandomStr(int length);
  std::string GenerateGameID();
  void OpenStorePage();
  void OpenPrivacyPolicy();
  void OpenMyTwitter();
};
