#include "engine/device/Screen.h"

namespace engine {
namespace {
int gWidth = 1080;
int gHeight = 2340;
float gDpi = 420;
Rect gSafeArea{0, 0, 1080, 2340};
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }
float Screen::dpi() { return gDpi; }
Rect Screen::safeArea() { return gSafeArea; }

void Screen::Set(int width, int height, float dpi, Rect safeArea) {
  gWidth = width;
  gHeight = height;
  gDpi = dpi;
  gSafeArea = safeArea;
}

}  // namespace engine
