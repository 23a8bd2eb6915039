/*
 * Falls back to a base-class sheet that drops each request without calling its listener; an
 * installed sheet is not owned.
 */
#include "engine/services/ShareSheet.h"

namespace engine {
namespace {
ShareSheet gNoSheet;
ShareSheet* gCurrent = nullptr;
}  // namespace

void ShareSheet::Share(const ShareRequest& /*request*/, Listener /*onDone*/) {}

ShareSheet& ShareSheet::Current() { return gCurrent ? *gCurrent : gNoSheet; }

void ShareSheet::SetCurrent(ShareSheet* sheet) { gCurrent = sheet; }

}  // namespace engine
