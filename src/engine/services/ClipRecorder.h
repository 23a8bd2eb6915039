#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/RasterImage.h"
#include "engine/services/ShareSheet.h"

namespace engine {

// What a full recording does with a further frame.
enum class ClipOverflow {
  Timelapse,   // keep frames spread over the whole recording
  KeepLatest,  // keep the most recent frames
};

// Settings of one recording.
struct ClipRecordingSettings {
  int captureFramesPerSecond = 10;  // unforced captures closer together than this are skipped
  int playbackFramesPerSecond = 4;
  int maxFrames = 50;
  int lastFrameDelayMs = 1300;      // pause on the last frame before the clip loops
  float peakLocation = 0.7f;        // where the clip's highlight sits, as a fraction of its length
  ClipOverflow overflow = ClipOverflow::Timelapse;
};

// Settings that come with a single capture.
struct ClipCaptureSettings {
  std::optional<ClipOverflow> overflow;
};

// A finished clip as it plays: its frames with their display times, read back from the file.
// A recorder may keep the pictures packed (a clip's frames unpacked take tens of megabytes) and
// give `unpack`, which makes one frame's picture when it is about to show.
struct ClipMovie {
  struct Frame {
    std::shared_ptr<const RasterImage> image;  // null while the picture is kept packed
    int delayMs = 0;
  };
  std::string path;
  std::vector<Frame> frames;
  std::function<std::shared_ptr<const RasterImage>(std::size_t index)> unpack;

  std::shared_ptr<const RasterImage> Picture(std::size_t index) const {
    if (index >= frames.size()) return nullptr;
    if (frames[index].image || !unpack) return frames[index].image;
    return unpack(index);
  }

  int totalMs() const {
    int total = 0;
    for (const Frame& frame : frames) total += frame.delayMs;
    return total;
  }
};

// The device's gameplay clip recorder and its share flow. The game asks for frames at the
// moments that matter; the platform picks up the frame being drawn, keeps a bounded set, and
// makes the clip when the recording stops. Everything here is called on the game thread and
// returns at once; slow work happens elsewhere.
class ClipRecorder {
 public:
  virtual ~ClipRecorder() = default;

  virtual void StartService() {}
  virtual void StartRecording(const ClipRecordingSettings& /*settings*/) {}
  // A frame; a forced one always enters the clip.
  virtual void CaptureFrame(bool /*forceAdd*/) {}
  virtual void CaptureFrame(const ClipCaptureSettings& /*settings*/) {}
  virtual void StopRecording() {}
  // The latest finished clip, or null while there is none (or it is still being made).
  virtual std::shared_ptr<const ClipMovie> LastClip() const { return nullptr; }
  // Hands the latest clip, as a media file, and a text to the platform's share flow; `onDone`
  // hears what became of it, if the platform tells.
  virtual void ShareLastClip(const std::string& /*message*/, ShareSheet::Listener /*onDone*/ = {}) {}

  // The recorder in use; a do-nothing recorder when the platform installed none.
  static ClipRecorder& Current();
  static void SetCurrent(ClipRecorder* recorder);
};

}  // namespace engine
