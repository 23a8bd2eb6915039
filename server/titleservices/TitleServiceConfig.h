#pragma once

#include <string>

namespace critter_server {

// The settings of the title screen's services, read from the same JSON file as the rest of the
// server's configuration (unknown keys are ignored there and here).
struct TitleServiceConfig {
  // The version file the game checks at start, served as it stands; empty when not configured.
  std::string versionFileJson;
  // Feedback posts one address may make within the window before it hears 429.
  int feedbackPostsPerWindow = 5;
  int feedbackWindowSeconds = 600;
  // How long a push poll is held open when no message is waiting.
  int pushPollSeconds = 25;

  // Throws ConfigError naming the file and the key.
  static TitleServiceConfig LoadFile(const std::string& path);
  static TitleServiceConfig Parse(const std::string& jsonText, const std::string& sourceName);
};

}  // namespace critter_server
