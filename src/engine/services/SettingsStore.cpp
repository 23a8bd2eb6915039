/*
 * Keeps typed settings in memory and stores them as one versioned JSON file. Loading drops single
 * entries it cannot decode and moves a wholly unusable file aside. Setters change memory only and
 * mark it dirty; a save turns the values into text and swaps it in through a temporary file, on
 * the calling thread or on a writer thread. The writer thread works on finished text and the file
 * path alone, so the values and flags stay with the calling thread, which collects the results of
 * background writes at its next save or poll.
 */
#include "engine/services/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/services/Log.h"

namespace engine {
namespace {

// ParseDocument refuses any other number and Load then sets the file aside, so raising this alone
// makes players start from defaults.
constexpr int kFormatVersion = 1;

// The order must match the alternatives of the variant. The names are also the "t" tags in the
// file, so renaming one makes stored entries of that type unreadable.
const char* TypeName(size_t index) {
  static const char* names[] = {"int", "float", "string", "bool"};
  return index < 4 ? names[index] : "?";
}

// Reads errno as it is now, so call it before anything else can change it.
std::string ErrnoText() { return std::strerror(errno); }

// JSON has no infinities or NaN; those are kept as strings so a stored float always comes back.
nlohmann::json EncodeFloat(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The double holds the float exactly and the writer prints doubles so they read back exactly.
  return static_cast<double>(value);
}

bool DecodeFloat(const nlohmann::json& v, float& out) {
  if (v.is_number()) {
    double d = v.get<double>();
    // 1e39 is finite as a double but above the largest float, about 3.4e38; converting it would be
    // undefined, so it is refused.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
  }
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "nan") out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "inf") out = std::numeric_limits<float>::infinity();
    else if (s == "-inf") out = -std::numeric_limits<float>::infinity();
    else return false;
    return true;
  }
  return false;
}

// For people reading --print-settings: the shortest decimal that names the float (0.1, not
// 0.100000001490116).
nlohmann::json DisplayFloat(float value) {
  if (!std::isfinite(value)) return EncodeFloat(value);
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating null, so the text goes through a string before strtod reads it.
  return std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
}

bool SameValue(const std::variant<int32_t, float, std::string, bool>& a,
               const std::variant<int32_t, float, std::string, bool>& b) {
  // The type is part of the value: int 1 and float 1 count as different.
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    // Bitwise, so that a NaN is "unchanged" and 0 -> -0 still counts as a change.
    float fb = std::get<float>(b);
    return std::memcmp(fa, &fb, sizeof fb) == 0;
  }
  return a == b;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
  return buffer;
}

// Part of the run, like the store itself: a test's listener goes with its runtime.
struct SaveFailureSlotState {
  SettingsStore::SaveFailureListener listener;
};

// Gives a reference into the current Runtime's part, so reading and replacing the listener use the
// same slot.
SettingsStore::SaveFailureListener& SaveFailureSlot() { return Runtime::Current().Part<SaveFailureSlotState>().listener; }

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::filesystem::path filePath) : filePath_(std::move(filePath)) { Load(); }

SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path& dataDir) {
  std::error_code ec;
  if (!std::filesystem::exists(dataDir, ec)) {
    // True only when the folder was created by this call, so an existing folder keeps the
    // permissions it has.
    if (std::filesystem::create_directories(dataDir, ec)) {
      std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
    }
    if (ec) Log::Error("Settings folder " + dataDir.string() + " could not be created: " + ec.message());
  }
  // A store is returned even when the folder could not be made; it then works from memory and its
  // saves report the failure.
  return std::make_unique<SettingsStore>(dataDir / kFileName);
}

SettingsStore& SettingsStore::Instance() { return Runtime::Current().settings(); }

void SettingsStore::SetInstance(std::unique_ptr<SettingsStore> store) { Runtime::Current().SetSettings(std::move(store)); }

