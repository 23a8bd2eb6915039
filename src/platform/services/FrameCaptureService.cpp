/*
 * Serves a pending screenshot and the clip recorder from one finished frame. A headless step
 * builds a draw list only if one of them wants it, then renders it at each one's own scale; a
 * window's frame is read back from its renderer instead.
 */
#include "platform/services/FrameCaptureService.h"

#include "engine/device/ScreenCapture.h"
#include "engine/services/Log.h"
#include "platform/headless/HeadlessRenderer.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/services/GifClipRecorder.h"

namespace platform {
namespace {

void WriteScreenshot(const RgbaImage& image, const std::string& path) {
  if (!WritePng(image, path)) engine::Log::Warning("screenshot not written: " + path);
}

}  // namespace

FrameCaptureService::FrameCaptureService(GifClipRecorder* recorder, FrameBuilder build, float screenshotScale)
    : recorder_(recorder), build_(std::move(build)), screenshotScale_(screenshotScale > 0 ? screenshotScale : 1) {}

// Defined here because destroying the renderers needs their full type, which the header only
// declares.
FrameCaptureService::~FrameCaptureService() = default;

bool FrameCaptureService::Wanted() const {
  return engine::ScreenCapture::HasPending() || (recorder_ && recorder_->WantsFrame());
}

void FrameCaptureService::AfterHeadlessStep() {
  if (!Wanted()) return;
  const engine::DrawList list = build_();
  if (auto path = engine::ScreenCapture::TakePending()) {
    if (!screenshotRenderer_) screenshotRenderer_ = std::make_unique<HeadlessRenderer>(screenshotScale_);
    screenshotRenderer_->Draw(list);
    WriteScreenshot(screenshotRenderer_->CaptureFrame(), *path);
  }
  // Asked again, since a screenshot alone may have brought us here; the width check guards the
  // division below.
  if (recorder_ && recorder_->WantsFrame() && list.width > 0) {
    const float scale = static_cast<float>(GifClipRecorder::kClipWidth) / static_cast<float>(list.width);
    // The renderer is kept between frames and replaced only when the list's width changes the
    // scale: a list twice the clip's width gives 0.5.
    if (!clipRenderer_ || clipRenderer_->renderScale() != scale) clipRenderer_ = std::make_unique<HeadlessRenderer>(scale);
    clipRenderer_->Draw(list);
    recorder_->DeliverFrame([this](RgbaImage& into) { clipRenderer_->CopyFrameBgra(into); });
  }
}

void FrameCaptureService::AfterWindowDraw(const SdlRenderer& renderer) {
  if (auto path = engine::ScreenCapture::TakePending()) WriteScreenshot(renderer.CaptureGameArea(), *path);
  if (recorder_ && recorder_->WantsFrame()) {
    recorder_->DeliverFrame([&renderer](RgbaImage& into) { renderer.CaptureGameArea(into, true); });
  }
}

}  // namespace platform
