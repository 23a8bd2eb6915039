/*
 * Sends log lines to the installed sink, or to stderr without one, using state held by the current
 * Runtime. Message, Warning and Error pass through Write, which the switch can silence; Always
 * goes around it.
 */
#include "engine/services/Log.h"

#include <cstdio>

#include "engine/core/Runtime.h"

namespace engine {
namespace {
LogState& S() { return Runtime::Current().log(); }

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
  LogState& s = S();
  // Held while the sink runs, so lines from several threads come one at a time. The mutex is not
  // recursive: a sink must not log or call SetSink.
  std::lock_guard lock(s.sinkMutex);
  if (s.sink) {
    s.sink(LogLevel::Error, text);
    return;
  }
  std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(text.size()), text.data());
}

void Log::SetEnabled(bool enabled) { S().enabled = enabled; }
bool Log::Enabled() { return S().enabled; }

void Log::SetSink(Sink sink) {
  LogState& s = S();
  std::lock_guard lock(s.sinkMutex);
  s.sink = std::move(sink);
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = S();
  if (!s.enabled) return;
  std::lock_guard lock(s.sinkMutex);
  if (s.sink) {
    s.sink(level, text);
    return;
  }
  // A string_view need not end in a null character, hence the explicit length.
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
}

}  // namespace engine
