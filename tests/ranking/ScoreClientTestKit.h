#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/ClosedPort.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Runtime.h"
#include "engine/services/HttpClient.h"
#include "ranking/KbDailyRankReceiver.h"

// Helpers for the score server client tests: a loopback server that records every request
// byte for byte, a scripted HTTP client, and an engine with a game scene to deliver ranks to.
namespace score_client_test {

inline const std::string kKeyText = "f8CFfCcN590BK9YAqy4lrcQ3nf1jmATv1qicWSVF7xTCMfzClCopZExig2jF";
inline const std::string kGameUserId = "Zo1dZo1dZo1dZo1d";

struct Captured {
  std::string method;
  std::string target;  // path and query as sent
  std::string body;
  httplib::Headers headers;
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const { return headers.count(name) > 0; }
};

struct Answer {
  int status = 200;
  std::string body;
  bool hang = false;  // hold the request open until the server stops
};

// A real HTTP server on 127.0.0.1 answering each path with a scripted answer.
class CaptureServer {
 public:
  CaptureServer();
  ~CaptureServer();
  void SetAnswer(const std::string& path, Answer answer);
  std::vector<Captured> Requests() const;
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void Handle(const httplib::Request& req, httplib::Response& res);

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  std::map<std::string, Answer> answers_;
  std::vector<Captured> requests_;
};

// An HTTP client that only records; the test answers each request by hand.
class ScriptedClient : public engine::HttpClient {
 public:
  struct Pending {
    engine::HttpRequest request;
    Completion onDone;
  };
  void Send(engine::HttpRequest request, Completion onDone) override;
  void Shutdown(double) override {}
  size_t InFlight() const override { return pending.size(); }
  // Completes the oldest request still open.
  void Answer(long status, std::string body);

  std::vector<Pending> pending;
  std::vector<engine::HttpRequest> sent;
};

// Stands in for the game scene's AnimalGenerator: keeps every rank it is given.
class RankSink : public engine::Component, public KbDailyRankReceiver {
 public:
  void InputDailyRank(ScoreDailyRank dailyRank) override { received.push_back(dailyRank); }
  std::vector<ScoreDailyRank> received;
};

// A fresh runtime and engine with a "GameScene" holding an "AnimalGenerator" RankSink, a settings
// store in a temporary folder, and build settings pointing the client at baseUrl. Whatever reads
// the runtime's state (a log capture, the score client) is made after the world.
class ClientWorld {
 public:
  explicit ClientWorld(const std::string& baseUrl, const std::string& keyText = kKeyText);
  ~ClientWorld();

  // Steps frames until done() holds; gives up after a generous real-time bound.
  bool PumpUntil(const std::function<bool()>& done);
  // Steps frames for a while with nothing expected to change (for "nothing happens" checks).
  void PumpFor(std::chrono::milliseconds realTime);
  RankSink* Sink() const;
  engine::Engine& engine() { return engine_; }

 private:
  engine::Runtime runtime_;
  std::filesystem::path dir_;
  engine::Engine engine_;
};

}  // namespace score_client_test
