#pragma once

#include <optional>
#include <string>
#include <vector>

// Everything the game accepts on its command line, parsed in one place.
struct CommandLineOptions {
  bool help = false;
  bool version = false;
  bool listDevices = false;
  bool headless = false;
  bool realtime = false;       // headless frames keep to the wall clock
  bool printSettings = false;
  std::string device;          // profile name; empty = the desktop default
  std::string dataDir;         // empty = the XDG data folder
  std::string configFile;
  std::string language;        // overrides the system language ("ja", "en")
  std::optional<unsigned long long> seed;
  std::optional<double> quitAfterSeconds;  // game time
  std::string dumpStateFile;
  std::string screenshotFile;
  std::string scene;           // first scene; empty = the game's first scene
  float renderScale = 0;       // headless render scale; 0 = automatic
  int autoplayGames = 0;
  std::string recordFile;
  std::string replayFile;
  bool softwareRenderer = false;  // windowed: SDL's software renderer instead of the one it picks
  std::string frameStatsFile;  // per-frame timings as CSV, summary at exit
  std::string openPanel;       // a panel to open once the start scene is up
};

class CommandLine {
 public:
  // Returns the options, or an error message for an unknown flag or a bad value.
  struct Result {
    CommandLineOptions options;
    std::string error;
  };
  static Result Parse(const std::vector<std::string>& args);
  static std::string HelpText();
};