// Gives null both for a missing key and for a value of another type; nothing is converted, so an
// int read through GetFloat yields the default. The pointer leads into values_ and must not be
// kept across changes.
template <typename T>
const T* SettingsStore::Find(const std::string& key, const char* typeName) const {
  auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  const T* value = std::get_if<T>(&it->second);
  if (!value) {
    Log::Warning("Setting \"" + key + "\" is stored as " + TypeName(it->second.index()) + ", read as " +
                 typeName + "; the default is used");
  }
  return value;
}

int32_t SettingsStore::GetInt(const std::string& key, int32_t defaultValue) const {
  const auto* v = Find<int32_t>(key, "int");
  return v ? *v : defaultValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
  const auto* v = Find<float>(key, "float");
  return v ? *v : defaultValue;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) const {
  const auto* v = Find<std::string>(key, "string");
  return v ? *v : defaultValue;
}

bool SettingsStore::GetBool(const std::string& key, bool defaultValue) const {
  const auto* v = Find<bool>(key, "bool");
  return v ? *v : defaultValue;
}

void SettingsStore::SetInt(const std::string& key, int32_t value) { Put(key, value); }
void SettingsStore::SetFloat(const std::string& key, float value) { Put(key, value); }
void SettingsStore::SetString(const std::string& key, const std::string& value) { Put(key, value); }
void SettingsStore::SetBool(const std::string& key, bool value) { Put(key, value); }

// True whatever the stored type, so a getter of another type may still return its default.
bool SettingsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void SettingsStore::Put(const std::string& key, Value value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    // An equal value leaves dirty_ as it is, so setting the same thing repeatedly causes no write.
    if (SameValue(it->second, value)) return;
    if (it->second.index() != value.index()) {
      Log::Warning("Setting \"" + key + "\" changes type from " + TypeName(it->second.index()) + " to " +
                   TypeName(value.index()));
    }
    it->second = std::move(value);
  } else {
    values_.emplace(key, std::move(value));
  }
  dirty_ = true;
}

// Plain names and values for display, without the version and type tags that ParseDocument needs;
// Serialize writes the form that can be loaded.
nlohmann::json SettingsStore::AllAsJson() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, float>) out[key] = DisplayFloat(v);
          else out[key] = v;
        },
        value);
  }
  return out;
}

// Each entry carries its type: int 5 becomes {"t": "int", "v": 5}. The tag is what tells the
// string "inf" from an infinite float, which is also written as "inf".
std::string SettingsStore::Serialize() const {
  nlohmann::json entries = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    nlohmann::json entry = {{"t", TypeName(value.index())}};
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, float>) entry["v"] = EncodeFloat(v);
          else entry["v"] = v;
        },
        value);
    entries[key] = std::move(entry);
  }
  nlohmann::json document = {{"version", kFormatVersion}, {"values", std::move(entries)}};
  // Bytes that are not UTF-8 cannot go into JSON; replacing them beats refusing to save at all.
  return document.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

namespace {

// One stored entry, or nothing when it cannot be read as the type it names.
std::optional<SettingsStore::Value> DecodeEntry(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  auto type = entry.find("t");
  auto v = entry.find("v");
  if (type == entry.end() || v == entry.end() || !type->is_string()) return std::nullopt;
  const auto& t = type->get_ref<const std::string&>();
  if (t == "int") {
    if (!v->is_number_integer()) return std::nullopt;
    // Must come before the signed conversion: 18446744073709551615 would turn into -1 there and
    // pass the range check as a valid int.
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
    auto n = v->get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(n);
  }
  if (t == "float") {
    float f;
    if (!DecodeFloat(*v, f)) return std::nullopt;
    return f;
  }
  if (t == "string" && v->is_string()) return v->get<std::string>();
  if (t == "bool" && v->is_boolean()) return v->get<bool>();
  return std::nullopt;
}

}  // namespace

