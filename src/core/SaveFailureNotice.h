#pragma once

#include <filesystem>
#include <string>

// Tells the player, once per run, that progress is not being saved (a read-only data folder, a
// full disk): a simple alert naming the folder on the topmost canvas, and one line on stderr that
// the log switch cannot silence. Records that silently vanish are worse than an interruption.
// "Once" is per engine::Runtime: the app's run, or a test's.
class SaveFailureNotice {
 public:
  static constexpr const char* kAlertName = "SaveFailedAlert";

  // Listens to every failed save of the stored settings from now on.
  static void Install();
  // What Install listens with; public so the notice can be shown for any folder.
  static void Report(const std::filesystem::path& folder);

  static std::string JapaneseText(const std::filesystem::path& folder);
  static std::string EnglishText(const std::filesystem::path& folder);

 private:
  static bool ShowAlert(const std::filesystem::path& folder);
};
