#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/ClipRecorder.h"
#include "engine/services/ShareSheet.h"
#include "platform/sdl/RgbaImage.h"
#include "platform/services/ClipFrameSelector.h"
#include "platform/services/PackedPixels.h"
#include "platform/services/WorkerThread.h"

namespace platform {

// The desktop clip recorder: it takes the frames the renderer draws, keeps a bounded set chosen
// by ClipFrameSelector, and on stop makes an animated GIF in the data folder, replacing the
// previous game's clip. The game thread only decides and hands frames over; scaling,
// quantising and encoding run on a worker, and the finished clip comes back through the
// main-thread queue.
class GifClipRecorder : public engine::ClipRecorder {
 public:
  static constexpr int kClipWidth = 320;
  static constexpr const char* kClipFileName = "clip.gif";

  // Reads the frame on screen now into `into`, whose buffer comes back from earlier frames (so
  // the game thread writes into memory it already has); B, G, R, A order is welcome. Called at
  // most once per asked-for frame.
  using FrameGrab = std::function<void(RgbaImage& into)>;
  using Clock = std::function<double()>;

  struct Options {
    // Blocks the stop until the clip is made. On a virtual clock the clip then appears at the same
    // frame in every run, as the rest of a headless run does.
    bool finishOnStop = false;
    // Time stamps of captures; game time by default.
    Clock clock;
  };

  explicit GifClipRecorder(std::string dataDir) : GifClipRecorder(std::move(dataDir), Options{}) {}
  GifClipRecorder(std::string dataDir, Options options);
  ~GifClipRecorder() override;

  void StartService() override;
  void StartRecording(const engine::ClipRecordingSettings& settings) override;
  void CaptureFrame(bool forceAdd) override;
  void CaptureFrame(const engine::ClipCaptureSettings& settings) override;
  void StopRecording() override;
  std::shared_ptr<const engine::ClipMovie> LastClip() const override { return lastClip_; }
  void ShareLastClip(const std::string& message, engine::ShareSheet::Listener onDone = {}) override;

  // Platform side, once a frame has been drawn: true while the game is waiting for a frame.
  bool WantsFrame() const { return pending_.has_value(); }
  // Takes the drawn frame for the waiting capture, if the clip keeps it.
  void DeliverFrame(const FrameGrab& grab);

  bool recording() const { return recording_; }
  std::string clipPath() const;
  // Moments of the kept frames so far, in order (tests, diagnostics).
  const ClipFrameSelector& selector() const { return selector_; }
  // Blocks until the worker is idle (tests and shutdown); does not run the main-thread queue.
  void WaitForWorker() { worker_.WaitIdle(); }

 private:
  struct Request {
    double time = 0;
    bool forced = false;
    std::optional<engine::ClipOverflow> overflow;
  };
  void Ask(bool forced, std::optional<engine::ClipOverflow> overflow);
  void Encode(std::vector<uint64_t> order, engine::ClipRecordingSettings settings, uint64_t generation);

  std::string dataDir_;
  Clock clock_;
  bool finishOnStop_;
  bool started_ = false;
  bool recording_ = false;
  std::optional<Request> pending_;
  ClipFrameSelector selector_;
  std::shared_ptr<const engine::ClipMovie> lastClip_;
  // Which recording a finishing clip belongs to; an older one arriving late is dropped.
  uint64_t generation_ = 0;
  RgbaImage TakeBuffer();
  void ReturnBuffer(std::vector<uint8_t> buffer);

  // A read-back buffer handed back by the worker for the next frame: one is enough, as frames
  // come seconds apart, and each holds a whole window's pixels.
  std::mutex spareMutex_;
  std::optional<std::vector<uint8_t>> spare_;
  // Frames by id, packed at the clip's width; touched on the worker only.
  std::map<uint64_t, std::shared_ptr<const PackedPixels>> frames_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Below the game thread's priority: encoding a clip must never cost the game a frame.
  WorkerThread worker_{WorkerThread::Priority::Background};
};

}  // namespace platform