// Gives nullopt when the document as a whole is unusable, leaving values_ untouched; otherwise the
// keys that were dropped, an empty list meaning that all were read.
std::optional<std::vector<std::string>> SettingsStore::ParseDocument(const std::string& text) {
  // The false turns exceptions off; bad JSON comes back as a discarded value instead.
  auto document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return std::nullopt;
  auto version = document.find("version");
  auto entries = document.find("values");
  if (version == document.end() || !version->is_number_integer() || *version != kFormatVersion) return std::nullopt;
  if (entries == document.end() || !entries->is_object()) return std::nullopt;

  // One unreadable value costs that value only: the rest (the account among it) is kept.
  std::map<std::string, Value> loaded;
  std::vector<std::string> dropped;
  for (const auto& [key, entry] : entries->items()) {
    if (auto value = DecodeEntry(entry)) {
      loaded.emplace(key, std::move(*value));
    } else {
      dropped.push_back(key);
    }
  }
  values_ = std::move(loaded);
  return dropped;
}

void SettingsStore::Load() {
  RemoveStaleTemporaries();
  int fd = ::open(filePath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;  // first launch (or no folder: saving will say so)
    SetAside("cannot be opened (" + ErrnoText() + ")");
    return;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > static_cast<off_t>(kMaxFileBytes)) {
    // Far beyond anything the game writes; reading it would stall the start for seconds.
    ::close(fd);
    SetAside("is larger than " + std::to_string(kMaxFileBytes) + " bytes");
    return;
  }
  std::string text;
  char buffer[8192];
  bool readFailed = false;
  for (;;) {
    // A read interrupted by a signal (EINTR) matches none of the branches, so the loop simply
    // tries again.
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      readFailed = true;
      break;
    }
  }
  // Taken before close, which may change errno.
  std::string readError = readFailed ? ErrnoText() : "";
  ::close(fd);
  if (readFailed) {
    SetAside("cannot be read (" + readError + ")");
    return;
  }
  const auto dropped = ParseDocument(text);
  if (!dropped) {
    SetAside("is damaged");
  } else if (!dropped->empty()) {
    KeepDamagedCopy(*dropped);
  }
}

// The stamp counts whole seconds, so a second copy within the same second gets -1 after it, the
// next -2. A failing exists check returns false and ends the search with the current name.
std::filesystem::path SettingsStore::DamagedCopyPath() const {
  std::error_code ec;
  std::filesystem::path target = filePath_.string() + ".damaged-" + UtcStamp();
  for (int n = 1; std::filesystem::exists(target, ec); ++n) {
    target = filePath_.string() + ".damaged-" + UtcStamp() + "-" + std::to_string(n);
  }
  return target;
}

// For a file that is readable in part: it is copied, not moved, because the good values are in use
// and the original stays in place until the next save replaces it.
void SettingsStore::KeepDamagedCopy(const std::vector<std::string>& droppedKeys) {
  std::string names;
  for (const auto& key : droppedKeys) names += (names.empty() ? "\"" : ", \"") + key + "\"";
  std::error_code ec;
  const std::filesystem::path target = DamagedCopyPath();
  std::filesystem::copy_file(filePath_, target, ec);
  if (!ec) {
    // An error here also lands in ec, so a copy whose permissions could not be limited to the
    // owner counts as failed.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
  }
  if (ec) {
    // The original must survive until a copy exists: nothing is written this session.
    saveBlocked_ = true;
    Log::Error("Settings file " + filePath_.string() + " has unreadable values (" + names +
               ") and no copy could be made (" + ec.message() + "); not saving this session");
    return;
  }
  setAsidePath_ = target;
  // The next save writes the file without the unreadable values.
  dirty_ = true;
  Log::Warning("Settings file " + filePath_.string() + " has unreadable values (" + names + "), dropped; the file as it was is kept in " +
               target.string());
}

// For a file that is unusable as a whole. dirty_ is not touched, so no new file is written until a
// setter changes something.
void SettingsStore::SetAside(const std::string& reason) {
  values_.clear();
  std::error_code ec;
  const std::filesystem::path target = DamagedCopyPath();
  std::filesystem::rename(filePath_, target, ec);
  if (ec) {
    // The old file still has its name, and a save would rename a new one over it.
    saveBlocked_ = true;
    Log::Error("Settings file " + filePath_.string() + " " + reason + " and could not be moved aside (" +
               ec.message() + "); starting from defaults and not saving this session");
    return;
  }
  setAsidePath_ = target;
  Log::Warning("Settings file " + filePath_.string() + " " + reason + "; moved to " + target.string() +
               "; starting from defaults");
}

