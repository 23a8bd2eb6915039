#pragma once

#include <memory>

#include "engine/services/ClipRecorder.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A preview widget that plays a clip in a loop over its rect, each frame for its own display
// time. Until a clip is given it draws nothing.
class ClipPlayer : public Graphic {
 public:
  // Plays the recorder's latest clip from its first frame; a clip still being made starts
  // playing once it is ready, and a newer one takes over.
  void Play();
  void Play(std::shared_ptr<const ClipMovie> movie);
  void Stop();

  bool playing() const { return movie_ != nullptr; }
  int frameIndex() const { return frame_; }
  const ClipMovie* movie() const { return movie_.get(); }

  void Update() override;
  void AppendDraw(const UiDrawContext& context, std::vector<DrawCommand>& out) const override;

 private:
  void Show(std::shared_ptr<const ClipMovie> movie);
  void ShowFrame(int index);

  std::shared_ptr<const ClipMovie> movie_;
  // The picture of the frame on screen; only it is unpacked, and it goes when the frame does.
  std::shared_ptr<const RasterImage> picture_;
  bool followLatest_ = false;
  int frame_ = 0;
  double shownMs_ = 0;  // how long the current frame has been on screen
};

}  // namespace engine
