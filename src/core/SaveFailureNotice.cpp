#include "core/SaveFailureNotice.h"

#include "core/KbPanelFactory.h"
#include "core/KbSimpleAlert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/services/Log.h"
#include "engine/services/SettingsStore.h"
#include "engine/ui/Canvas.h"

namespace {

// What this run has told already; a new run (a new runtime) tells again.
struct RunState {
  bool printed = false;
  bool alerted = false;
};

RunState& State() { return engine::Runtime::Current().Part<RunState>(); }

}  // namespace

void SaveFailureNotice::Install() { engine::SettingsStore::SetSaveFailureListener(&SaveFailureNotice::Report); }

std::string SaveFailureNotice::JapaneseText(const std::filesystem::path& folder) {
  return "データを保存できません。フォルダ「" + folder.string() + "」に書き込めるか、空き容量があるか確かめてください。";
}

std::string SaveFailureNotice::EnglishText(const std::filesystem::path& folder) {
  return "Your progress cannot be saved. Check that the folder " + folder.string() +
         " can be written and that the disk is not full.";
}

void SaveFailureNotice::Report(const std::filesystem::path& folder) {
  RunState& state = State();
  if (!state.printed) {
    state.printed = true;
    engine::Log::Always("critterstack: progress cannot be saved in " + folder.string() +
                        " (read-only folder or full disk?); the game goes on without saving");
  }
  // A save can fail before any screen exists (at quit, or before the first scene): the alert
  // then waits for the next failure that has a canvas to show on.
  if (!state.alerted) state.alerted = ShowAlert(folder);
}

bool SaveFailureNotice::ShowAlert(const std::filesystem::path& folder) {
  const auto canvases = engine::Canvas::AllInDrawOrder();
  if (canvases.empty()) return false;
  KbSimpleAlert* alert = KbPanelFactory::CreateSimpleAlert(&canvases.back()->gameObject(), kAlertName);
  alert->Show(JapaneseText(folder), EnglishText(folder));
  return true;
}
