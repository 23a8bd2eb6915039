#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ApplicationState;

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

  // Frame settings read and written like plain fields; each reads the current runtime's value.
  class FrameSetting {
   public:
    explicit constexpr FrameSetting(int ApplicationState::*field) : field_(field) {}
    operator int() const;
    FrameSetting& operator=(int value);

   private:
    int ApplicationState::*field_;
  };
  static FrameSetting targetFrameRate;
  static FrameSetting vSyncCount;

  static void Quit();
  static bool QuitRequested();
  static void ResetQuit();
};

// What the current Runtime holds for Application.
struct ApplicationState {
  Application::UrlOpener opener;
  std::vector<std::string> opened;
  bool quit = false;
  int targetFrameRate = 60;
  int vSyncCount = 0;
  std::string dataPath = ".";
  std::optional<std::string> pendingScreenshot;  // full path, written once the frame is drawn
};

}  // namespace engine
