#pragma once

#include <cstdint>
#include <string>

#include "core/GroundMode.h"
#include "engine/services/SettingsStore.h"

// Every key of the stored-settings store, with its type and the value a read of an absent key
// gives. Code reads and writes stored settings only through these constants (ReadSetting and
// WriteSetting below), so a key's spelling, type and default live in one place. A constant is
// named exactly like its key; keys differ by case alone in places ("playCount" and "PlayCount").
//
// To add a key: one line in the table, named like the key, typed int32_t, float, bool or
// const char* (a string).
template <typename T>
struct SettingKey {
  const char* name;
  T defaultValue;
};

namespace SettingsKeys {

// Sound and controls, set on the settings screen.
inline constexpr SettingKey<float> BGMVolume{"BGMVolume", 1.0f};      // music, 0 to 1
inline constexpr SettingKey<float> SoundVolume{"SoundVolume", 1.0f};  // effects, 0 to 1
inline constexpr SettingKey<int32_t> haptic{"haptic", 1};             // 1 button haptics on
inline constexpr SettingKey<int32_t> isUseHaptic{"isUseHaptic", 1};   // gate of typed haptics
inline constexpr SettingKey<int32_t> RotateModeSelect{"RotateModeSelect", 1};  // 1 tap, 2 hold
// Ground mode and camera zoom, set on the title screen and the zoom screen.
inline constexpr SettingKey<int32_t> GroundModeSelect{"GroundModeSelect", 1};  // 1 normal, 2 small
// The default is the device's own camera size, which readers pass to ReadSetting themselves.
inline constexpr SettingKey<float> OrthographicSize{"OrthographicSize", 0.0f};

// Records and totals, one set per ground mode (see RecordKeysOf).
inline constexpr SettingKey<int32_t> highscorekey_new{"highscorekey_new", 0};
inline constexpr SettingKey<float> highscorekeyheight{"highscorekeyheight", 0.0f};  // metres
inline constexpr SettingKey<int32_t> highscorekey_new_small{"highscorekey_new_small", 0};
inline constexpr SettingKey<float> highscorekeyheight_small{"highscorekeyheight_small", 0.0f};
inline constexpr SettingKey<int32_t> highscorekey{"highscorekey", 0};  // a best count of old builds
inline constexpr SettingKey<int32_t> playcount_new{"playcount_new", 0};
inline constexpr SettingKey<int32_t> playcount_new_small{"playcount_new_small", 0};
inline constexpr SettingKey<int32_t> total_animal_count{"total_animal_count", 0};
inline constexpr SettingKey<int32_t> total_animal_count_small{"total_animal_count_small", 0};
inline constexpr SettingKey<float> total_animal_height{"total_animal_height", 0.0f};
inline constexpr SettingKey<float> total_animal_height_small{"total_animal_height_small", 0.0f};

// Counters of games and the rhythm of ads and review prompts.
inline constexpr SettingKey<int32_t> playCount{"playCount", 0};  // entries into the game scene
inline constexpr SettingKey<int32_t> PlayCount{"PlayCount", 0};  // read by the consent pre-prompt
inline constexpr SettingKey<int32_t> playcount_ad{"playcount_ad", 0};
inline constexpr SettingKey<int32_t> CountRateAlert{"CountRateAlert", 0};
inline constexpr SettingKey<int32_t> RewardChangeCount{"RewardChangeCount", 0};
inline constexpr SettingKey<int32_t> WatchChangeRewardAdCount{"WatchChangeRewardAdCount", 0};
inline constexpr SettingKey<int32_t> admob_interstitial_playing{"admob_interstitial_playing", 0};
inline constexpr SettingKey<int32_t> AdmobInterShowing{"AdmobInterShowing", 0};  // written only

// Identities and accounts. The score-server password is a credential: never logged or shown.
inline constexpr SettingKey<const char*> gameuserid{"gameuserid", ""};
inline constexpr SettingKey<const char*> scoreserverid{"scoreserverid", ""};
inline constexpr SettingKey<const char*> scoreserverpassword{"scoreserverpassword", ""};
// The leaderboard view reads "" when absent; score submission passes "No name" itself.
inline constexpr SettingKey<const char*> userdisplayname{"userdisplayname", ""};
inline constexpr SettingKey<const char*> zpplayfabid2{"zpplayfabid2", ""};

// Copied from the leaderboard service and the remote configuration.
inline constexpr SettingKey<bool> leaderboard_ban{"leaderboard_ban", false};
inline constexpr SettingKey<bool> name_ban{"name_ban", false};
inline constexpr SettingKey<int32_t> stop_dailyrank{"stop_dailyrank", 0};  // 1 stops score traffic
inline constexpr SettingKey<bool> requireupdate{"requireupdate", false};
inline constexpr SettingKey<int32_t> RequireUpdate{"RequireUpdate", 0};            // written only
inline constexpr SettingKey<bool> latestversion{"latestversion", true};            // written only
inline constexpr SettingKey<bool> latestVersionJsonSetting{"latestVersionJsonSetting", false};  // written only

// News panel and push notifications.
inline constexpr SettingKey<int32_t> news{"news", 0};  // written only
inline constexpr SettingKey<int32_t> FirebaseLaunch{"FirebaseLaunch", 0};
inline constexpr SettingKey<const char*> FirebaseToken{"FirebaseToken", ""};  // written only
// The player's answer to the tracking prompt of iPhone profiles (0 not asked, 2 denied, 3 allowed);
// kept by the desktop binding of that prompt, which spells it itself (platforms sit below the game).
inline constexpr SettingKey<int32_t> trackingAuthorizationStatus{"trackingAuthorizationStatus", 0};

}  // namespace SettingsKeys

