/*
 * Answers the app's device and screen questions, plays haptics, makes identifiers and opens web
 * pages through one component that outlives scene changes. Instance() creates that component on
 * demand and Awake registers it in mInstance, which later calls return while it is alive. The
 * screen tests build on one another: the model check serves the iPad, notch and mini tests, and
 * the height-to-width ratio serves the tablet test. Haptic switches and the player's id are read
 * through settings at the time of the call.
 */
#include "core/KbCommonAction.h"

#include <array>
#include <utility>

#include "core/SettingsKeys.h"
#include "engine/core/Application.h"
#include "engine/services/BuildConfig.h"
#include "engine/device/Device.h"
#include "engine/core/GameObject.h"
#include "engine/device/Haptics.h"
#include "engine/services/SecureRandom.h"
#include "engine/device/Screen.h"
#include "engine/services/SettingsStore.h"

using engine::Device;
using engine::RuntimePlatform;
using engine::SettingsStore;

engine::Ref<KbCommonAction> KbCommonAction::mInstance;

namespace {

// Screens of notched or home-indicator iPhones, both orientations, as the device reports them.
constexpr std::array<std::pair<int, int>, 15> kSafeAreaScreens{{
    {1125, 2436}, {2436, 1125}, {1242, 2688}, {2688, 1242}, {828, 1792},
    {1792, 828},  {1170, 2532}, {1284, 2778}, {2778, 1284}, {1080, 2340},
    {2340, 1080}, {1179, 2556}, {2556, 1179}, {1290, 2796}, {2796, 1290},
}};

// Matches "iPad" anywhere in the model string, so an identifier such as "iPad13,4" counts.
bool ModelIsIPad() { return Device::Current().model().find("iPad") != std::string::npos; }

}  // namespace

KbCommonAction* KbCommonAction::Instance() {
  // A registered component that is no longer alive is passed over, and a new object is built in
  // its place.
  if (auto* live = mInstance.get(); live && live->alive()) return live;
  engine::GameObject* object = engine::GameObject::Create("KbCommonAction");
  engine::GameObject::DontDestroyOnLoad(object);
  return object->AddComponent<KbCommonAction>();
}

void KbCommonAction::Awake() {
  // The later of two live components gives way. Returning here keeps mInstance on the first one.
  if (auto* live = mInstance.get(); live && live != this && live->alive()) {
    engine::GameObject::Destroy(this);
    return;
  }
  mInstance = this;
}

void KbCommonAction::ButtonPressedHaptic() {
  if (ReadSetting(SettingsKeys::haptic) == 1) engine::Haptics::Play(engine::HapticFeedback::Selection);
}

void KbCommonAction::HapticAction(int hapticType) {
  if (Device::Current().platform() != RuntimePlatform::IPhonePlayer) return;
  if (ReadSetting(SettingsKeys::isUseHaptic) != 1) return;
  // The range is tested before the cast, so -1 or 8 plays nothing instead of becoming an enum
  // value outside 0 to 7.
  if (hapticType < 0 || hapticType > 7) return;
  engine::Haptics::Play(static_cast<engine::HapticFeedback>(hapticType));
}

float KbCommonAction::GetScreenTateYokoRation() {
  // Both sides become floats before dividing: 2436 over 1125 gives about 2.17, where integer
  // division would give 2.
  return static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width());
}

// A 1536 by 2048 screen gives 1.33 and counts as a tablet whatever the model; 1125 by 2436 counts
// only on an iPad.
bool KbCommonAction::isTablet() { return isIPad() || GetScreenTateYokoRation() < 1.45f; }

bool KbCommonAction::isIPad() { return ModelIsIPad(); }

bool KbCommonAction::iphonex() {
  if (ModelIsIPad()) return false;
  const int w = engine::Screen::width(), h = engine::Screen::height();
  for (const auto& [sw, sh] : kSafeAreaScreens) {
    if (sw == w && sh == h) return true;
  }
  const float screenHeight = static_cast<float>(h);
  const float safeHeight = engine::Screen::safeArea().height;
  // A size missing from the table is judged by its safe area. Losing 0, 20 or 40 of the height
  // means no notch, so 1294 safe out of 1334 gives false; another loss gives true.
  return !(safeHeight == screenHeight || safeHeight == screenHeight - 20 || safeHeight == screenHeight - 40);
}

bool KbCommonAction::isIPhoneMini() {
  if (ModelIsIPad() || Device::Current().platform() != RuntimePlatform::IPhonePlayer) return false;
  const int w = engine::Screen::width(), h = engine::Screen::height();
  return w == 1080 && (h == 2338 || h == 2340);
}

std::string KbCommonAction::GenerateRandomStr(int length) {
  // Only credentials and ids are made here, so they come from the system's generator: the game's
  // own generator is seeded from recordings and would let anyone holding one rebuild them.
  return engine::SecureRandom::RandomStr(length, passwordChars);
}

std::string KbCommonAction::GenerateGameID() {
  std::string id = ReadSetting(SettingsKeys::gameuserid);
  if (id.empty()) {
    // Runs only while no id is stored. Saving it at once makes later calls return the same 16
    // characters.
    id = GenerateRandomStr(16);
    WriteSetting(SettingsKeys::gameuserid, id);
  }
  return id;
}

void KbCommonAction::OpenStorePage() {
  const auto platform = Device::Current().platform();
  if (platform == RuntimePlatform::IPhonePlayer) {
    engine::Application::OpenURL(engine::BuildConfig::Instance().GetString("storePageUrlIos", ""));
  } else if (platform == RuntimePlatform::Android) {
    engine::Application::OpenURL(engine::BuildConfig::Instance().GetString("storePageUrlAndroid", ""));
  }
}

void KbCommonAction::OpenPrivacyPolicy() {
  engine::Application::OpenURL(engine::BuildConfig::Instance().GetString("privacyPolicyUrl", ""));
}

void KbCommonAction::OpenMyTwitter() {
  engine::Application::OpenURL(engine::BuildConfig::Instance().GetString("socialPageUrl", ""));
}
