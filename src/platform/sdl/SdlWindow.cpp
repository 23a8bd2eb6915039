#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/device/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/services/Log.h"
#include "engine/device/Screen.h"
#include "platform/sdl/GraphicsDevice.h"
#include "platform/sdl/PicturePainter.h"
#include "platform/sdl/SdlRenderer.h"

namespace platform {
namespace {

std::optional<engine::Key> MapKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LEFT: return engine::Key::Left;
    case SDLK_RIGHT: return engine::Key::Right;
    case SDLK_UP: return engine::Key::Up;
    case SDLK_DOWN: return engine::Key::Down;
    case SDLK_r: return engine::Key::R;
    case SDLK_c: return engine::Key::C;
    case SDLK_SPACE: return engine::Key::Space;
    case SDLK_ESCAPE: return engine::Key::Escape;  // the Android back key
    case SDLK_F11: return engine::Key::F11;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return engine::Key::Return;
    case SDLK_BACKSPACE: return engine::Key::Backspace;
    default: return std::nullopt;
  }
}

}  // namespace

SdlWindow::SdlWindow() : SdlWindow(Options{}) {}

SdlWindow::SdlWindow(Options options) : options_(std::move(options)) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
  }
  // Our own touch handling reads finger events; mouse events SDL makes up from touches would
  // count every tap twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // The input method draws its own composition and candidates (Japanese names are typed that way).
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");

  const float aspect = engine::Screen::height() > 0
                           ? static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height())
                           : 9.0f / 16.0f;
  SDL_Rect usable{0, 0, 1280, 720};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int h = static_cast<int>(usable.h * options_.heightFraction);
  int w = static_cast<int>(std::lround(h * aspect));
  if (w > usable.w * options_.heightFraction) {
    w = static_cast<int>(usable.w * options_.heightFraction);
    h = static_cast<int>(std::lround(w / aspect));
  }
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(w, 90),
                             std::max(h, 160), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    const std::string error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("SDL window: " + error);
  }
  SDL_SetWindowMinimumSize(window_, 90, 160);
  // The software renderer's frame goes straight to the window, not through an OpenGL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const bool software = options_.softwareRenderer || !GpuWorthTrying();
  if (!software) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (sdlRenderer_ && DrawsOnTheProcessor()) {
    // OpenGL without a GPU (llvmpipe): it redraws and sends the whole window every frame, where
    // the software path sends only what changed.
    engine::Log::Message("OpenGL draws on the processor here; using the software renderer");
    SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
  }
  accelerated_ = sdlRenderer_ != nullptr;
  if (!sdlRenderer_) {
    if (!software) engine::Log::Warning(std::string("no accelerated renderer (") + SDL_GetError() + "), drawing in software");
    if (!OpenSurfaceRenderer()) {
      const std::string error = SDL_GetError();
      SDL_DestroyWindow(window_);
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      throw std::runtime_error("SDL renderer: " + error);
    }
    SDL_StartTextInput();
    return;
  }
  renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
  // Art is rastered off the drawing thread; a GPU turns pictures for free.
  renderer_->svg().SetPolicy({.inBackground = true});
  renderer_->text().SetPolicy({.inBackground = true});
  SDL_StartTextInput();
}

bool SdlWindow::GpuWorthTrying() const {
  // An explicit choice of driver is the user's.
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return true;
  if (GraphicsDevice::Present()) return true;
  engine::Log::Message("no graphics processor here; using the software renderer");
  return false;
}

bool SdlWindow::DrawsOnTheProcessor() const {
  // An explicit choice of driver is the user's.
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return false;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(sdlRenderer_, &info) != 0 || !info.name || std::string(info.name).rfind("opengl", 0) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string text(reinterpret_cast<const char*>(name));
  return text.find("llvmpipe") != std::string::npos || text.find("softpipe") != std::string::npos ||
         text.find("Software Rasterizer") != std::string::npos;
}

bool SdlWindow::OpenSurfaceRenderer() {
  // Drawing straight into the window's own surface keeps the last frame's pixels, so a frame
  // draws and sends only what changed.
  renderer_.reset();
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  sdlRenderer_ = nullptr;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface) sdlRenderer_ = SDL_CreateSoftwareRenderer(surface);
  if (!sdlRenderer_) return false;
  // The window shows black until the first frame. Sending it now also brings in the surface's
  // memory, on both sides, which the first frame would otherwise pay for (about 30 ms for a
  // 1080 × 2340 window).
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window_);
  renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
  renderer_->SetTargetSurface(surface);
  renderer_->SetPartialRedraw(true);
  // SDL's software renderer turns and scales a picture slowly: ours paints pictures itself
  // (into the usual 32-bit surfaces; any other is left to SDL).
  renderer_->svg().SetPolicy({.inBackground = true, .painted = PicturePainter::CanPaint(surface)});
  renderer_->text().SetPolicy({.inBackground = true});
  damaged_ = true;
  return true;
}

