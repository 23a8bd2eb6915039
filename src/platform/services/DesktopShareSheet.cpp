/*
 * Puts a share's text on the clipboard at once and copies its file, if there is one, on a worker
 * thread. The target folder and the clipboard's result are settled on the calling thread and
 * travel with the job by value, so the job does not touch this object. The outcome goes back
 * through the main thread's queue, and the listener runs from there.
 */
#include "platform/services/DesktopShareSheet.h"

#include <SDL.h>
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/services/Log.h"
#include "engine/time/MainThreadQueue.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Copies `from` into a new file `to`; fails rather than replace a file that is already there.
bool CopyIntoNewFile(const fs::path& from, const fs::path& to, std::string* error) {
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    *error = "cannot read " + from.string();
    return false;
  }
  // O_EXCL makes the create fail if the name exists, even if it was taken a moment ago; Share's
  // retry relies on this.
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot create " + to.string() + ": " + std::strerror(errno);
    return false;
  }
  char buffer[1 << 16];
  bool ok = true;
  while (ok && in) {
    // The last read usually comes up short and ends the stream, but gcount still gives the bytes
    // left to write.
    in.read(buffer, sizeof buffer);
    const char* p = buffer;
    std::streamsize left = in.gcount();
    while (ok && left > 0) {
      // A write may take only part of the data: if 40000 of 65536 bytes go out, 25536 remain for
      // the next round. Zero counts as failure, or the loop might not end.
      const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
      ok = n > 0;
      p += n > 0 ? n : 0;
      left -= n > 0 ? n : 0;
    }
  }
  // close stands first so that it runs even after a failed write. bad() tells a read error from
  // the plain end of the file.
  ok = ::close(fd) == 0 && ok && !in.bad();
  if (!ok) {
    *error = "cannot write " + to.string();
    // With the partial file gone, Share sees that the name is free and does not mistake this for a
    // clash.
    std::error_code ec;
    fs::remove(to, ec);
  }
  return ok;
}

}  // namespace

DesktopShareSheet::DesktopShareSheet(std::string picturesDir, ClipboardWriter clipboard)
    : picturesDir_(std::move(picturesDir)), clipboard_(std::move(clipboard)) {}

// Lets copies already asked for finish before the members go away.
DesktopShareSheet::~DesktopShareSheet() { worker_.WaitIdle(); }

DesktopShareSheet::ClipboardWriter DesktopShareSheet::SdlClipboard() {
  return [](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; };
}

std::string DesktopShareSheet::UserPicturesDir() {
  // The user may have moved the folder since the process started.
  g_reload_user_special_dirs_cache();
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES); dir && *dir) return dir;
  return (fs::path(g_get_home_dir()) / "Pictures").string();
}

std::string DesktopShareSheet::folder() const {
  return (fs::path(picturesDir_.empty() ? UserPicturesDir() : picturesDir_) / kFolderName).string();
}

std::string DesktopShareSheet::FreshName(const std::string& folder, const std::string& extension) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = std::string("critter-stack-") + stamp;
  // The stamp is only good to a second, so a second share within it gets "-2" before the
  // extension, the next "-3".
  for (int n = 1;; ++n) {
    const std::string name = base + (n == 1 ? "" : "-" + std::to_string(n)) + extension;
    if (!fs::exists(fs::path(folder) / name)) return name;
  }
}

void DesktopShareSheet::Share(const engine::ShareRequest& request, Listener onDone) {
  clipboardText_ = request.link.empty() ? request.text : request.text + "\n" + request.link;
  // Without a clipboard writer the text counts as copied.
  const bool copied = clipboard_ ? clipboard_(clipboardText_) : true;
  const std::string target = folder();
  worker_.Post([request, copied, target, onDone = std::move(onDone)] {
    engine::ShareOutcome outcome;
    outcome.textCopied = copied;
    // A share without a file skips the copy and stays ok, whatever the clipboard answered.
    outcome.ok = true;
    if (!request.filePath.empty()) {
      std::error_code ec;
      // If the folder cannot be made, creating the file fails next and supplies the error text.
      fs::create_directories(target, ec);
      const std::string extension = fs::path(request.filePath).extension().string();
      // Another share may take the same name between the look and the copy; try again then.
      for (int attempt = 0; attempt < 5; ++attempt) {
        const fs::path to = fs::path(target) / FreshName(target, extension);
        outcome.ok = CopyIntoNewFile(request.filePath, to, &outcome.error);
        if (outcome.ok) {
          outcome.savedPath = to.string();
          break;
        }
        if (!fs::exists(to)) break;  // not a name clash: trying again will not help
      }
    }
    if (!outcome.ok) engine::Log::Warning("share: " + outcome.error);
    engine::MainThreadQueue::Instance().Post([onDone, outcome] {
      if (onDone) onDone(outcome);
    });
  });
}

}  // namespace platform
