/*
 * Steps through the frames of a clip by elapsed game time and draws the current picture as one
 * quad. Each change of clip goes through Show, which restarts at frame 0, and each change of frame
 * through ShowFrame, which keeps picture_ in step with frame_.
 */
#include "engine/ui/ClipPlayer.h"

#include "engine/time/Time.h"

namespace engine {

void ClipPlayer::Play() {
  followLatest_ = true;
  Show(ClipRecorder::Current().LastClip());
}

void ClipPlayer::Play(std::shared_ptr<const ClipMovie> movie) {
  followLatest_ = false;
  Show(std::move(movie));
}

// Passing null also turns followLatest_ off; otherwise the next Update could pick the latest clip
// up again.
void ClipPlayer::Stop() { Play(nullptr); }

void ClipPlayer::Show(std::shared_ptr<const ClipMovie> movie) {
  // A clip without frames is treated as none, so a set movie_ has at least one frame to index.
  movie_ = movie && !movie->frames.empty() ? std::move(movie) : nullptr;
  shownMs_ = 0;
  ShowFrame(0);
}

void ClipPlayer::ShowFrame(int index) {
  frame_ = index;
  picture_ = movie_ ? movie_->Picture(static_cast<std::size_t>(index)) : nullptr;
}

void ClipPlayer::Update() {
  if (followLatest_) {
    auto latest = ClipRecorder::Current().LastClip();
    if (latest && latest != movie_) Show(std::move(latest));
  }
  if (!movie_) return;
  shownMs_ += Time::deltaTime() * 1000.0;
  const auto count = static_cast<int>(movie_->frames.size());
  int next = frame_;
  // A frame with no display time would stop the loop; it shows for one tick instead.
  for (int guard = 0; guard < count; ++guard) {
    const int delay = movie_->frames[next].delayMs;
    if (shownMs_ < delay) break;
    // The remainder carries over: 130 ms on a 100 ms frame leaves 30 ms for the next.
    shownMs_ -= delay > 0 ? delay : shownMs_;
    next = (next + 1) % count;
  }
  if (next != frame_) ShowFrame(next);
}

void ClipPlayer::AppendDraw(const UiDrawContext& context, std::vector<DrawCommand>& out) const {
  if (!movie_ || color.a * context.alpha <= 0) return;
  if (!picture_ || picture_->empty()) return;
  DrawCommand command = Quad(context, context.frame.localRect, DrawCommand::Kind::Raster);
  command.raster = picture_;
  command.color = Faded(color, context.alpha);
  out.push_back(std::move(command));
}

}  // namespace engine