void SettingsStore::RemoveStaleTemporaries() const {
  // Left behind only when a save was cut short; the real file is intact then.
  std::error_code ec;
  std::filesystem::path dir = filePath_.parent_path();
  if (dir.empty()) dir = ".";
  // The same prefix that WriteAtomically gives its temporary files; change both together. For
  // a.json it is a.json.tmp-.
  std::string prefix = filePath_.filename().string() + ".tmp-";
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind(prefix, 0) == 0) {
      std::error_code removeError;
      std::filesystem::remove(it->path(), removeError);
    }
  }
}

// Writes a temporary file, syncs it and renames it over the real one, so the path holds either the
// old contents or the new, never half of them. It uses no member but filePath_ and returns its
// messages, which lets the writer thread call it.
SettingsStore::WriteOutcome SettingsStore::WriteAtomically(const std::string& contents) const {
  WriteOutcome outcome;
  // In the same folder as the real file, because rename cannot cross file systems.
  std::string temporary = filePath_.string() + ".tmp-XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  // mkostemp needs a writable, null-terminated name and puts the real characters in place of the
  // X's.
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    outcome.error = "Settings could not be saved: temporary file in " + filePath_.parent_path().string() +
                    " failed (" + ErrnoText() + ")";
    return outcome;
  }
  auto fail = [&](const std::string& step) {
    // Saved first, since close and unlink may overwrite errno.
    std::string error = ErrnoText();
    if (fd >= 0) ::close(fd);
    ::unlink(name.data());
    outcome.error = "Settings could not be saved to " + filePath_.string() + ": " + step + " failed (" + error + ")";
    return outcome;
  };
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) return fail("chmod");
  size_t written = 0;
  while (written < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write");
    }
    // write may take less than asked: if 4096 of 10000 bytes went out, the next call starts at
    // 4096 with 5904 left.
    written += static_cast<size_t>(n);
  }
  // Before the rename, or a power cut could leave the real name on a file whose contents never
  // reached the disk.
  if (::fsync(fd) != 0) return fail("fsync");
  int closing = fd;
  // Marks the descriptor as gone, so that fail does not close it a second time.
  fd = -1;
  if (::close(closing) != 0) return fail("close");
  if (::rename(name.data(), filePath_.c_str()) != 0) return fail("rename");

  // Makes the rename itself durable; the new contents are already in place either way.
  std::string dir = filePath_.parent_path().empty() ? "." : filePath_.parent_path().string();
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0 || ::fsync(dirFd) != 0) {
    // Only a warning: the rename has succeeded, so the save counts as done.
    outcome.warning = "Settings folder " + dir + " could not be synced (" + ErrnoText() + ")";
  }
  if (dirFd >= 0) ::close(dirFd);
  return outcome;
}

// Logs an outcome and tells whether the contents were written; a warning alone still gives true.
bool SettingsStore::Reported(const WriteOutcome& outcome) const {
  if (!outcome.warning.empty()) Log::Warning(outcome.warning);
  if (outcome.error.empty()) return true;
  Log::Error(outcome.error);
  return false;
}

