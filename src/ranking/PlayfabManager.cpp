/*
 * Keeps the game's one link to the player service: it logs in with a stored identifier, posts
 * finished results and sends the display name. A successful login records the player id and then
 * fetches title data and user data, whose values are written to the settings, where other code
 * reads them. Calls return at once and their answers arrive later; those that touch the manager
 * pass through ForManager, which drops them if it is gone. The leaderboard panel relies on
 * successLogin and myplayfabid, so it has nothing to list until the login has come through.
 */
#include "ranking/PlayfabManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "core/KbCommonAction.h"
#include "core/SettingsKeys.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/device/Device.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/Log.h"
#include "engine/services/SecureRandom.h"
#include "engine/services/SettingsStore.h"
#include "ranking/ScoreSenderObject.h"

using engine::Log;
using engine::SettingsStore;

engine::Ref<PlayfabManager> PlayfabManager::mInstance;
const std::string PlayfabManager::passwordChars = KbCommonAction::passwordChars;

namespace {

// The four statistics one result is posted to. The names have to stay equal to those
// PlayfabLeaderboardManager::ReturnLeaderboardName builds.
struct GroundStatistics {
  const char* heightAll;
  const char* heightMonth;
  const char* countAll;
  const char* countMonth;
};
constexpr GroundStatistics kNormalStatistics{"TowerHeight_All", "TowerHeight_Month", "TowerCount_All",
                                             "TowerCount_Month"};
constexpr GroundStatistics kSmallStatistics{"TowerHeightGroundSmall_All", "TowerHeightGroundSmall_Month",
                                            "TowerCountGroundSmall_All", "TowerCountGroundSmall_Month"};

// Returns a view into the caller's text, which must outlive it. The casts are needed because
// isspace is undefined for negative char values, which bytes outside ASCII can be. Text of nothing
// but whitespace ends up empty.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// Answers for the manager, dropped if it is gone by the time they arrive.
template <class T, class Handler>
engine::PlayerService::Reply<T> ForManager(PlayfabManager* manager, Handler handler) {
  // Passes the manager to the handler as an argument, so handlers need no captured this that could
  // outlive its object.
  return [ref = engine::Ref<PlayfabManager>(manager), handler](engine::ServiceResult<T> result) {
    if (ref && ref->alive()) handler(*ref, result);
  };
}

}  // namespace

// A registered manager that is no longer alive is replaced by a new one. Registration itself
// happens in Awake, not here.
PlayfabManager* PlayfabManager::Instance() {
  if (auto* live = mInstance.get(); live && live->alive()) return live;
  engine::GameObject* object = engine::GameObject::Create("PlayfabManager");
  engine::GameObject::DontDestroyOnLoad(object);
  return object->AddComponent<PlayfabManager>();
}

void PlayfabManager::Awake() {
  // The first live manager stays. A later one removes itself and leaves mInstance alone, so
  // pointers handed out by Instance stay right.
  if (auto* live = mInstance.get(); live && live != this && live->alive()) {
    engine::GameObject::Destroy(this);
    return;
  }
  mInstance = this;
}

// A service set on the manager takes precedence over the default one. The result can be null, so
// callers check it.
engine::PlayerService* PlayfabManager::Service() const {
  return service ? service : engine::PlayerService::Default();
}

void PlayfabManager::LoginPlayfab() {
  engine::PlayerService* client = Service();
  if (!client) {
    OnLoginFailure("no player service");
    return;
  }
  // A call while logged in sends nothing, so title data and user data are not fetched a second
  // time.
  if (client->IsLoggedIn()) return;
  client->LoginWithCustomId(GetAndGenerateIDForPlayfab(), true,
                            ForManager<engine::PlayerLogin>(this, [](PlayfabManager& self, const auto& result) {
                              if (result.ok()) self.OnLoginSuccess(*result.value);
                              else self.OnLoginFailure(result.error);
                            }));
}

