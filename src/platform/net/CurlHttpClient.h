#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/services/HttpClient.h"
#include "engine/time/MainThreadQueue.h"

namespace platform {

// engine::HttpClient on libcurl. One worker thread drives every transfer through the multi
// interface, so concurrent requests cost no thread each. TLS peers are always verified.
// Completions are posted to the main-thread queue; every request gets exactly one.
class CurlHttpClient : public engine::HttpClient {
 public:
  struct Options {
    std::string caFile;  // CA bundle; empty = the system's
    engine::MainThreadQueue* queue = nullptr;  // nullptr = MainThreadQueue::Instance()
  };

  CurlHttpClient();
  explicit CurlHttpClient(Options options);
  ~CurlHttpClient() override;

  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  // Thread-safe. After Shutdown the request completes at once with an error.
  void Send(engine::HttpRequest request, Completion onDone) override;
  // Waits up to graceSeconds for requests in flight, then abandons the rest (their completions
  // report "abandoned at shutdown") and stops the worker. Later calls do nothing.
  void Shutdown(double graceSeconds) override;
  size_t InFlight() const override;

 private:
  struct Job;
  struct Worker;

  void Run();
  void Finish(std::unique_ptr<Job> job, engine::HttpResponse response);
  void Post(Completion onDone, engine::HttpResponse response);

  Options options_;
  engine::MainThreadQueue* queue_;
  std::unique_ptr<Worker> worker_;

  std::mutex shutdownMutex_;  // one Shutdown at a time; the thread is joined once
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::deque<std::unique_ptr<Job>> incoming_;
  size_t inFlight_ = 0;
  bool accepting_ = true;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace platform
