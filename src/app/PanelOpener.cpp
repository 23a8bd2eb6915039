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
      // The reward menu opens only once a rewarded video has been loaded.
      {"reward-menu", "TitleScene", SceneObjectNames::RewardMenuButton,
       [] { return AdmobRewardDirector::Instance()->rewardedAd != nullptr; }},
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

bool PanelOpener::ButtonReady() const {
  if (engine::SceneManager::ActiveSceneName() != entry_.scene || engine::SceneFader::IsFading()) return false;
  // The scene's components have started once a frame of it has run.
  if (engine_.frameCount() < 2) return false;
  engine::GameObject* button = engine::GameObject::Find(entry_.button);
  if (!button || !button->activeInHierarchy() || !button->GetComponent<engine::RectTransform>()) return false;
  return !entry_.ready || entry_.ready();
}

void PanelOpener::BeforeStep() {
  if (pressed_ || gaveUp_) return;
  if (!ButtonReady()) {
    if (engine_.gameTime() > kGiveUpSeconds) {
      gaveUp_ = true;
      std::cerr << "critterstack: --open " << entry_.panel << ": no button \"" << entry_.button << "\" in "
                << entry_.scene << '\n';
    }
    return;
  }
  const engine::Rect r = engine::GameObject::Find(entry_.button)->GetComponent<engine::RectTransform>()->ScreenRect();
  const engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  engine::Input::PointerDown(centre);
  engine::Input::PointerUp(centre);
  pressed_ = true;
}
