#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/HttpClient.h"
#include "engine/services/PushNotifications.h"

namespace platform {

// Push notifications from critter-server: the install registers once for a token (kept in a
// private file of the data folder) and then waits for messages by long polling. A server that is
// away is retried with growing pauses; nothing here ever blocks a frame or spins.
class CritterPushClient final : public engine::PushNotifications {
 public:
  struct Options {
    std::string baseUrl;                 // e.g. http://127.0.0.1:8787; empty: push unavailable
    std::filesystem::path installFile;   // where the install's token is kept
    double pollSeconds = 25;             // how long the server may hold a poll
    double firstRetrySeconds = 1;
    double maxRetrySeconds = 60;
  };

  CritterPushClient(engine::HttpClient& http, Options options);
  ~CritterPushClient() override;

  void CheckAndFixDependencies(DependencyAnswer onDone) override;
  void SetTokenRegistrationOnInitEnabled(bool enabled) override { registerOnInit_ = enabled; }
  bool StartDefaultApp() override;
  void Subscribe(TokenHandler onToken, MessageHandler onMessage) override;
  void Unsubscribe() override;

  // Called once a frame with the real clock; a retry that is due is sent from here.
  void Tick(double realSeconds);

  // For tests and diagnostics.
  bool polling() const { return inFlight_; }
  double nextAttemptAt() const { return nextAttemptAt_; }
  int failuresInARow() const { return failures_; }

 private:
  void Attempt();
  void Register();
  void Poll();
  void OnRegistered(const engine::HttpResponse& response);
  void OnPolled(const engine::HttpResponse& response);
  void RetryLater();
  bool LoadToken();
  void SaveToken() const;
  void ForgetToken();

  engine::HttpClient& http_;
  Options options_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  TokenHandler onToken_;
  MessageHandler onMessage_;
  bool registerOnInit_ = true;
  bool started_ = false;
  bool subscribed_ = false;
  bool inFlight_ = false;
  bool tokenAnnounced_ = false;
  std::string token_;
  std::int64_t cursor_ = -1;  // last message seen; -1 lets the server use its own record
  double now_ = 0;
  double pollSentAt_ = 0;
  double nextAttemptAt_ = -1;  // -1: nothing scheduled
  int failures_ = 0;
};

}  // namespace platform
