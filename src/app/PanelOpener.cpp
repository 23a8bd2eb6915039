#include "app/PanelOpener.h"

#include <iostream>

#include "ads/AdmobRewardDirector.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/device/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SceneFader.h"
#include "scenes/SceneObjectNames.h"

const std::vector<PanelOpener::Entry>& PanelOpener::Table() {
  static const std::vector<Entry> table = {
      {"leaderboard", "TitleScene", SceneObjectNames::LeaderboardButton},
      // The update alert, when the stored settings say this build must update; else the game.
      {"play", "TitleScene", SceneObjectNames::PlayButton},
      {"news", "TitleScene", SceneObjectNames::NewsButton},
      {"feedback", "TitleScene", SceneObjectNames::FeedbackButton},
      {"consent", "TitleScene", SceneObjectNames::ConsentButton, SceneObjectNames::NewsButton},
      // The reward menu opens only once a rewarded video has been loaded.
      {"reward-menu", "TitleScene", SceneObjectNames::RewardMenuButton, nullptr, kGiveUpSeconds,
       [] { return AdmobRewardDirector::Instance()->rewardedAd != nullptr; }},
      // The small clip preview shows once a game has ended; a tap on it opens the large one.
      {"clip-preview", "GameScene", SceneObjectNames::ClipPreviewImage, nullptr, kWholeGameSeconds},
  };
  return table;
}

const PanelOpener::Entry* PanelOpener::Find(const std::string& panel) {
  for (const Entry& entry : Table()) {
    if (panel == entry.panel) return &entry;
  }
  return nullptr;
}

std::string PanelOpener::Names() {
  std::string names;
  for (const Entry& entry : Table()) names += (names.empty() ? "" : ", ") + std::string(entry.panel);
  return names;
}

PanelOpener::PanelOpener(engine::Engine& engine, const Entry& entry) : engine_(engine), entry_(entry) {}

bool PanelOpener::ButtonReady(const char* name) const {
  if (engine::SceneManager::ActiveSceneName() != entry_.scene || engine::SceneFader::IsFading()) return false;
  // The scene's components have started once a frame of it has run.
  if (engine_.frameCount() < 2) return false;
  engine::GameObject* button = engine::GameObject::Find(name);
  if (!button || !button->activeInHierarchy() || !button->GetComponent<engine::RectTransform>()) return false;
  return name != entry_.button || !entry_.ready || entry_.ready();
}

void PanelOpener::BeforeStep() {
  if (pressed_ || gaveUp_) return;
  const bool firstDue = entry_.first && !firstPressed_;
  // The second button sits on a card that grows open; tap it once the card is at full size.
  if (!firstDue && entry_.first && engine_.gameTime() < firstPressedAt_ + kCardOpenSeconds) return;
  const char* next = firstDue ? entry_.first : entry_.button;
  if (!ButtonReady(next)) {
    if (engine_.gameTime() > entry_.giveUpSeconds) {
      gaveUp_ = true;
      std::cerr << "critterstack: --open " << entry_.panel << ": no button \"" << next << "\" in "
                << entry_.scene << '\n';
    }
    return;
  }
  Tap(next);
  if (firstDue) {
    firstPressed_ = true;
    firstPressedAt_ = engine_.gameTime();
  } else {
    pressed_ = true;
  }
}

void PanelOpener::Tap(const char* name) {
  const engine::Rect r = engine::GameObject::Find(name)->GetComponent<engine::RectTransform>()->ScreenRect();
  const engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  engine::Input::PointerDown(centre);
  engine::Input::PointerUp(centre);
}
