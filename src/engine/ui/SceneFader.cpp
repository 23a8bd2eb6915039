/*
 * Hides a scene change behind a coloured curtain: half the duration covers the screen, the load is
 * requested, and the other half uncovers it. A single FadeCurtain on a persistent object is built
 * at the first fade and reused. Begin resets its state, Update advances the time and switches
 * phase, and Finish deactivates the object until the next fade.
 */
#include "engine/ui/SceneFader.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/services/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Drives the curtain; one lives on the persistent overlay object.
class FadeCurtain : public Component {
 public:
  Ref<Image> curtain;
  std::string target;
  float half = 0.5f;
  Color color = Color::Black();
  float elapsed = 0;
  bool coming = true;  // true while covering the screen, false while uncovering
  bool running = false;

  float alpha() const {
    if (!running) return 0;
    // A zero half counts as complete, which avoids the division. With half 0.5 and elapsed 0.2, t
    // is 0.4, so alpha is 0.4 while covering and 0.6 while uncovering.
    const float t = half > 0 ? std::clamp(elapsed / half, 0.0f, 1.0f) : 1.0f;
    return coming ? t : 1.0f - t;
  }

  void Begin(const std::string& sceneName, float duration, Color fade) {
    target = sceneName;
    half = std::max(0.0f, duration / 2);
    color = fade;
    elapsed = 0;
    coming = true;
    running = true;
    gameObject().SetActive(true);
    // With no time to fade, the scene is requested at once and the curtain is not painted.
    if (half <= 0) {
      SwapScene();
      Finish();
    } else {
      Paint();
    }
  }

  void Update() override {
    if (!running) return;
    elapsed += Time::deltaTime();
    if (coming && elapsed >= half) {
      SwapScene();
      coming = false;
      // Time beyond the half is dropped, so the Paint below still draws full cover in the frame
      // that requests the load.
      elapsed = 0;
    } else if (!coming && elapsed >= half) {
      Finish();
      return;
    }
    Paint();
  }

 private:
  void SwapScene() { Engine::Current().scenes().RequestLoad(target); }
  void Finish() {
    running = false;
    gameObject().SetActive(false);
  }
  void Paint() {
    // The fade colour's own alpha sets the peak: at 0.8, a curtain halfway in is painted with 0.4.
    if (Image* image = curtain.get()) image->color = {color.r, color.g, color.b, color.a * alpha()};
  }
};

Ref<FadeCurtain> gCurtain;

FadeCurtain* Curtain(bool create) {
  // A destroyed curtain fails this test, and the next fade builds a new one.
  if (FadeCurtain* existing = gCurtain.get(); existing && existing->alive()) return existing;
  // Queries pass false, so asking for the fade state creates no objects.
  if (!create) return nullptr;
  auto& scenes = Engine::Current().scenes();
  GameObject* root = scenes.persistent().CreateGameObject(SceneFader::kOverlayName);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = 1 << 20;  // above every scene canvas
  GameObject* cover = scenes.persistent().CreateGameObject("Curtain", root);
  cover->AddComponent<RectTransform>()->Stretch();
  auto* image = cover->AddComponent<Image>();
  image->color = Color::Clear();
  auto* driver = root->AddComponent<FadeCurtain>();
  driver->curtain = image;
  root->SetActive(false);
  gCurtain = driver;
  return driver;
}

}  // namespace

bool SceneFader::StartTransition() { return FadeToScene(sceneName, duration, fadeColor); }

bool SceneFader::FadeToScene(const std::string& sceneName, float duration, Color color) {
  if (IsFading()) return false;
  // Checked before the curtain is created or shown, so an unknown name leaves the screen as it
  // was.
  if (!Engine::Current().scenes().HasScene(sceneName)) {
    Log::Error("fade to an unknown scene: " + sceneName);
    return false;
  }
  Curtain(true)->Begin(sceneName, duration, color);
  return true;
}

bool SceneFader::IsFading() {
  FadeCurtain* curtain = Curtain(false);
  return curtain && curtain->running;
}

float SceneFader::CurtainAlpha() {
  FadeCurtain* curtain = Curtain(false);
  return curtain ? curtain->alpha() : 0.0f;
}

}  // namespace engine
