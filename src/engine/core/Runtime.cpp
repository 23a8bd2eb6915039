/*
 * Builds the app-wide state and tracks which instance is current. Each instance made through the
 * public constructor remembers the one it replaces and puts it back when destroyed, so the
 * instances form a stack linked by previous_.
 */
#include "engine/core/Runtime.h"

#include <atomic>

#include "engine/core/Application.h"
#include "engine/device/Device.h"
#include "engine/device/Haptics.h"
#include "engine/device/Input.h"
#include "engine/device/Screen.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/Log.h"
#include "engine/services/Random.h"
#include "engine/services/SettingsStore.h"
#include "engine/time/MainThreadQueue.h"

namespace engine {
namespace {

std::atomic<Runtime*> gCurrent{nullptr};

}  // namespace

// Leaves gCurrent alone, so the process-wide fallback can be built inside Current() without
// becoming an entry in the stack.
Runtime::Runtime(ProcessWide)
    : settings_(std::make_unique<SettingsStore>()),
      config_(std::make_unique<BuildConfig>()),
      device_(std::make_unique<Device>()),
      screen_(std::make_unique<ScreenState>()),
      random_(std::make_unique<Random>()),
      queue_(std::make_unique<MainThreadQueue>()),
      input_(std::make_unique<InputState>()),
      application_(std::make_unique<ApplicationState>()),
      haptics_(std::make_unique<HapticsState>()),
      log_(std::make_unique<LogState>()) {}

Runtime::Runtime() : Runtime(ProcessWide{}) {
  previous_ = gCurrent.load(std::memory_order_acquire);
  // The release store pairs with the acquire load in Current(), so a thread that sees this pointer
  // also sees the members built before it.
  gCurrent.store(this, std::memory_order_release);
}

// The body runs before the members are destroyed, so a member destructor that calls Current()
// already gets the previous runtime.
Runtime::~Runtime() { gCurrent.store(previous_, std::memory_order_release); }

Runtime& Runtime::Current() {
  // Never destroyed, so threads and static destructors that log at exit still find it.
  static Runtime* const processWide = new Runtime(ProcessWide{});
  Runtime* current = gCurrent.load(std::memory_order_acquire);
  return current ? *current : *processWide;
}

void Runtime::SetSettings(std::unique_ptr<SettingsStore> store) {
  settings_ = store ? std::move(store) : std::make_unique<SettingsStore>();
}

}  // namespace engine
