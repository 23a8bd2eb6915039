#include "engine/services/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
std::atomic<bool> gEnabled{true};
std::mutex gSinkMutex;
Log::Sink gSink;

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Message: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}
}  // namespace

void Log::Message(std::string_view text) { Write(LogLevel::Message, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Always(std::string_view text) {
  std::lock_guard lock(gSinkMutex);
  if (gSink) {
    gSink(LogLevel::Error, text);
    return;
  }
  std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(text.size()), text.data());
}

void Log::SetEnabled(bool enabled) { gEnabled = enabled; }
bool Log::Enabled() { return gEnabled; }

void Log::SetSink(Sink sink) {
  std::lock_guard lock(gSinkMutex);
  gSink = std::move(sink);
}

void Log::Write(LogLevel level, std::string_view text) {
  if (!gEnabled) return;
  std::lock_guard lock(gSinkMutex);
  if (gSink) {
    gSink(level, text);
    return;
  }
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
}

}  // namespace engine
