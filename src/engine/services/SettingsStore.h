#pragma once

// engine/services: the app-wide services behind static accessors: stored settings, build
// configuration, log, random generators, the HTTP client interface and its routine awaiter
// (WebRequest), audio sources and backend, and the player service interface. It may use
// engine/core and engine/time; platform/ supplies the real clients and backends.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// The persistent typed key-value store of the player's choices and counters.
//
// Values live in memory; Save() writes them to one JSON file in the data folder, replacing the old
// file atomically so a crash at any moment leaves either the previous or the new contents. The
// file is private to the user (mode 0600) because it holds account credentials. A file that cannot
// be read or parsed, or that is larger than kMaxFileBytes, is renamed aside (never overwritten) and
// the store starts empty. A readable file with some unreadable values keeps every other value; the
// bad ones are dropped and a copy of the file as it was is kept beside it.
// Game-thread only (SaveInBackground hands the disk work to a thread of the store's own).
class SettingsStore {
 public:
  static constexpr const char* kFileName = "settings.json";
  // Generous for a few hundred short values.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

  // A store kept in memory only; Save() writes nothing.
  SettingsStore();
  // A store backed by the given file, loaded at once (a missing file is a first launch).
  explicit SettingsStore(std::filesystem::path filePath);
  // Waits for background saves still running.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The store of a data folder (created, private to the user, when absent).
  static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& dataDir);

  // The current runtime's store. Until the app installs one it is a memory-only store.
  static SettingsStore& Instance();
  // Replaces the app-wide store (nullptr installs a fresh memory-only one). References obtained
  // from Instance() before the call are no longer valid.
  static void SetInstance(std::unique_ptr<SettingsStore> store);

  // A read of an absent key, or of a key stored with another type, returns the default.
  int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  bool GetBool(const std::string& key, bool defaultValue = false) const;

  void SetInt(const std::string& key, int32_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  void SetBool(const std::string& key, bool value);

  bool HasKey(const std::string& key) const;

  // Writes the file now when anything changed since the last save; a store without changes
  // touches nothing. Returns false (and logs, and tells the failure listener) when the file could
  // not be written; the changes stay pending for the next attempt.
  bool Save();
  // The same write as Save(), equally safe, on the store's writer thread, so the game thread does
  // not wait for the disk. The values are taken as they are now; writes reach the disk in the
  // order they were asked for, and Save() waits for those still running before it writes. A
  // failed write is logged and told to the failure listener by the next PollBackgroundSaves() or
  // save on the game thread, and the values count as unsaved again.
  void SaveInBackground();
  // Reports background writes that failed since the last call (the engine calls it every frame).
  void PollBackgroundSaves();
  // Blocks until every background write asked for so far is on disk or has failed.
  void WaitForBackgroundSaves();
  // Told the data folder at every failed save of this run, whichever store failed; the game uses
  // it to tell the player. Pass {} to remove.
  using SaveFailureListener = std::function<void(const std::filesystem::path& folder)>;
  static void SetSaveFailureListener(SaveFailureListener listener);
  bool Dirty() const { return dirty_; }

  // Every stored value by key, for --print-settings.
  nlohmann::json AllAsJson() const;

  const std::filesystem::path& FilePath() const { return filePath_; }
  // Where a damaged file was moved (or copied, when only some values were lost) at load; empty
  // when the load was clean.
  const std::filesystem::path& SetAsidePath() const { return setAsidePath_; }

  using Value = std::variant<int32_t, float, std::string, bool>;

 private:
  void Load();
  // The keys that had to be dropped, or nothing when the file as a whole cannot be read.
  std::optional<std::vector<std::string>> ParseDocument(const std::string& text);
  void SetAside(const std::string& reason);
  void KeepDamagedCopy(const std::vector<std::string>& droppedKeys);
  std::filesystem::path DamagedCopyPath() const;
  void ReportSaveFailure() const;
  // What both saves check first: whether anything needs writing and whether it may be written.
  enum class SaveStart { NothingToWrite, Blocked, Write };
  SaveStart StartSave();
  void RemoveStaleTemporaries() const;
  std::string Serialize() const;
  struct WriteOutcome {
    std::string error;    // empty when the new file is in place
    std::string warning;  // in place, but the folder could not be synced
  };
  // Touches nothing but the file system and filePath_, so the writer thread may call it.
  WriteOutcome WriteAtomically(const std::string& contents) const;
  // Logs the outcome on the game thread; true when the file was written.
  bool Reported(const WriteOutcome& outcome) const;
  class BackgroundWriter;
  void Put(const std::string& key, Value value);
  template <typename T>
  const T* Find(const std::string& key, const char* typeName) const;

  std::filesystem::path filePath_;
  std::filesystem::path setAsidePath_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
  // Set when a damaged file could not be moved aside: saving would destroy it.
  bool saveBlocked_ = false;
  std::unique_ptr<BackgroundWriter> writer_;  // made at the first background save
};

}  // namespace engine
