/*
 * Loads a rewarded video, reports each change of its state to the active scene, and shows it with
 * one of two rewards. CreateAndLoadRewardedAd sets the three load flags, and the network's answer
 * sets them again through the loaded or the failed handler. UserChoseToWatchAd plays the video for
 * the stored game allowance, ShowForReward for whatever the caller passes in. Closing a video
 * starts the next load.
 */
#include "ads/AdmobRewardDirector.h"

#include <climits>

#include "scenes/SceneObjectNames.h"
#include "core/SettingsKeys.h"
#include "ads/ChangeCountRewardMenu.h"
#include "ads/RewardAdStatusReceiver.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"

using engine::GameObject;
using engine::SettingsStore;

engine::Ref<AdmobRewardDirector> AdmobRewardDirector::mInstance;

namespace {

template <class T>
T* ComponentOn(const char* objectName) {
  GameObject* object = GameObject::Find(objectName);
  return object ? object->GetComponent<T>() : nullptr;
}

}  // namespace

AdmobRewardDirector* AdmobRewardDirector::Instance() {
  if (auto* live = mInstance.get(); live && live->alive()) return live;
  GameObject* object = GameObject::Create("AdmobRewardDirector");
  GameObject::DontDestroyOnLoad(object);
  return object->AddComponent<AdmobRewardDirector>();
}

void AdmobRewardDirector::Awake() {
  // A second live copy removes itself, so callbacks and flags stay with one director.
  if (auto* live = mInstance.get(); live && live != this && live->alive()) {
    GameObject::Destroy(this);
    return;
  }
  mInstance = this;
}

void AdmobRewardDirector::OnDestroy() {
  if (rewardedAd) rewardedAd->Destroy();
  rewardedAd.reset();
}

void AdmobRewardDirector::FirstSetUp() { CreateAndLoadRewardedAd(); }

// The ad is asked each time, because one that is held may no longer be showable, for instance
// after it has been played.
bool AdmobRewardDirector::IsReady() const { return rewardedAd && rewardedAd->CanShow(); }

// Picks the receiver by scene name. In other scenes the report is dropped, and a menu opened later
// reads the flags through CheckAdStatus instead.
void AdmobRewardDirector::ReportStatus(Status status) {
  const std::string& scene = engine::SceneManager::ActiveSceneName();
  if (scene == "TitleScene") {
    auto* menu = ComponentOn<ChangeCountRewardMenu>(SceneObjectNames::RewardMenuObject);
    if (!menu) return;
    if (status == Status::Loading) menu->ChangeStatusAdLoading();
    else if (status == Status::Loaded) menu->ChangeStatusAdLoaded();
    else menu->ChangeStatusAdLoadFail();
  } else if (scene == "GameScene") {
    auto* director = ComponentOn<RewardAdStatusReceiver>(SceneObjectNames::GameDirector);
    if (!director) return;
    if (status == Status::Loading) director->RewardAdChangeStatusAdLoading();
    else if (status == Status::Loaded) director->RewardAdChangeStatusLoaded();
    else director->RewardAdChangeStatusLoadFailed();
  }
}

void AdmobRewardDirector::CreateAndLoadRewardedAd() {
  // A usable ad is kept and the flags are brought in line with it, without a status report.
  if (IsReady()) {
    loadingnow = false;
    loadFailed = false;
    loadComplete = true;
    return;
  }
  loadFailed = false;
  loadComplete = false;
  // The flags are in place before the request, so the answer always has the last word on them.
  loadingnow = true;
  ReportStatus(Status::Loading);
  engine::Ref<AdmobRewardDirector> self(this);
  engine::AdNetwork::Current().LoadFullScreen(
      engine::FullScreenAdFormat::Rewarded, engine::BuildConfig::Instance().GetString("rewardedAdUnitId"),
      [self](std::shared_ptr<engine::FullScreenAd> ad, const std::string& error) {
        AdmobRewardDirector* director = self.get();
        if (!director) {
          if (ad) ad->Destroy();
          return;
        }
        if (ad) director->HandleRewardedAdLoaded(std::move(ad));
        else director->HandleRewardedAdFailedToLoad(error);
      });
}