// The record and total keys of one ground mode.
struct RecordKeys {
  SettingKey<int32_t> bestCount;
  SettingKey<float> bestHeight;
  SettingKey<int32_t> games;
  SettingKey<int32_t> totalAnimals;
  SettingKey<float> totalMetres;
};

inline constexpr RecordKeys kNormalRecordKeys{
    SettingsKeys::highscorekey_new, SettingsKeys::highscorekeyheight, SettingsKeys::playcount_new,
    SettingsKeys::total_animal_count, SettingsKeys::total_animal_height};
inline constexpr RecordKeys kSmallRecordKeys{
    SettingsKeys::highscorekey_new_small, SettingsKeys::highscorekeyheight_small,
    SettingsKeys::playcount_new_small, SettingsKeys::total_animal_count_small,
    SettingsKeys::total_animal_height_small};

inline const RecordKeys& RecordKeysOf(GroundMode mode) {
  return mode == GroundMode::Small ? kSmallRecordKeys : kNormalRecordKeys;
}

// The stored value of a key in the app's store, or the key's default when absent (or a default of
// the caller's own where the right one is only known at run time).
inline int32_t ReadSetting(const SettingKey<int32_t>& key) {
  return engine::SettingsStore::Instance().GetInt(key.name, key.defaultValue);
}
inline float ReadSetting(const SettingKey<float>& key, float fallback) {
  return engine::SettingsStore::Instance().GetFloat(key.name, fallback);
}
inline float ReadSetting(const SettingKey<float>& key) { return ReadSetting(key, key.defaultValue); }
inline bool ReadSetting(const SettingKey<bool>& key) {
  return engine::SettingsStore::Instance().GetBool(key.name, key.defaultValue);
}
inline std::string ReadSetting(const SettingKey<const char*>& key, const std::string& fallback) {
  return engine::SettingsStore::Instance().GetString(key.name, fallback);
}
inline std::string ReadSetting(const SettingKey<const char*>& key) { return ReadSetting(key, key.defaultValue); }

inline void WriteSetting(const SettingKey<int32_t>& key, int32_t value) {
  engine::SettingsStore::Instance().SetInt(key.name, value);
}
inline void WriteSetting(const SettingKey<float>& key, float value) {
  engine::SettingsStore::Instance().SetFloat(key.name, value);
}
inline void WriteSetting(const SettingKey<bool>& key, bool value) {
  engine::SettingsStore::Instance().SetBool(key.name, value);
}
inline void WriteSetting(const SettingKey<const char*>& key, const std::string& value) {
  engine::SettingsStore::Instance().SetString(key.name, value);
}
