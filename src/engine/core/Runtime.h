#pragma once

#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace engine {

class AudioBackend;
class BuildConfig;
class Device;
class Engine;
class HttpClient;
class MainThreadQueue;
class PlayerService;
class PushNotifications;
class Random;
class SettingsStore;
class TrackingAuthorization;
struct ApplicationState;
struct HapticsState;
struct InputState;
struct LogState;
struct ScreenState;

// The app-wide state of one run: the current engine, the stored settings, the build
// configuration, the device and its screen, the random generator, the main-thread queue, the
// default HTTP client, the audio backend, the player service, the push client, the tracking
// prompt, input, the application's flags, haptics and the log; and, through Part<T>(), the
// registries of other folders (templates, layer names, sorting layers).
//
// The static façades (SettingsStore::Instance, Device::Current, Input::GetKey, Log::Error ...)
// read and write the current runtime, so game code never holds one. The app makes one at start
// and each test fixture makes its own: constructing a Runtime makes it current with fresh state,
// destroying it brings the previous one back, so nothing a test changes outlives the test.
// Runtimes nest like scopes (destroy them in reverse order of construction). Before any is made,
// a process-wide runtime stands in.
//
// Which runtime is current is read from any thread (the main-thread queue and the log are
// thread-safe); everything else is game-thread only.
class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();

  // Set by the Engine while it exists; nullptr when no engine runs.
  Engine* engine() const { return engine_; }
  void SetEngine(Engine* engine) { engine_ = engine; }

  SettingsStore& settings() { return *settings_; }
  // nullptr installs a fresh memory-only store.
  void SetSettings(std::unique_ptr<SettingsStore> store);
  BuildConfig& config() { return *config_; }
  Device& device() { return *device_; }
  ScreenState& screen() { return *screen_; }
  Random& random() { return *random_; }
  MainThreadQueue& mainThreadQueue() { return *queue_; }
  InputState& input() { return *input_; }
  ApplicationState& application() { return *application_; }
  HapticsState& haptics() { return *haptics_; }
  LogState& log() { return *log_; }

  // The state of type T that a folder keeps in this runtime without the runtime naming it (any
  // default-constructible type, private to its .cpp file), made on first use. Game thread only.
  template <class T>
  T& Part() {
    std::shared_ptr<void>& slot = parts_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  // Not owned: whoever installs one removes it (nullptr) before destroying it.
  HttpClient* httpClient() const { return httpClient_; }
  void SetHttpClient(HttpClient* client) { httpClient_ = client; }
  AudioBackend* audio() const { return audio_; }
  void SetAudio(AudioBackend* backend) { audio_ = backend; }
  PlayerService* playerService() const { return playerService_; }
  void SetPlayerService(PlayerService* service) { playerService_ = service; }
  PushNotifications* pushNotifications() const { return push_; }
  void SetPushNotifications(PushNotifications* push) { push_ = push; }
  TrackingAuthorization* trackingAuthorization() const { return tracking_; }
  void SetTrackingAuthorization(TrackingAuthorization* tracking) { tracking_ = tracking; }

 private:
  struct ProcessWide {};
  explicit Runtime(ProcessWide);

  Runtime* previous_ = nullptr;
  Engine* engine_ = nullptr;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<BuildConfig> config_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<ScreenState> screen_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<MainThreadQueue> queue_;
  std::unique_ptr<InputState> input_;
  std::unique_ptr<ApplicationState> application_;
  std::unique_ptr<HapticsState> haptics_;
  std::unique_ptr<LogState> log_;
  HttpClient* httpClient_ = nullptr;
  AudioBackend* audio_ = nullptr;
  PlayerService* playerService_ = nullptr;
  PushNotifications* push_ = nullptr;
  TrackingAuthorization* tracking_ = nullptr;
  std::map<std::type_index, std::shared_ptr<void>> parts_;
};

}  // namespace engine
