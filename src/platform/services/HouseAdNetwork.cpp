/*
 * Turns a request for an ad into a decoded creative in four steps: a JSON answer, a picture
 * download, a decode on one worker thread and a post back to the main-thread queue. FetchCreative
 * carries one callback through these steps, and LoadFullScreen wraps what arrives in an ad with a
 * lifetime. Callbacks hold the shared alive_ flag and check it before they touch the network
 * object. The worker shares only jobs_ and stopping_ with the other threads, both under mutex_.
 */
#include "platform/services/HouseAdNetwork.h"

#include <nlohmann/json.hpp>

#include <sstream>

#include "engine/services/BuildConfig.h"
#include "engine/time/MainThreadQueue.h"
#include "platform/services/CreativeDecoder.h"
#include "platform/services/HouseAdOverlay.h"
#include "platform/services/HouseBannerAd.h"
#include "platform/services/HouseFullScreenAd.h"

namespace platform {
namespace {

// Goes through the queue so that a failure known at once still arrives after FetchCreative has
// returned, not from inside it.
void PostError(const HouseAdNetwork::CreativeDone& done, std::string error) {
  engine::MainThreadQueue::Instance().Post([done, error = std::move(error)] { done(nullptr, error); });
}

// Paths are appended with their own leading slash, so a base ending in "//" loses both; an empty
// base stays empty.
std::string TrimmedBase(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

// The picture path comes from the server; only its own paths are followed, never another host.
bool IsOwnPath(const std::string& path) {
  // rfind from position 0 tests only the start of the string. "/ads/picture/7.svg" passes, while
  // "/ads/picture/../x" or a path with a query is refused.
  return path.rfind("/ads/picture/", 0) == 0 && path.find("..") == std::string::npos &&
         path.find_first_of("?#\\ ") == std::string::npos;
}

}  // namespace

HouseAdNetwork::Options HouseAdNetwork::OptionsFromBuildConfig() {
  const engine::BuildConfig& config = engine::BuildConfig::Instance();
  Options options;
  // The inner lookup is the fallback of the outer one, and the default already in Options is the
  // last resort.
  options.baseUrl = config.GetString("adServerBaseUrl", config.GetString("scoreServerBaseUrl", options.baseUrl));
  std::stringstream failures(config.GetString("adForceFailures", ""));
  for (std::string item; std::getline(failures, item, ',');) {
    const auto first = item.find_first_not_of(' ');
    const auto last = item.find_last_not_of(' ');
    // Spaces around a name are cut and blank items skipped: " banner , ,all" gives "banner" and
    // "all". For " banner " first is 1 and last is 6, hence the + 1 for a length of 6.
    if (first != std::string::npos) options.forcedFailures.insert(item.substr(first, last - first + 1));
  }
  return options;
}

HouseAdNetwork::HouseAdNetwork(Options options) : options_(std::move(options)) {
  options_.baseUrl = TrimmedBase(options_.baseUrl);
  // Started in the body, when the members that WorkerLoop uses have been constructed.
  worker_ = std::thread([this] { WorkerLoop(); });
}

// The flag falls first, so callbacks arriving from now on leave the network alone. The join then
// waits for a decode in progress, while jobs still in the queue are not started.
HouseAdNetwork::~HouseAdNetwork() {
  *alive_ = false;
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, or the worker could test its condition just before the change, sleep
    // just after the notify and leave the join waiting forever.
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

// Dereferences the default client without a test; FetchCreative makes sure that one of the two
// exists before it calls this.
engine::HttpClient& HouseAdNetwork::http() const {
  return options_.http ? *options_.http : *engine::HttpClient::Default();
}

// The names are both the last part of the request address and the keys looked up in
// forcedFailures, so a change here must be matched on the server and in the build settings.
std::string HouseAdNetwork::FormatName(engine::FullScreenAdFormat format) {
  switch (format) {
    case engine::FullScreenAdFormat::Interstitial: return "interstitial";
    case engine::FullScreenAdFormat::Rewarded: return "rewarded";
    case engine::FullScreenAdFormat::AppOpen: return "appopen";
  }
  return "interstitial";
}

void HouseAdNetwork::Initialize(std::function<void()> onComplete) {
  // Nothing to set up on the desktop; the completion still arrives later, as on a phone.
  engine::MainThreadQueue::Instance().Post([alive = alive_, onComplete = std::move(onComplete)] {
    if (*alive && onComplete) onComplete();
  });
}

std::shared_ptr<engine::BannerAd> HouseAdNetwork::CreateBanner(const std::string&, const engine::BannerPlacement& placement) {
  return std::make_shared<HouseBannerAd>(*this, alive_, placement);
}

void HouseAdNetwork::LoadFullScreen(engine::FullScreenAdFormat format, const std::string&, LoadDone done) {
  // Worked out here so that the callback needs no access to the network object when it runs.
  const double lifetime = format == engine::FullScreenAdFormat::AppOpen ? options_.appOpenLifetimeSeconds
                                                                         : options_.fullScreenLifetimeSeconds;
  FetchCreative(FormatName(format), HouseAdOverlay::FullScreenPictureSize(),
                [format, lifetime, done = std::move(done)](std::shared_ptr<HouseAdCreative> creative,
                                                           const std::string& error) {
                  if (!creative) {
                    done(nullptr, error);
                    return;
                  }
                  done(std::make_shared<HouseFullScreenAd>(format, std::move(creative), lifetime), "");
                });
}

void HouseAdNetwork::FetchCreative(const std::string& format, engine::Vec2 pictureSize, CreativeDone finished) {
  // Counted before the early failures below, because they too end in the wrapper that counts down.
  ++*pending_;
  // The count falls before the caller's callback runs, so a load started inside that callback is
  // counted afresh. The counter is held by shared pointer and outlives the network. A path must
  // not call done twice, or the count would drop too far.
  CreativeDone done = [pending = pending_, finished = std::move(finished)](std::shared_ptr<HouseAdCreative> creative,
                                                                         const std::string& error) {
    --*pending;
    finished(std::move(creative), error);
  };
  // Tested before the client, so a forced failure gives the same error with or without HTTP.
  if (options_.forcedFailures.count(format) || options_.forcedFailures.count("all")) {
    PostError(done, "load failure forced by the build settings");
    return;
  }
  if (!options_.http && !engine::HttpClient::Default()) {
    PostError(done, "no HTTP client");
    return;
  }
  engine::HttpRequest request;
  request.url = options_.baseUrl + "/ads/" + format;
  request.timeoutSeconds = 10;
  auto alive = alive_;
  http().Send(request, [this, alive, format, pictureSize, done](engine::HttpResponse response) {
    if (!*alive) return done(nullptr, "the ad network has stopped");
    if (!response.error.empty()) return done(nullptr, "ad server unreachable: " + response.error);
    // 204 means success without a body, so it has to be caught before the parse, which would
    // report it as a malformed ad.
    if (response.status == 204) return done(nullptr, "no fill");
    if (!response.ok()) return done(nullptr, "ad server answered " + std::to_string(response.status));
    auto creative = std::make_shared<HouseAdCreative>();
    std::string picturePath, pictureType;
    // id, title and picture are required, and at() throws without them. The other fields have
    // defaults, but a value of the wrong type still throws and ends in the same handler.
    try {
      const auto doc = nlohmann::json::parse(response.body);
      creative->format = format;
      creative->id = doc.at("id").get<std::string>();
      creative->title = doc.at("title").get<std::string>();
      creative->text = doc.value("text", "");
      creative->target = doc.value("target", "");
      creative->seconds = static_cast<float>(doc.value("seconds", 15));
      picturePath = doc.at("picture").get<std::string>();
      pictureType = doc.value("pictureType", "image/svg+xml");
    } catch (const nlohmann::json::exception& e) {
      return done(nullptr, std::string("malformed ad: ") + e.what());
    }
    if (!IsOwnPath(picturePath)) return done(nullptr, "malformed ad: unexpected picture address");
    // The int default above has already cut fractions: 20.7 became 20, and 0.5 became 0, which is
    // out of range here and turns into 15.
    if (creative->seconds < 1 || creative->seconds > 120) creative->seconds = 15;
    engine::HttpRequest pictureRequest;
    pictureRequest.url = options_.baseUrl + picturePath;
    pictureRequest.timeoutSeconds = 10;
    // The creative travels on with its texts filled in and its picture still null until the
    // decode.
    http().Send(pictureRequest, [this, alive, pictureType, pictureSize, creative, done](engine::HttpResponse picture) {
      if (!*alive) return done(nullptr, "the ad network has stopped");
      if (!picture.ok()) return done(nullptr, "ad picture not loaded: " + (picture.error.empty() ? std::to_string(picture.status) : picture.error));
      Decode(std::move(picture.body), pictureType, pictureSize, creative, done);
    });
  });
}

void HouseAdNetwork::Decode(std::string bytes, std::string type, engine::Vec2 size,
                            std::shared_ptr<HouseAdCreative> creative, CreativeDone done) {
  auto alive = alive_;
  // The job captures no this, only what it needs. The worker writes the picture before it posts,
  // and the main thread reads it after, so the two do not touch the creative at the same time.
  auto job = [bytes = std::move(bytes), type = std::move(type), size, creative, done, alive] {
    std::string error;
    creative->picture = CreativeDecoder::Decode(bytes, type, static_cast<int>(size.x), static_cast<int>(size.y), &error);
    engine::MainThreadQueue::Instance().Post([creative, done, alive, error] {
      if (!*alive) return;
      if (!creative->picture) done(nullptr, "ad picture unreadable: " + error);
      else done(creative, "");
    });
  };
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void HouseAdNetwork::WorkerLoop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      // The job is taken out under the lock but run after it is released, so Decode can queue
      // another picture while this one is being decoded. With a single worker, pictures are
      // decoded in the order they were queued.
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace platform
