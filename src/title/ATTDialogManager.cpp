/*
 * Prepares the tracking explanation, decides whether to open it, and leads on to the platform's
 * own prompt. The artwork is assigned in Awake so that it is in place before Start can open the
 * popup. The next button and the delayed call share one path, which closes the explanation and
 * then requests authorization.
 */
#include "title/ATTDialogManager.h"

#include "core/SettingsKeys.h"
#include "core/AppLanguage.h"
#include "core/KbCommonAction.h"
#include "core/KbPopUp.h"
#include "core/LocalizeManager.h"
#include "engine/device/Device.h"
#include "engine/services/Log.h"
#include "engine/services/TrackingAuthorization.h"

void ATTDialogManager::Awake() { PrepareContents(); }

void ATTDialogManager::PrepareContents() {
  auto* popUp = gameObject().GetComponent<KbPopUp>();
  if (LocalizeManager::Instance()->language == AppLanguage::Japanese) {
    if (popUp) popUp->contents = attObjectJp;
    // A play count of 4 still shows the first sample and 5 switches to the orange one. Both
    // objects are set from the same flag, so they are never both active.
    const bool early = ReadSetting(SettingsKeys::PlayCount) < kOrangeSamplePlayCount;
    if (dialogSample) dialogSample->SetActive(early);
    if (dialogSampleOrange) dialogSampleOrange->SetActive(!early);
    return;
  }
  if (popUp) popUp->contents = attObjectEn;
}

void ATTDialogManager::Start() {
  // Only iPhones ask; the explanation comes first, once a run, until the player has answered.
  if (engine::Device::Current().platform() != engine::RuntimePlatform::IPhonePlayer) return;
  KbCommonAction* common = KbCommonAction::Instance();
  // The flag sits on the shared KbCommonAction, so a later instance of this component sees it too.
  // It is set only after the status test below, so a run where the status is already settled
  // leaves it untouched.
  if (common->attExplanationShown) return;
  if (engine::TrackingAuthorization::Current().Status() != engine::TrackingStatus::NotDetermined) return;
  common->attExplanationShown = true;
  ShowMyATTDescriptionView();
}

void ATTDialogManager::ShowMyATTDescriptionView() {
  auto* popUp = gameObject().GetComponent<KbPopUp>();
  if (!popUp) return;
  if (KbCommonAction::isIPad()) {
    popUp->PopUp(kIPadScale);
  } else {
    popUp->PopUp();
  }
}

void ATTDialogManager::CloseMyDescriptionView() {
  if (auto* popUp = gameObject().GetComponent<KbPopUp>()) popUp->Close();
}

void ATTDialogManager::NextButtonPressed() { ShowNativeATTDialog(); }

void ATTDialogManager::ShowNativeATTDialog() {
  // Closing comes first so that the explanation is on its way out when the platform's prompt is
  // requested.
  CloseMyDescriptionView();
  // The callback captures nothing, so it does not depend on this component still existing; the
  // answer is only logged, as a number.
  engine::TrackingAuthorization::Current().Request([](engine::TrackingStatus status) {
    engine::Log::Message("tracking authorization: " + std::to_string(static_cast<int>(status)));
  });
}

void ATTDialogManager::ShowNativeATTDialogDelay(float duration) {
  Invoke(&ATTDialogManager::ShowNativeATTDialog, duration);
}