void AdmobRewardDirector::HandleRewardedAdLoaded(std::shared_ptr<engine::FullScreenAd> ad) {
  loadingnow = false;
  loadFailed = false;
  loadComplete = true;
  // rewardedAd still holds the previous ad or nothing at this point, so a receiver must go by the
  // status it is given and not by IsReady().
  ReportStatus(Status::Loaded);
  // Each load is a request of its own; the newest ad wins and an older one is freed.
  if (rewardedAd && rewardedAd != ad) rewardedAd->Destroy();
  rewardedAd = std::move(ad);
  engine::Ref<AdmobRewardDirector> self(this);
  rewardedAd->onOpened = [self] {
    if (auto* live = self.get()) live->HandleRewardedAdOpening();
  };
  rewardedAd->onClosed = [self] {
    if (auto* live = self.get()) live->HandleRewardedAdClosed();
  };
  rewardedAd->onFailedToShow = [self](const std::string& error) {
    if (auto* live = self.get()) live->HandleRewardedAdFailedToShow(error);
  };
}

void AdmobRewardDirector::HandleRewardedAdFailedToLoad(const std::string& error) {
  engine::Log::Error("Rewarded ad failed to load an ad with error : " + error);
  loadingnow = false;
  loadFailed = true;
  loadComplete = false;
  ReportStatus(Status::LoadFailed);
}

void AdmobRewardDirector::UserChoseToWatchAd() {
  if (IsReady()) {
    engine::Ref<AdmobRewardDirector> self(this);
    // The reward hangs on the earned callback and not on closing, so a video closed early grants
    // nothing.
    rewardedAd->Show([self] {
      if (auto* live = self.get()) live->HandleUserEarnedReward();
    });
    return;
  }
  // An ad is held but cannot be shown. Unless the last load failed and none is running, the press
  // is ignored, as a load is under way or its result still stands.
  if (rewardedAd && (loadingnow || !loadFailed)) return;
  CreateAndLoadRewardedAd();
}

// onEarned takes the place of HandleUserEarnedReward, so neither the game allowance nor the watch
// counter changes. When false is returned, onEarned is never called.
bool AdmobRewardDirector::ShowForReward(std::function<void()> onEarned) {
  if (!IsReady()) return false;
  rewardedAd->Show(std::move(onEarned));
  return true;
}

void AdmobRewardDirector::HandleUserEarnedReward() {
  // Sets the allowance rather than adding to it: with 2 games left, another video makes it 5, not
  // 7.
  WriteSetting(SettingsKeys::RewardChangeCount, kRewardGames);
  const int watched = ReadSetting(SettingsKeys::WatchChangeRewardAdCount);
  // Stops at INT_MAX, since adding 1 there would overflow a signed int.
  WriteSetting(SettingsKeys::WatchChangeRewardAdCount, watched < INT_MAX ? watched + 1 : watched);
  // A reward must survive the app being closed right after the video.
  SettingsStore::Instance().SaveInBackground();
  const bool title = engine::SceneManager::ActiveSceneName() == "TitleScene";
  // The second menu is meant only outside the title scene and when isOverlay is false, the value
  // ShowRewardMenuAuto leaves; ShowButtonPressed sets it to true.
  const char* menuName = isOverlay || title ? SceneObjectNames::RewardMenuObject : SceneObjectNames::RewardMenuObject2;
  if (auto* menu = ComponentOn<ChangeCountRewardMenu>(menuName)) menu->CompleteWatchAd();
}

void AdmobRewardDirector::HandleRewardedAdOpening() { showingReward = true; }

void AdmobRewardDirector::HandleRewardedAdClosed() {
  // showingReward outlasts the video by a second, so the app-open ad is still held back while the
  // player returns to the game.
  Invoke(&AdmobRewardDirector::OffShowingReward, kShowingClearSeconds);
  CreateAndLoadRewardedAd();
}

void AdmobRewardDirector::OffShowingReward() { showingReward = false; }

void AdmobRewardDirector::HandleRewardedAdFailedToShow(const std::string& error) {
  engine::Log::Warning("Rewarded ad failed to show: " + error);
}
