/*
 * Gives the score client tests a loopback HTTP server, a client answered by hand, and an engine
 * world to run in. The server handles requests on its own threads and shares its answers and its
 * record of requests with the test thread under one mutex. ClientWorld puts the settings and build
 * configuration in place before loading the game scene, then steps frames on the test's thread
 * until a condition holds or time runs out.
 */
#include "ScoreClientTestKit.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "engine/services/BuildConfig.h"
#include "engine/core/GameObject.h"
#include "engine/time/MainThreadQueue.h"
#include "engine/services/SettingsStore.h"

namespace score_client_test {

// A missing header and one sent empty both give an empty string; HasHeader tells them apart.
std::string Captured::Header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

CaptureServer::CaptureServer() {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
  server_.Get(".*", handler);
  server_.Post(".*", handler);
  // Binding happens before the thread starts, so port_ is final by the time Url() can be called.
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("capture server could not bind");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CaptureServer::~CaptureServer() {
  {
    // Setting the flag under the mutex means a handler about to wait cannot miss the wake-up. Held
    // requests must be released before the join, which would otherwise wait for them forever.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  server_.stop();
  thread_.join();
}

void CaptureServer::SetAnswer(const std::string& path, Answer answer) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(answer);
}

std::vector<Captured> CaptureServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void CaptureServer::Handle(const httplib::Request& req, httplib::Response& res) {
  std::unique_lock lock(mutex_);
  // Recorded before the answer is looked up, so unknown paths and held requests are seen too.
  requests_.push_back({req.method, req.target, req.body, req.headers});
  const auto it = answers_.find(req.path);
  // A copy, because the wait below releases the mutex and SetAnswer may replace the entry
  // meanwhile.
  const Answer answer = it == answers_.end() ? Answer{404, "unknown path", false} : it->second;
  if (answer.hang) released_.wait(lock, [this] { return stopping_; });
  res.status = answer.status;
  res.set_content(answer.body, "text/plain");
}

void ScriptedClient::Send(engine::HttpRequest request, Completion onDone) {
  sent.push_back(request);
  pending.push_back({std::move(request), std::move(onDone)});
}

void ScriptedClient::Answer(long status, std::string body) {
  if (pending.empty()) throw std::logic_error("no request open");
  // Taken off the list before its callback runs, so the callback may call Send again.
  Pending first = std::move(pending.front());
  pending.erase(pending.begin());
  engine::HttpResponse response;
  response.status = status;
  response.body = std::move(body);
  first.onDone(std::move(response));
}

ClientWorld::ClientWorld(const std::string& baseUrl, const std::string& keyText) {
  // mkdtemp writes the final name into this array, so it must be writable.
  char pattern[] = "/tmp/critter-score-client-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  engine::SettingsStore::SetInstance(engine::SettingsStore::Open(dir_));
  engine::SettingsStore::Instance().SetString("gameuserid", kGameUserId);

  nlohmann::json settings;
  settings["scoreServerBaseUrl"] = baseUrl;
  settings["scorePayloadKeyText"] = keyText;
  engine::BuildConfig config;
  if (!config.MergeText(settings.dump(), "test settings")) throw std::runtime_error(config.error());
  engine::BuildConfig::SetInstance(std::move(config));

  engine_.scenes().Register("GameScene", [](engine::Scene&) {
    engine::GameObject::Create("AnimalGenerator")->AddComponent<RankSink>();
  });
  engine_.scenes().Register("TitleScene", [](engine::Scene&) {});
  engine_.scenes().LoadNow("GameScene");
}

ClientWorld::~ClientWorld() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

bool ClientWorld::PumpUntil(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    // The condition is tested first, so one that already holds passes without a frame.
    if (std::chrono::steady_clock::now() > until) return false;
    engine_.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void ClientWorld::PumpFor(std::chrono::milliseconds realTime) {
  const auto until = std::chrono::steady_clock::now() + realTime;
  while (std::chrono::steady_clock::now() < until) {
    engine_.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

RankSink* ClientWorld::Sink() const {
  // Gives null when no such object is found; the TitleScene builder creates none.
  engine::GameObject* object = engine::GameObject::Find("AnimalGenerator");
  return object ? object->GetComponent<RankSink>() : nullptr;
}

}  // namespace score_client_test
