#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/RasterImage.h"
#include "engine/services/ClipRecorder.h"
#include "platform/services/PackedPixels.h"

namespace platform {

// Animated GIF files of clips: one palette for the whole clip, made by libimagequant from the
// colours of every frame (so a colour never jumps between frames), written and read with giflib.
// Frames come and go packed, and are unpacked one at a time.
class GifClipFile {
 public:
  struct Frame {
    std::shared_ptr<const PackedPixels> picture;  // R, G, B, A
    int delayMs = 0;
  };
  // The quantiser's threads while writing. More cores make the palette no sooner (the histogram of
  // a clip is small) nor different, and only take processors from the game.
  static constexpr int kQuantiserThreads = 1;

  // Averages the picture down (or stretches it up) to `width` pixels, keeping its proportions.
  static engine::RasterImage ScaleToWidth(const engine::RasterImage& image, int width);
  static engine::RasterImage ScaleTo(const engine::RasterImage& image, int width, int height);

  // Writes a looping GIF; frames of another size than the first are scaled to it. The file is
  // written beside `path` and renamed over it, so a reader never sees half a clip.
  // `quantiserThreads` holds for this call on the calling thread only.
  static bool Write(const std::string& path, const std::vector<Frame>& frames, std::string* error,
                    int quantiserThreads = kQuantiserThreads);
  // Reads every frame as it shows on screen, with its display time. The frames stay packed (as
  // palette indices) until the movie shows them. Reads clips with one palette for all frames.
  static std::shared_ptr<engine::ClipMovie> Read(const std::string& path, std::string* error);
};

}  // namespace platform
