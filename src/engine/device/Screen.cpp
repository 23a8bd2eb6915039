/*
 * Reads and replaces the current runtime's screen state; Set overwrites all four values together,
 * so changing one means passing the others again.
 */
#include "engine/device/Screen.h"

#include "engine/core/Runtime.h"

namespace engine {
namespace {
ScreenState& S() { return Runtime::Current().screen(); }
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }
Rect Screen::safeArea() { return S().safeArea; }

void Screen::Set(int width, int height, float dpi, Rect safeArea) { S() = ScreenState{width, height, dpi, safeArea}; }

}  // namespace engine
