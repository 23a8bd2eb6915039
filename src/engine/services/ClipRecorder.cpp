/*
 * Keeps an unowned pointer to the installed recorder and falls back to a shared do-nothing one.
 */
#include "engine/services/ClipRecorder.h"

namespace engine {
namespace {
ClipRecorder gNoRecorder;
ClipRecorder* gCurrent = nullptr;
}  // namespace

ClipRecorder& ClipRecorder::Current() { return gCurrent ? *gCurrent : gNoRecorder; }

void ClipRecorder::SetCurrent(ClipRecorder* recorder) { gCurrent = recorder; }

}  // namespace engine
