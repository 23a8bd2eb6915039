#pragma once

#include <functional>
#include <memory>

#include "engine/draw/DrawList.h"

namespace platform {

class GifClipRecorder;
class HeadlessRenderer;
class SdlRenderer;

// Serves what the game asked of the frame being drawn: a screenshot file (written once the frame
// is complete) and the clip recorder's next frame. A window hands over the frame it drew; a
// headless run draws one off screen only when something is wanted, at the clip's own width for
// clip frames.
class FrameCaptureService {
 public:
  using FrameBuilder = std::function<engine::DrawList()>;

  // `recorder` may be null (no clip); `screenshotScale` is the headless screenshot's render scale.
  FrameCaptureService(GifClipRecorder* recorder, FrameBuilder build, float screenshotScale = 1);
  ~FrameCaptureService();

  bool Wanted() const;
  // Headless: after a step.
  void AfterHeadlessStep();
  // Windowed: after the window drew the frame and before it is presented.
  void AfterWindowDraw(const SdlRenderer& renderer);

 private:
  GifClipRecorder* recorder_;
  FrameBuilder build_;
  float screenshotScale_;
  std::unique_ptr<HeadlessRenderer> clipRenderer_;
  std::unique_ptr<HeadlessRenderer> screenshotRenderer_;
};

}  // namespace platform