SdlWindow::~SdlWindow() {
  SDL_StopTextInput();
  renderer_.reset();
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

engine::Vec2 SdlWindow::ToScreen(float windowX, float windowY) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return Letterbox::Fit(w, h, engine::Screen::width(), engine::Screen::height()).ToList(windowX, windowY);
}

bool SdlWindow::PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  FollowFocusedField();
  return !closed_;
}

void SdlWindow::UpdateBackground() {
  const bool background = minimised_ || !focused_;
  if (background == background_) return;
  background_ = background;
  if (onPause) onPause(background);
}

void SdlWindow::FollowFocusedField() {
  engine::InputField* field = engine::InputField::focusedField();
  if (field == imeField_) return;
  imeField_ = field;
  auto* rect = field ? field->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Letterbox box = Letterbox::Fit(w, h, engine::Screen::width(), engine::Screen::height());
  const engine::Rect r = rect->ScreenRect();
  SDL_Rect area;
  area.x = static_cast<int>(box.offsetX + r.x * box.scale);
  area.y = static_cast<int>(box.offsetY + (static_cast<float>(box.listHeight) - r.y - r.height) * box.scale);
  area.w = static_cast<int>(r.width * box.scale);
  area.h = static_cast<int>(r.height * box.scale);
  SDL_SetTextInputRect(&area);
}

void SdlWindow::Handle(const SDL_Event& e) {
  using engine::Input;
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
      // A new size means a new window surface, and the software renderer draws into the old one.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !accelerated_) OpenSurfaceRenderer();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
        damaged_ = true;
      }
      // Minimised or without focus is "in the background", as an app a phone has switched away from.
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised_ = true;
      if (e.window.event == SDL_WINDOWEVENT_RESTORED) minimised_ = false;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
      UpdateBackground();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || activeFinger_ >= 0) break;
      pointerDown_ = true;
      Input::PointerDown(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || activeFinger_ >= 0) break;
      Input::PointerMove(ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !pointerDown_) break;
      pointerDown_ = false;
      Input::PointerUp(ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEWHEEL:
      Input::Scroll(e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The game reads one touch: the first finger down, until it lifts.
      int w = 0, h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      const engine::Vec2 p = ToScreen(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
      if (e.type == SDL_FINGERDOWN) {
        if (activeFinger_ >= 0 || pointerDown_) break;
        activeFinger_ = static_cast<int64_t>(e.tfinger.fingerId);
        Input::PointerDown(p);
      } else if (static_cast<int64_t>(e.tfinger.fingerId) == activeFinger_) {
        if (e.type == SDL_FINGERMOTION) {
          Input::PointerMove(p);
        } else {
          activeFinger_ = -1;
          Input::PointerUp(p);
        }
      }
      break;
    }
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
      if (auto key = MapKey(e.key.keysym.sym)) Input::KeyDown(*key);
      break;
    case SDL_KEYUP:
      if (auto key = MapKey(e.key.keysym.sym)) Input::KeyUp(*key);
      break;
    case SDL_TEXTINPUT:
      Input::TextInput(e.text.text);
      break;
    default:
      break;
  }
}

void SdlWindow::Draw(const engine::DrawList& list) {
  if (damaged_) renderer_->RedrawAll();
  renderer_->Draw(list);
  shown_ = list;
  damaged_ = false;
}

bool SdlWindow::NeedsDrawing(const engine::DrawList& list) const {
  return damaged_ || renderer_->incomplete() || !list.LooksLike(shown_);
}

void SdlWindow::Present() {
  if (accelerated_) {
    SDL_RenderPresent(sdlRenderer_);
    return;
  }
  SDL_RenderFlush(sdlRenderer_);
  const std::vector<SDL_Rect>& areas = renderer_->drawnAreas();
  if (!areas.empty()) SDL_UpdateWindowSurfaceRects(window_, areas.data(), static_cast<int>(areas.size()));
}

void SdlWindow::WaitForNextFrame() {
  if (options_.targetFrameRate <= 0) return;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t period = frequency / static_cast<uint64_t>(options_.targetFrameRate);
  uint64_t now = SDL_GetPerformanceCounter();
  if (nextFrame_ == 0 || now > nextFrame_ + period) nextFrame_ = now;  // first frame, or we fell behind
  nextFrame_ += period;
  while ((now = SDL_GetPerformanceCounter()) < nextFrame_) {
    const uint64_t ms = (nextFrame_ - now) * 1000 / frequency;
    SDL_Delay(ms > 1 ? static_cast<uint32_t>(ms - 1) : 0);
  }
}

std::string SdlWindow::rendererName() const {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(sdlRenderer_, &info) == 0 && info.name ? info.name : "unknown";
}

bool SdlWindow::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void SdlWindow::ToggleFullscreen() { SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP); }

}  // namespace platform
