/*
 * Turns a share outcome into a note of one or two lines and shows it for a fixed time, using a
 * running ticket number to tell the newest showing from older ones.
 */
#include "share/ShareNote.h"

#include "engine/core/GameObject.h"
#include "engine/device/Device.h"
#include "engine/ui/Text.h"

// A saved path takes precedence over the failure line. With neither a path, a failure nor copied
// text the result is empty, and Show then displays nothing.
std::string ShareNote::TextFor(const engine::ShareOutcome& outcome, bool japanese) {
  std::string text;
  if (!outcome.savedPath.empty()) {
    text = japanese ? outcome.savedPath + " に保存しました" : "Saved to " + outcome.savedPath;
  } else if (!outcome.ok) {
    text = japanese ? "ファイルを保存できませんでした" : "Could not save the file";
  }
  if (outcome.textCopied) {
    if (!text.empty()) text += "\n";
    text += japanese ? "シェアするテキストをコピーしました" : "Share text copied to the clipboard";
  }
  return text;
}

void ShareNote::Show(const engine::ShareOutcome& outcome) {
  const std::string text = TextFor(outcome, engine::Device::Current().IsJapanese());
  if (text.empty()) return;
  if (label) label->text = text;
  gameObject().SetActive(true);
  const int ticket = ++shown_;
  // Shown at 0 and again at 2 seconds, the first timer fires at 3.5, finds ticket 1 against 2 and
  // does nothing; the second hides the note at 5.5.
  ScheduleCall(kShowSeconds, [this, ticket] {
    if (ticket == shown_) Hide();
  });
}

void ShareNote::Hide() { gameObject().SetActive(false); }
