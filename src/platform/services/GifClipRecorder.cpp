#include "platform/services/GifClipRecorder.h"

#include <filesystem>
#include <utility>

#include "engine/services/Log.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/time/Time.h"
#include "platform/services/GifClipFile.h"

namespace platform {

GifClipRecorder::GifClipRecorder(std::string dataDir, Options options)
    : dataDir_(std::move(dataDir)),
      clock_(options.clock ? std::move(options.clock) : Clock([] { return engine::Time::time(); })),
      finishOnStop_(options.finishOnStop) {}

GifClipRecorder::~GifClipRecorder() {
  *alive_ = false;
  worker_.WaitIdle();
}

std::string GifClipRecorder::clipPath() const { return (std::filesystem::path(dataDir_) / kClipFileName).string(); }

void GifClipRecorder::StartService() { started_ = true; }

void GifClipRecorder::StartRecording(const engine::ClipRecordingSettings& settings) {
  // The desktop needs no account, so a recording works even when the service start was missed.
  started_ = true;
  recording_ = true;
  pending_.reset();
  selector_ = ClipFrameSelector(settings);
  ++generation_;
  worker_.Post([this] { frames_.clear(); });
}

void GifClipRecorder::CaptureFrame(bool forceAdd) { Ask(forceAdd, std::nullopt); }

void GifClipRecorder::CaptureFrame(const engine::ClipCaptureSettings& settings) { Ask(false, settings.overflow); }

void GifClipRecorder::Ask(bool forced, std::optional<engine::ClipOverflow> overflow) {
  if (!recording_) return;
  const double now = clock_();
  // Several asks before the next drawn frame become one frame, forced if any of them was.
  if (pending_) {
    pending_->forced = pending_->forced || forced;
    if (overflow) pending_->overflow = overflow;
    return;
  }
  if (!selector_.Accepts(now, forced)) return;
  pending_ = Request{now, forced, overflow};
}

void GifClipRecorder::DeliverFrame(const FrameGrab& grab) {
  if (!pending_) return;
  const Request request = *pending_;
  pending_.reset();
  const auto decision =
      selector_.Offer(request.time, request.forced, request.overflow.value_or(selector_.settings().overflow));
  if (!decision.dropped.empty()) {
    worker_.Post([this, dropped = decision.dropped] {
      for (uint64_t id : dropped) frames_.erase(id);
    });
  }
  if (!decision.added) return;
  auto frame = std::make_shared<RgbaImage>(TakeBuffer());
  grab(*frame);
  if (frame->empty()) return;
  worker_.Post([this, id = *decision.added, frame = std::move(frame)] {
    engine::RasterImage window;
    window.width = frame->width;
    window.height = frame->height;
    window.rgba = std::move(frame->pixels);
    engine::RasterImage image = GifClipFile::ScaleToWidth(window, kClipWidth);
    ReturnBuffer(std::move(window.rgba));
    // Scaling averages each channel alone, so the order is put right on the smaller picture.
    if (frame->bgra) {
      for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) std::swap(image.rgba[i], image.rgba[i + 2]);
    }
    frames_[id] = std::make_shared<const PackedPixels>(PackedPixels::Of(image));
  });
}

RgbaImage GifClipRecorder::TakeBuffer() {
  RgbaImage image;
  std::lock_guard lock(spareMutex_);
  if (spare_) {
    image.pixels = std::move(*spare_);
    spare_.reset();
  }
  return image;
}

void GifClipRecorder::ReturnBuffer(std::vector<uint8_t> buffer) {
  std::lock_guard lock(spareMutex_);
  if (!spare_) spare_ = std::move(buffer);
}

void GifClipRecorder::StopRecording() {
  if (!recording_) return;
  recording_ = false;
  pending_.reset();
  std::vector<uint64_t> order;
  for (const auto& frame : selector_.frames()) order.push_back(frame.id);
  lastClip_.reset();
  worker_.Post([this, order = std::move(order), settings = selector_.settings(), generation = generation_] {
    Encode(order, settings, generation);
  });
  if (finishOnStop_) worker_.WaitIdle();
}

void GifClipRecorder::Encode(std::vector<uint64_t> order, engine::ClipRecordingSettings settings, uint64_t generation) {
  {
    // The last frame is in: the read-back buffer (a whole window's pixels) is not needed again
    // before the next game, whose first frame makes one anew.
    std::lock_guard lock(spareMutex_);
    spare_.reset();
  }
  const int frameMs = 1000 / std::max(1, settings.playbackFramesPerSecond);
  std::vector<GifClipFile::Frame> frames;
  for (uint64_t id : order) {
    auto it = frames_.find(id);
    if (it != frames_.end()) frames.push_back({it->second, frameMs});
  }
  if (frames.empty()) return;
  frames.back().delayMs = settings.lastFrameDelayMs;
  std::string error;
  const std::string path = clipPath();
  std::shared_ptr<engine::ClipMovie> movie;
  const bool written = GifClipFile::Write(path, frames, &error);
  // The file holds the frames now: letting them go before it is read back keeps the recorded
  // frames and the decoded clip from adding up. A new recording starts from no frames anyway.
  frames.clear();
  frames_.clear();
  if (written) movie = GifClipFile::Read(path, &error);
  std::weak_ptr<bool> alive = alive_;
  engine::MainThreadQueue::Instance().Post([this, alive, movie, error, generation] {
    const auto live = alive.lock();
    if (!live || !*live) return;
    if (!movie) {
      engine::Log::Warning("clip not made: " + error);
      return;
    }
    if (generation == generation_ && !recording_) lastClip_ = movie;
  });
}

void GifClipRecorder::ShareLastClip(const std::string& message, engine::ShareSheet::Listener onDone) {
  if (!lastClip_) {
    engine::Log::Warning("no clip to share yet");
    return;
  }
  engine::ShareSheet::Current().Share({message, "", lastClip_->path}, std::move(onDone));
}

}  // namespace platform
