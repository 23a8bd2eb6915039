/*
 * Keeps its data in the current Runtime's ApplicationState, looked up on each call, so another
 * runtime brings its own values. The two frame settings hold just a pointer to a member and
 * resolve it at each read or write. Quit only raises a flag, which stays up until ResetQuit.
 */
#include "engine/core/Application.h"

#include "engine/core/Runtime.h"

namespace engine {
namespace {
ApplicationState& S() { return Runtime::Current().application(); }
}  // namespace

Application::FrameSetting Application::targetFrameRate{&ApplicationState::targetFrameRate};
Application::FrameSetting Application::vSyncCount{&ApplicationState::vSyncCount};

Application::FrameSetting::operator int() const { return S().*field_; }

Application::FrameSetting& Application::FrameSetting::operator=(int value) {
  S().*field_ = value;
  return *this;
}

void Application::OpenURL(const std::string& url) {
  ApplicationState& s = S();
  // Recorded before the opener runs, so the address is listed even if no opener is set.
  s.opened.push_back(url);
  if (s.opener) s.opener(url);
}

void Application::SetUrlOpener(UrlOpener opener) { S().opener = std::move(opener); }
const std::vector<std::string>& Application::OpenedUrls() { return S().opened; }
void Application::ClearOpenedUrls() { S().opened.clear(); }

const std::string& Application::persistentDataPath() { return S().dataPath; }
void Application::SetPersistentDataPath(std::string path) { S().dataPath = std::move(path); }

void Application::Quit() { S().quit = true; }
bool Application::QuitRequested() { return S().quit; }
void Application::ResetQuit() { S().quit = false; }

}  // namespace engine
