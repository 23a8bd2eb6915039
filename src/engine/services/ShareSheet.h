#pragma once

#include <functional>
#include <string>

namespace engine {

// What the player hands to the platform's share sheet.
struct ShareRequest {
  std::string text;
  std::string link;
  std::string filePath;  // an image or clip; empty for text only
};

// What became of a share, as far as the platform can tell.
struct ShareOutcome {
  bool ok = false;
  std::string savedPath;  // where the shared file now lies, if the platform keeps a copy
  bool textCopied = false;
  std::string error;
};

// The platform's share sheet. Share returns at once; the outcome, if anyone listens, arrives on
// the game thread.
class ShareSheet {
 public:
  using Listener = std::function<void(const ShareOutcome&)>;
  virtual ~ShareSheet() = default;

  virtual void Share(const ShareRequest& request, Listener onDone = {});

  // The sheet in use; one that shares nothing when the platform installed none.
  static ShareSheet& Current();
  static void SetCurrent(ShareSheet* sheet);
};

}  // namespace engine
