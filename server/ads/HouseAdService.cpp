/*
 * Answers ad requests from the configured inventory, which stays unchanged after construction. A
 * request passes the format check, the delay, the search for fitting creatives, the fill draw and
 * the random pick, in that order. The JSON reply names a picture path holding the creative's id,
 * by which Picture finds the bytes.
 */
#include "server/ads/HouseAdService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>
#include <vector>

namespace critter_server {

HouseAdService::HouseAdService(HouseAdSettings settings, std::uint64_t seed, Sleep sleep)
    : settings_(std::move(settings)), sleep_(std::move(sleep)), random_(seed) {
  if (!sleep_) sleep_ = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
}

// Draws from [0, 1): a rate of 0 never fills, 0.25 fills about one request in four. It takes
// mutex_ itself, so a caller must not already hold it.
bool HouseAdService::Filled() {
  if (settings_.fillRate >= 1.0) return true;
  std::lock_guard lock(mutex_);
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < settings_.fillRate;
}

ServiceReply HouseAdService::Creative(const std::string& format) {
  const auto& formats = HouseAdSettings::Formats();
  if (std::find(formats.begin(), formats.end(), format) == formats.end()) {
    return {404, R"({"error":"unknown ad format"})", "application/json"};
  }
  // Sleeps without the lock, so one delayed request does not hold up others, and before the fill
  // draw, so empty answers are delayed too.
  if (settings_.delayMs > 0) sleep_(std::chrono::milliseconds(settings_.delayMs));
  std::vector<const HouseAdCreative*> fitting;
  for (const auto& creative : settings_.inventory) {
    if (creative.Fits(format)) fitting.push_back(&creative);
  }
  // Leaving here on an empty list also keeps size() - 1 below from wrapping around.
  if (fitting.empty() || !Filled()) return {204, "", "application/json"};
  size_t pick = 0;
  {
    std::lock_guard lock(mutex_);
    // Both bounds are inclusive, hence size() - 1.
    pick = std::uniform_int_distribution<size_t>(0, fitting.size() - 1)(random_);
  }
  const HouseAdCreative& creative = *fitting[pick];
  const nlohmann::json body{{"id", creative.id},
                            {"format", format},
                            {"title", creative.title},
                            {"text", creative.text},
                            {"target", creative.target},
                            {"seconds", creative.seconds},
                            {"picture", "/ads/picture/" + creative.id},
                            {"pictureType", creative.pictureType}};
  return {200, body.dump(), "application/json"};
}

ServiceReply HouseAdService::Picture(const std::string& id) const {
  for (const auto& creative : settings_.inventory) {
    if (creative.id == id) return {200, creative.picture, creative.pictureType};
  }
  return {404, R"({"error":"unknown picture"})", "application/json"};
}

}  // namespace critter_server
