/*
 * Helpers for tests that touch process-wide or on-disk state: a temporary folder, a log recorder
 * and a keeper of environment variables. Each acts through its lifetime, and its destructor undoes
 * or clears what it set up, also when a failed assertion leaves the test early.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/Log.h"

namespace services_test {

// A fresh folder per test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "critter-services-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    path_ = ::mkdtemp(name.data());
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Collects log lines for the lifetime of the object.
class LogCapture {
 public:
  LogCapture() {
    engine::Log::SetEnabled(true);
    // The sink holds this, so the object must stay at its address until the destructor removes the
    // sink. There is one sink, so a second capture takes over from the first.
    engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.push_back({level, std::string(text)});
    });
  }
  ~LogCapture() { engine::Log::SetSink({}); }

  struct Line {
    engine::LogLevel level;
    std::string text;
  };
  std::vector<Line> Lines() const {
    // Returns a copy made under the lock, so callers can walk the lines while others are still
    // logged.
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool Contains(std::string_view needle) const {
    for (const auto& line : Lines()) {
      if (line.text.find(needle) != std::string::npos) return true;
    }
    return false;
  }
  size_t Count(engine::LogLevel level) const {
    size_t n = 0;
    for (const auto& line : Lines()) n += line.level == level;
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// Sets (or, with nullopt, clears) environment variables and puts the old values back.
class EnvGuard {
 public:
  void Set(const std::string& name, std::optional<std::string> value) {
    // Only the first Set of a name records the old value. Setting A to 1 and then to 2 still
    // restores what A held before both.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  // nullopt marks a variable that was not set at all, which differs from one set to an empty
  // string.
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace services_test
