#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/draw/DrawList.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace platform {

class SdlRenderer;

// The desktop window: portrait, with the aspect of the engine's Screen (the device profile),
// sized to fit the display, resizable, F11 toggles fullscreen.
//
// Screen keeps the profile's pixel size whatever the window does: the game lays out and draws
// for that size, and the renderer scales the frame uniformly into the window (bars where the
// aspect differs), rasterising art and text at the window's real pixel size so it stays sharp.
// Input is mapped back the same way, so the game sees Screen pixels with y up.
class SdlWindow {
 public:
  struct Options {
    std::string title = "Critter Stack";
    float heightFraction = 0.9f;  // of the display's usable height
    bool softwareRenderer = false;
    int targetFrameRate = 60;     // 0 = uncapped
  };

  // Throws std::runtime_error when no window can be made (no display).
  SdlWindow();
  explicit SdlWindow(Options options);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Feeds the queued SDL events to engine::Input. False once the window has been closed.
  bool PollEvents();
  // Draws the list into the back buffer (capture with renderer().CaptureFrame() before Present).
  void Draw(const engine::DrawList& list);
  // False when the list is the one on screen already and the window has nothing new to show:
  // the frame can then be left out (no drawing, no present).
  bool NeedsDrawing(const engine::DrawList& list) const;
  // Shows the frame.
  void Present();
  // Waits so that frames are at least 1/targetFrameRate apart.
  void WaitForNextFrame();

  void SetTargetFrameRate(int fps) { options_.targetFrameRate = fps; }
  void ToggleFullscreen();
  bool fullscreen() const;
  bool closed() const { return closed_; }
  bool accelerated() const { return accelerated_; }
  std::string rendererName() const;

  // Called with true when the window is minimised and false when it comes back.
  // Called with true when the window is minimised or loses the focus, with false when it is back.
  std::function<void(bool paused)> onPause;

  SdlRenderer& renderer() { return *renderer_; }
  SDL_Window* sdlWindow() const { return window_; }

 private:
  const void* imeField_ = nullptr;
  void Handle(const SDL_Event& event);
  void UpdateBackground();
  // False when OpenGL could only draw on the processor: no graphics device to be seen.
  bool GpuWorthTrying() const;
  bool DrawsOnTheProcessor() const;
  bool OpenSurfaceRenderer();
  engine::Vec2 ToScreen(float windowX, float windowY) const;
  // Tells the input method where the field being edited is, so its candidate window opens there.
  void FollowFocusedField();

  bool minimised_ = false;
  bool focused_ = true;
  bool background_ = false;

  Options options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  bool closed_ = false;
  bool damaged_ = true;  // the window lost or never had its picture
  engine::DrawList shown_;
  bool accelerated_ = false;
  bool pointerDown_ = false;
  int64_t activeFinger_ = -1;
  uint64_t nextFrame_ = 0;
};

}  // namespace platform
