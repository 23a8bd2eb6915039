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

void ClipPlayer::Stop() { Play(nullptr); }

void ClipPlayer::Show(std::shared_ptr<const ClipMovie> movie) {
  movie_ = movie && !movie->frames.empty() ? std::move(movie) : nullptr;
  frame_ = 0;
  shownMs_ = 0;
}

void ClipPlayer::Update() {
  if (followLatest_) {
    auto latest = ClipRecorder::Current().LastClip();
    if (latest && latest != movie_) Show(std::move(latest));
  }
  if (!movie_) return;
  shownMs_ += Time::deltaTime() * 1000.0;
  const auto count = static_cast<int>(movie_->frames.size());
  // A frame with no display time would stop the loop; it shows for one tick instead.
  for (int guard = 0; guard < count; ++guard) {
    const int delay = movie_->frames[frame_].delayMs;
    if (shownMs_ < delay) break;
    shownMs_ -= delay > 0 ? delay : shownMs_;
    frame_ = (frame_ + 1) % count;
  }
}

void ClipPlayer::AppendDraw(const UiDrawContext& context, std::vector<DrawCommand>& out) const {
  if (!movie_ || color.a * context.alpha <= 0) return;
  const auto& image = movie_->frames[frame_].image;
  if (!image || image->empty()) return;
  DrawCommand command = Quad(context, context.frame.localRect, DrawCommand::Kind::Raster);
  command.raster = image;
  command.color = Faded(color, context.alpha);
  out.push_back(std::move(command));
}

}  // namespace engine
