/*
 * Drives a real SDL window through its event queue and renderer, then checks what reaches Input
 * and the captured frame. Each test gets a fresh window from the fixture, closed again in
 * TearDown. The input tests push synthetic SDL events, let PollEvents translate them, and begin an
 * Input frame before reading any state. The drawing test hands a DrawList to the window and reads
 * the pixels back.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string_view>

#include "engine/core/Runtime.h"
#include "engine/device/Input.h"
#include "engine/device/Screen.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlWindow.h"

using namespace engine;

namespace {

// Mesa's drivers keep what they allocate in their own globals, and SDL unloads them when the
// window closes: at exit the leak checker then finds those blocks unreachable and reports them.
// Kept loaded for the rest of the process, the drivers keep their blocks reachable.
void KeepGraphicsDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // The main program is listed with an empty name, which matches none of the parts below.
        const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
        for (const char* part : {"_dri", "gallium", "LLVM", "mesa", "glapi", "libEGL", "libGL"}) {
          if (name.find(part) == std::string_view::npos) continue;
          // RTLD_NOLOAD touches only a library that is already in the process, and RTLD_NODELETE
          // marks it so that SDL's later dlclose leaves it mapped.
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
          break;
        }
        // Any other value would end the walk at this library.
        return 0;
      },
      nullptr);
}

// SDL's "offscreen" video driver gives a real window and renderer without a display.
class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads the hint when its video subsystem starts, so it must be set before the window is
    // created.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    platform::SdlWindow::Options options;
    options.targetFrameRate = 0;
    window = std::make_unique<platform::SdlWindow>(options);
    // The drivers come in with the window's renderer, so this has to run after the window opens
    // and before TearDown closes it.
    KeepGraphicsDriversLoaded();
    SDL_GetWindowSize(window->sdlWindow(), &width, &height);
  }
  void TearDown() override { window.reset(); }

  // SDL_Event is a union, so the fields filled in must match the type. Every type except motion is
  // filled in as a left button event.
  static void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  static void PushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }

  Runtime runtime;
  std::unique_ptr<platform::SdlWindow> window;
  int width = 0, height = 0;
};

TEST_F(SdlWindowTest, OpensPortraitWithTheScreensAspect) {
  ASSERT_GT(height, width);
  EXPECT_NEAR(static_cast<float>(width) / height, 1080.0f / 2340.0f, 0.01f);
}

TEST_F(SdlWindowTest, MouseBecomesTheFirstTouchInScreenPixelsWithYUp) {
  SDL_PumpEvents();
  // Opening a window queues events of its own; they are dropped so that PollEvents sees just the
  // pushed ones.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  PushMouse(SDL_MOUSEBUTTONDOWN, 0, height);  // bottom-left corner of the window
  ASSERT_TRUE(window->PollEvents());
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_NEAR(Input::mousePosition().x, 0, 4);
  EXPECT_NEAR(Input::mousePosition().y, 0, 4);
  // SDL counts y downwards, so a quarter from the top is three quarters up: 2340 * 0.75 = 1755.
  PushMouse(SDL_MOUSEMOTION, width / 2, height / 4);
  PushMouse(SDL_MOUSEBUTTONUP, width / 2, height / 4);
  window->PollEvents();
  Input::BeginFrame();
  Input::BeginFrame();
  EXPECT_NEAR(Input::mousePosition().x, 540, 4);
  EXPECT_NEAR(Input::mousePosition().y, 2340 * 0.75f, 4);
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(SdlWindowTest, KeysTextAndClose) {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  PushKey(SDLK_ESCAPE, true);
  PushKey(SDLK_r, true);
  PushKey(SDLK_KP_ENTER, true);
  PushKey(SDLK_q, true);  // not a game key
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "あ");
  SDL_PushEvent(&text);
  ASSERT_TRUE(window->PollEvents());
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape)) << "Escape is the back key";
  EXPECT_TRUE(Input::GetKeyDown(Key::R));
  EXPECT_TRUE(Input::GetKeyDown(Key::Return));
  EXPECT_EQ(Input::inputString(), "あ");
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(window->PollEvents());
  EXPECT_TRUE(window->closed());
}

TEST_F(SdlWindowTest, DrawsTheListScaledToTheWindow) {
  DrawList list;
  list.width = 1080;
  list.height = 2340;
  list.clearColor = {1, 0, 0, 1};
  DrawCommand top;
  top.kind = DrawCommand::Kind::Rect;
  // With y up, a centre 100 below the top and a height of 200 cover y 2140 to 2340.
  top.centre = {540, 2340 - 100};
  top.size = {1080, 200};
  top.color = {0, 0, 1, 1};
  list.commands.push_back(top);
  window->Draw(list);
  // The frame is read before Present, since SDL does not keep the back buffer's contents after
  // presenting.
  const platform::RgbaImage frame = window->renderer().CaptureFrame();
  window->Present();
  ASSERT_FALSE(frame.empty());
  const uint8_t* upper = frame.at(frame.width / 2, 2);
  const uint8_t* middle = frame.at(frame.width / 2, frame.height / 2);
  EXPECT_EQ(upper[2], 255) << "the top strip is blue";
  EXPECT_EQ(middle[0], 255) << "the rest is the clear colour";
}

}  // namespace
