#include "engine/core/Application.h"

namespace engine {
namespace {
Application::UrlOpener gOpener;
std::vector<std::string> gOpened;
bool gQuit = false;
std::string gDataPath = ".";
}  // namespace

const std::string& Application::persistentDataPath() { return gDataPath; }
void Application::SetPersistentDataPath(std::string path) { gDataPath = std::move(path); }

int Application::targetFrameRate = 60;
int Application::vSyncCount = 0;

void Application::OpenURL(const std::string& url) {
  gOpened.push_back(url);
  if (gOpener) gOpener(url);
}

void Application::SetUrlOpener(UrlOpener opener) { gOpener = std::move(opener); }
const std::vector<std::string>& Application::OpenedUrls() { return gOpened; }
void Application::ClearOpenedUrls() { gOpened.clear(); }

void Application::Quit() { gQuit = true; }
bool Application::QuitRequested() { return gQuit; }
void Application::ResetQuit() { gQuit = false; }

}  // namespace engine
