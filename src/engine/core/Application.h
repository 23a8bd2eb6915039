#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// App-level facilities: opening an address in the browser or store, frame-rate settings, quitting.
class Application {
 public:
  using UrlOpener = std::function<void(const std::string&)>;

  // Hands the address to the platform and returns at once.
  static void OpenURL(const std::string& url);
  static void SetUrlOpener(UrlOpener opener);
  static const std::vector<std::string>& OpenedUrls();
  static void ClearOpenedUrls();

  // The folder of the player's own files (settings, screenshots, clips).
  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(std::string path);

  static int targetFrameRate;
  static int vSyncCount;

  static void Quit();
  static bool QuitRequested();
  static void ResetQuit();
};

}  // namespace engine
