/*
 * Fetches the published version numbers at start, compares them with the app's own version,
 * records the result in three settings and offers the store page when an update is due.
 * CheckVersion does the fetching and parsing, Apply the deciding. A failed request, an unusable
 * body or an unreadable app version ends the check early and leaves the settings as they were.
 */
#include "title/JsonSetting.h"

#include "core/SettingsKeys.h"
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "core/KbCommonAction.h"
#include "core/KbSimpleAlert.h"
#include "engine/device/Device.h"
#include "engine/services/BuildConfig.h"
#include "engine/services/HttpClient.h"
#include "engine/services/WebRequest.h"
#include "engine/services/Log.h"
#include "title/TitleManager.h"

namespace {

// A missing key or a non-number, even the string "1.2", counts as 0, so one bad entry does not
// discard the other three.
float NumberOrZero(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 0;
  return it->get<float>();
}

}  // namespace

void JsonSetting::Start() { StartCoroutine(CheckVersion()); }

std::optional<JsonSetting::Item> JsonSetting::ParseItem(const std::string& body) {
  // The last argument turns parse exceptions off; broken JSON comes back as a discarded value, and
  // valid JSON that is not an object is refused with it.
  const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  return Item{NumberOrZero(doc, "latest_v_ios"), NumberOrZero(doc, "require_v_ios"),
              NumberOrZero(doc, "latest_v_android"), NumberOrZero(doc, "require_v_android")};
}

std::optional<float> JsonSetting::ParseVersion(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // strtof sets errno only on an error, so an old value must be cleared first. The whole text must
  // be used up: "1.25" is accepted, but "1.2.3" stops at the second dot and is refused. The
  // isfinite test is needed because strtof also reads "inf" and "nan".
  errno = 0;
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

engine::Routine JsonSetting::CheckVersion() {
  engine::HttpClient* client = engine::HttpClient::Default();
  const std::string url = engine::BuildConfig::Instance().GetString("versionConfigUrl");
  if (!client || url.empty()) co_return;

  engine::HttpRequest request;
  request.url = url;
  // Asks caches on the way not to answer with an old copy, which could hide a newly raised
  // version.
  request.headers = {{"Cache-Control", "max-age=0, no-cache, no-store"}, {"Pragma", "no-cache"}};
  const engine::HttpResponse response = co_await engine::WebRequest(*client, request);
  if (!response.error.empty()) {
    engine::Log::Error("version check failed: " + response.error);
    co_return;
  }
  if (response.status != 200 || response.body.empty()) co_return;

  const std::optional<Item> item = ParseItem(response.body);
  const std::optional<float> build = ParseVersion(std::string(engine::Device::appVersion()));
  if (!item || !build) co_return;
  Apply(*item, *build);
}

void JsonSetting::Apply(const Item& item, float build) {
  const bool ios = engine::Device::Current().platform() == engine::RuntimePlatform::IPhonePlayer;
  const float required = ios ? item.require_v_ios : item.require_v_android;
  const float latest = ios ? item.latest_v_ios : item.latest_v_android;
  // The requirement is tested first and returns, so only one alert opens. With required 1.5 and
  // latest 2.0, build 1.0 stores RequireUpdate 1 and both flags false; build 1.5 stores 0, sets
  // latestversion true and latestVersionJsonSetting false, and still gets the alert.
  if (IsOlder(build, required)) {
    WriteSetting(SettingsKeys::RequireUpdate, 1);
    WriteSetting(SettingsKeys::latestversion, false);
    WriteSetting(SettingsKeys::latestVersionJsonSetting, false);
    ShowRequireUpdateAlert();
    return;
  }
  WriteSetting(SettingsKeys::RequireUpdate, 0);
  WriteSetting(SettingsKeys::latestversion, true);
  const bool behind = IsOlder(build, latest);
  WriteSetting(SettingsKeys::latestVersionJsonSetting, !behind);
  if (behind) ShowAlert();
}

void JsonSetting::ShowRequireUpdateAlert() { ShowAlert(); }

void JsonSetting::ShowAlert() {
  if (!simpleAlert) return;
  auto* alert = simpleAlert->GetComponent<KbSimpleAlert>();
  if (!alert) return;
  // The button may be pressed long after this call, so the callback checks that the component
  // still exists before opening the store.
  const engine::Ref<JsonSetting> self(this);
  alert->Show(TitleManager::kUpdateTextJp, TitleManager::kUpdateTextEn, [self] {
    if (self) self->OpenStorePage();
  });
}

void JsonSetting::OpenStorePage() { KbCommonAction::Instance()->OpenStorePage(); }
