#pragma once

#include <functional>
#include <string>

#include "engine/services/ShareSheet.h"
#include "platform/services/WorkerThread.h"

namespace platform {

// The share sheet of a desktop: the shared file is copied into the user's pictures folder,
// under "Critter Stack/", with a name of its own (an earlier share is never overwritten), and
// the text goes to the clipboard. Without a clipboard (headless) the text stays here.
class DesktopShareSheet : public engine::ShareSheet {
 public:
  static constexpr const char* kFolderName = "Critter Stack";
  using ClipboardWriter = std::function<bool(const std::string& text)>;

  // An empty `picturesDir` means the user's XDG pictures folder.
  explicit DesktopShareSheet(std::string picturesDir = {}, ClipboardWriter clipboard = {});
  ~DesktopShareSheet() override;

  void Share(const engine::ShareRequest& request, Listener onDone = {}) override;

  // The text of the latest share, as put on the clipboard.
  const std::string& clipboardText() const { return clipboardText_; }
  std::string folder() const;
  // Blocks until the copies asked for so far are done (tests and shutdown).
  void WaitForCopies() { worker_.WaitIdle(); }

  // The desktop's clipboard, through SDL (needs SDL's video started, as a window has it).
  static ClipboardWriter SdlClipboard();
  // The user's pictures folder as XDG names it, or ~/Pictures.
  static std::string UserPicturesDir();
  // A file name for a share made now that no file in `folder` has yet.
  static std::string FreshName(const std::string& folder, const std::string& extension);

 private:
  std::string picturesDir_;
  ClipboardWriter clipboard_;
  std::string clipboardText_;
  WorkerThread worker_;
};

}  // namespace platform
