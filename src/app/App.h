#pragma once

#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace engine {
class Engine;
class HttpClient;
}

// Wires a platform to the engine: configuration, device profile, stored settings, scenes, the
// frame loop, and what happens at exit (saving, the state dump, the screenshot).
class App {
 public:
  explicit App(CommandLineOptions options);
  ~App();
  // Returns the process exit code.
  int Run();

  static std::string DefaultDataDir();

 private:
  bool Configure();
  bool ApplyDeviceProfile();
  bool OpenSettings();
  int RunHeadless();
  int RunWindowed();
  void Finish();

  CommandLineOptions options_;
  std::string dataDir_;
  std::unique_ptr<engine::Engine> engine_;
};
