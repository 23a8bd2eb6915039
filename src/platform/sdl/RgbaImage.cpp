#include "platform/sdl/RgbaImage.h"