// One thread per store that writes snapshots of the values in the order they were taken. Only
// the newest waiting snapshot is kept: it holds every change of the ones before it.
class SettingsStore::BackgroundWriter {
 public:
  explicit BackgroundWriter(const SettingsStore& store) : store_(store), thread_([this] { Run(); }) {}
  ~BackgroundWriter() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();  // the loop writes what is still waiting before it ends
  }

  void Enqueue(std::string contents) {
    {
      std::lock_guard lock(mutex_);
      // Replaces a snapshot not yet picked up: if B and then C arrive while A is being written,
      // the disk gets A and then C.
      waiting_ = std::move(contents);
    }
    wake_.notify_all();
  }
  void WaitIdle() {
    std::unique_lock lock(mutex_);
    // Both are needed: Run empties waiting_ before it writes, and writing_ covers the time until
    // the file is in place.
    idle_.wait(lock, [this] { return !waiting_ && !writing_; });
  }
  std::vector<WriteOutcome> TakeOutcomes() {
    std::lock_guard lock(mutex_);
    // Empties the list, so each outcome is reported once.
    return std::exchange(outcomes_, {});
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || waiting_; });
      // Tests waiting_ and not stopping_, so a snapshot handed over before the stop is still
      // written and the loop ends on the next pass.
      if (!waiting_) return;
      std::string contents = std::move(*waiting_);
      waiting_.reset();
      writing_ = true;
      // Released during the slow disk work, so Enqueue does not hold up its caller.
      lock.unlock();
      WriteOutcome outcome = store_.WriteAtomically(contents);
      lock.lock();
      writing_ = false;
      if (!outcome.error.empty() || !outcome.warning.empty()) outcomes_.push_back(std::move(outcome));
      idle_.notify_all();
    }
  }

  const SettingsStore& store_;
  // Guards waiting_, writing_, stopping_ and outcomes_.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<std::string> waiting_;
  bool writing_ = false;
  bool stopping_ = false;
  std::vector<WriteOutcome> outcomes_;
  std::thread thread_;  // last: starts once everything above exists
};

// One listener serves every store in the current Runtime; a new one replaces the earlier.
void SettingsStore::SetSaveFailureListener(SaveFailureListener listener) { SaveFailureSlot() = std::move(listener); }

SettingsStore::SaveStart SettingsStore::StartSave() {
  // Comes first because a failed background write sets dirty_ again; checked the other way round,
  // that failure would look like nothing to write.
  PollBackgroundSaves();
  if (!dirty_) return SaveStart::NothingToWrite;
  // A store without a path lives in memory only, and saving it counts as success.
  if (filePath_.empty()) {
    dirty_ = false;
    return SaveStart::NothingToWrite;
  }
  if (saveBlocked_) {
    Log::Error("Settings are not saved: the damaged file " + filePath_.string() + " is still in the way");
    ReportSaveFailure();
    // dirty_ stays set, so each later attempt reports the failure again.
    return SaveStart::Blocked;
  }
  return SaveStart::Write;
}

bool SettingsStore::Save() {
  // A background write still running must not land after this one.
  WaitForBackgroundSaves();
  const SaveStart start = StartSave();
  if (start != SaveStart::Write) return start == SaveStart::NothingToWrite;
  if (!Reported(WriteAtomically(Serialize()))) {
    ReportSaveFailure();
    return false;
  }
  // Cleared only after a successful write, so a failed one is tried again by the next save.
  dirty_ = false;
  return true;
}

void SettingsStore::SaveInBackground() {
  if (StartSave() != SaveStart::Write) return;
  if (!writer_) writer_ = std::make_unique<BackgroundWriter>(*this);
  // The text is made here, on the calling thread, so the writer never reads values_ while a setter
  // changes them.
  writer_->Enqueue(Serialize());
  // Cleared at hand-over, not on completion: later changes mark the store again, and
  // PollBackgroundSaves does so if the write fails.
  dirty_ = false;
}

void SettingsStore::PollBackgroundSaves() {
  if (!writer_) return;
  bool failed = false;
  // Reported runs for every outcome, since |= does not stop early; the listener then hears of the
  // whole batch once.
  for (const WriteOutcome& outcome : writer_->TakeOutcomes()) failed |= !Reported(outcome);
  if (!failed) return;
  // The values on disk are older than the ones in memory: the next save writes them again.
  dirty_ = true;
  ReportSaveFailure();
}

// Only waits; results stay with the writer until PollBackgroundSaves collects them.
void SettingsStore::WaitForBackgroundSaves() {
  if (writer_) writer_->WaitIdle();
}

void SettingsStore::ReportSaveFailure() const {
  // A copy: the listener may replace itself.
  if (const SaveFailureListener listener = SaveFailureSlot()) {
    // The listener gets the folder, not the file; a bare file name has no parent, so "." stands
    // for the current folder.
    listener(filePath_.parent_path().empty() ? std::filesystem::path(".") : filePath_.parent_path());
  }
}

}  // namespace engine