// The first run finds the setting empty and draws an identifier; later runs return the stored one
// and so reach the same account.
std::string PlayfabManager::GetAndGenerateIDForPlayfab() {
  std::string id = ReadSetting(SettingsKeys::zpplayfabid2);
  if (!id.empty()) return id;
  id = GenerateRandomStr_v2(kCustomIdLength);
  WriteSetting(SettingsKeys::zpplayfabid2, id);
  // Saved at once: the account on the service is reachable only through this identifier.
  SettingsStore::Instance().Save();
  return id;
}

std::string PlayfabManager::GenerateRandomStr_v2(int length) {
  // A credential: drawn from the system's generator, never from the seedable game generator.
  return engine::SecureRandom::RandomStr(length, passwordChars);
}

std::vector<engine::StatisticValue> PlayfabManager::ResultStatistics(GroundMode mode, float towerHeight,
                                                                     int towerCount) {
  // Any mode other than Small posts to the normal boards.
  const GroundStatistics& names = mode == GroundMode::Small ? kSmallStatistics : kNormalStatistics;
  const int32_t height = ScoreSenderObject::HeightHundredths(towerHeight);
  // The all-time and monthly boards get the same values, and nothing here compares them with
  // earlier results. Heights go out in hundredths, which RateText in the leaderboard panel divides
  // by 100 again.
  return {{names.heightAll, height}, {names.heightMonth, height}, {names.countAll, towerCount},
          {names.countMonth, towerCount}};
}

// Without a service the result is dropped and not kept for later. The callback uses nothing of the
// manager, so it needs no ForManager.
void PlayfabManager::PostScoreToLeaderboardPlayfab(float towerHeight, int towerCount) {
  engine::PlayerService* client = Service();
  if (!client) return;
  client->UpdateStatistics(ResultStatistics(KbCommonAction::Instance()->groundMode, towerHeight, towerCount),
                           [](const engine::ServiceResult<engine::ServiceDone>& result) {
                             if (result.ok()) Log::Message("PlayfabManager: result posted");
                             else Log::Warning("PlayfabManager: posting the result failed: " + result.error);
                           });
}

// Expects a name already cleaned by CleanedDisplayName. That form is also what gets stored, so
// "Al" comes back into the name field with its three padding spaces.
void PlayfabManager::UpdateUserTitleDisplayNameRequest(const std::string& newname) {
  // Stored before the answer: the view shows what the player typed even if the service refuses it.
  WriteSetting(SettingsKeys::userdisplayname, newname);
  engine::PlayerService* client = Service();
  if (!client) return;
  client->UpdateDisplayName(newname, [](const engine::ServiceResult<std::string>& result) {
    if (result.ok()) Log::Message("PlayfabManager: display name is now " + *result.value);
    else Log::Warning("PlayfabManager: display name refused: " + result.error);
  });
}

void PlayfabManager::GoToStorePage() {
  const auto platform = engine::Device::Current().platform();
  const char* key = platform == engine::RuntimePlatform::IPhonePlayer ? "storePageUrlIos"
                    : platform == engine::RuntimePlatform::Android    ? "storePageUrlAndroid"
                                                                      : nullptr;
  // Platforms other than the two above have no store page key and do nothing, as does a build
  // whose configuration leaves the address empty.
  if (!key) return;
  const std::string url = engine::BuildConfig::Instance().GetString(key, "");
  if (!url.empty()) engine::Application::OpenURL(url);
}

void PlayfabManager::OnLoginSuccess(const engine::PlayerLogin& result) {
  // The panel's Update watches this flag and then lists the board, and it needs myplayfabid to
  // find the player's row, so both are set in the same call.
  successLogin = true;
  myplayfabid = result.playerId;
  Log::Message("PlayfabManager: logged in");
  ClientGetTitleData();
  ClientGetUserData();
}

// Nothing here tries again; an open panel stays offline until another LoginPlayfab call succeeds.
void PlayfabManager::OnLoginFailure(const std::string& error) {
  successLogin = false;
  Log::Warning("PlayfabManager: login failed: " + error);
}

