/*
 * Opens and closes the clip popup, starts its player and passes the last recorded clip on for
 * sharing. Opening activates the popup, begins the scale tween and schedules the preview start;
 * sharing is a separate path that takes its numbers from the result component in the scene and
 * reports the outcome to a note. Scene objects that are not bound or not found are skipped.
 */
#include "share/KbClipManager.h"

#include "ads/AdmobDirector2.h"
#include "core/KbCommonAction.h"
#include "engine/core/GameObject.h"
#include "engine/device/Device.h"
#include "engine/device/Screen.h"
#include "engine/services/AudioSource.h"
#include "engine/services/ClipRecorder.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ClipPlayer.h"
#include "scenes/SceneObjectNames.h"
#include "share/ShareNote.h"
#include "share/ShareResultSource.h"
#include "share/ShareTexts.h"
#include "core/AppLanguage.h"
#include "core/LocalizeManager.h"

namespace {

// Height over width: 1080 by 1920 gives about 1.78. A zero side gives 1, which avoids dividing by
// zero.
float ScreenRatio() {
  const int w = engine::Screen::width(), h = engine::Screen::height();
  return w == 0 || h == 0 ? 1.0f : static_cast<float>(h) / static_cast<float>(w);
}

}  // namespace

void KbClipManager::ShowClip() {
  KbCommonAction::Instance()->ButtonPressedHaptic();
  if (engine::GameObject* sound = engine::GameObject::Find(SceneObjectNames::ButtonSound)) {
    if (auto* source = sound->GetComponent<engine::AudioSource>()) source->Play();
  }
  if (clipObjects) clipObjects->SetActive(true);
  if (previewObject) engine::Tween::Scale(previewObject->transform(), engine::Vec3{1, ScreenRatio(), 1}, kScaleSeconds);
  // The delay equals the tween's 0.1 seconds, so playback is due to begin as the preview reaches
  // full size.
  Invoke(&KbClipManager::StartPreview, kPreviewStartDelay);
  AdmobDirector2::HideBanners();
  if (shareClipButton && KbCommonAction::Instance()->GetScreenTateYokoRation() < 1.4f) {
    shareClipButton->transform().localScale = {kNarrowShareScale, kNarrowShareScale, kNarrowShareScale};
  }
}

void KbClipManager::CloseClip() {
  if (clipObjects) clipObjects->SetActive(false);
  AdmobDirector2* ads = AdmobDirector2::Instance();
  ads->ReshowRectangleBanner();
  KbCommonAction::Instance()->ButtonPressedHaptic();
  ads->HideBanner();
}

void KbClipManager::ClipShare() {
  engine::GameObject* generatorObject = engine::GameObject::Find(SceneObjectNames::AnimalGenerator);
  auto* result = generatorObject ? generatorObject->GetComponent<ShareResultSource>() : nullptr;
  // Without a result there is no count or height for the text, so the recorder is not called at
  // all.
  if (!result) return;
  const bool japanese = LocalizeManager::Instance()->language == AppLanguage::Japanese;
  // The callback keeps its own reference to the note instead of capturing this manager, and tests
  // it when the outcome arrives.
  engine::Ref<ShareNote> note = shareNote;
  engine::ClipRecorder::Current().ShareLastClip(
      ShareTexts::ClipText(result->ShareCount(), result->ShareHeightMetres(), japanese),
      [note](const engine::ShareOutcome& outcome) {
        if (note) note->Show(outcome);
      });
}

void KbClipManager::StartPreview() {
  // The player is looked up among the preview's children at the time of the call, so a preview
  // without one just stays still.
  auto* player = previewObject ? previewObject->GetComponentInChildren<engine::ClipPlayer>() : nullptr;
  if (player) player->Play();
}
