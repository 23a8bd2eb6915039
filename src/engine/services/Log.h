#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Message, Warning, Error };

// The debug log. One switch silences it for the whole run; credentials are never passed here.
// Thread-safe.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Message(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  // An error the person running the game must hear of (progress not saved, a server that keeps
  // failing): written whatever the switch says.
  static void Always(std::string_view text);

  static void SetEnabled(bool enabled);
  static bool Enabled();

  // Replaces where lines go (stderr by default); tests capture lines with it. Pass {} to restore.
  static void SetSink(Sink sink);

 private:
  static void Write(LogLevel level, std::string_view text);
};

// What the current Runtime holds for Log.
struct LogState {
  std::atomic<bool> enabled{true};
  std::mutex sinkMutex;
  Log::Sink sink;
};

}  // namespace engine