void PlayfabManager::ClientGetTitleData() {
  if (!Service()) return;
  Service()->GetTitleData(ForManager<engine::PlayerService::TitleData>(this, [](PlayfabManager& self, const auto& result) {
    if (result.ok()) self.OnTitleData(*result.value);
    else Log::Warning("PlayfabManager: title data failed: " + result.error);
  }));
}

// The two keys are handled independently, so an unreadable value in one does not stop the other. A
// missing or unreadable value leaves the setting from an earlier run in force.
void PlayfabManager::OnTitleData(const engine::PlayerService::TitleData& data) {
  // Every platform other than iPhone reads the Android key.
  const bool ios = engine::Device::Current().platform() == engine::RuntimePlatform::IPhonePlayer;
  if (auto it = data.find(ios ? "require_version_ios" : "require_version_android"); it != data.end()) {
    if (auto version = ParseVersion(it->second)) CheckAppUpdateVersion(*version);
    else Log::Warning("PlayfabManager: the minimum version is not a number; ignored");
  }
  if (auto it = data.find(SettingsKeys::stop_dailyrank.name); it != data.end()) {
    // Stored as a number because the score server code tests this setting for 1.
    if (auto stop = ParseBooleanText(it->second)) WriteSetting(SettingsKeys::stop_dailyrank, *stop ? 1 : 0);
    else Log::Warning("PlayfabManager: stop_dailyrank is not true or false; ignored");
  }
}

void PlayfabManager::ClientGetUserData() {
  if (!Service()) return;
  Service()->GetUserData(ForManager<engine::PlayerService::UserData>(this, [](PlayfabManager& self, const auto& result) {
    if (result.ok()) self.OnUserData(*result.value);
    else Log::Warning("PlayfabManager: user data failed: " + result.error);
  }));
}

void PlayfabManager::OnUserData(const engine::PlayerService::UserData& data) {
  // An answer without data leaves both stored flags as they were, and so does a missing key below.
  // A ban therefore lasts until the service sends another value for it.
  if (!data) return;
  for (const SettingKey<bool>& flag : {SettingsKeys::leaderboard_ban, SettingsKeys::name_ban}) {
    const auto it = data->find(flag.name);
    if (it == data->end()) continue;
    // Only the exact text sets a flag; anything else, even "True", clears it.
    WriteSetting(flag, it->second.value && *it->second.value == "true");
  }
}

void PlayfabManager::CheckAppUpdateVersion(float requireVersion) {
  const auto build = BuildVersion();
  if (!build) {
    Log::Error("PlayfabManager: the build version is not a number; update check skipped");
    return;
  }
  // Written on every check, so the flag clears itself after an update. Build 2.1 against a
  // required 2.2 sets it; build 2.2 against 2.2 clears it.
  WriteSetting(SettingsKeys::requireupdate, *build < requireVersion);
}

std::optional<float> PlayfabManager::BuildVersion() { return ParseVersion(engine::Device::appVersion()); }

// Reads the version as one decimal number, not as parts: "2.10" equals 2.1 and is lower than 2.9,
// and " 2.1 " is accepted once trimmed.
std::optional<float> PlayfabManager::ParseVersion(std::string_view text) {
  text = Trimmed(text);
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-' ||
                        text.front() == '.')) {
    return std::nullopt;  // also keeps out "inf" and "nan"
  }
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // The whole text must be used up: "1.2.3" stops at the second point and is refused. The isfinite
  // test is still needed because "-inf" gets past the first-character check.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<bool> PlayfabManager::ParseBooleanText(std::string_view text) {
  text = Trimmed(text);
  // Only the text is lowered, so the words passed in must be lower case. Comparing both ranges to
  // their ends makes the lengths count too: " True " matches after trimming, "tru" does not, and
  // "1" ends as nullopt. The flags in OnUserData are stricter and do not use this.
  auto equalsIgnoringCase = [text](std::string_view word) {
    return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == b;
    });
  };
  if (equalsIgnoringCase("true")) return true;
  if (equalsIgnoringCase("false")) return false;
  return std::nullopt;
}
