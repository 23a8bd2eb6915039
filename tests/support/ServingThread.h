#pragma once

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "server/ListenAddress.h"
#include "server/ScoreServer.h"

// Serves a ScoreServer on an ephemeral loopback port from a thread of its own. The
// constructor returns once the server answers /healthz; Stop() (or the destructor) lets what
// is in flight finish and joins the thread.
class ServingThread {
 public:
  explicit ServingThread(critter_server::ScoreServer& server) : server_(server) {
    port_ = server_.Bind(*critter_server::ListenAddress::Parse("127.0.0.1:0"));
    thread_ = std::thread([this] { server_.Serve(); });
    // The sanitizer build can take a while to come up.
    httplib::Client probe("127.0.0.1", port_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto res = probe.Get("/healthz"); res && res->status == 200) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Stop();
    throw std::runtime_error("critter-server did not come up");
  }
  ~ServingThread() { Stop(); }
  ServingThread(const ServingThread&) = delete;
  ServingThread& operator=(const ServingThread&) = delete;

  void Stop() {
    if (!thread_.joinable()) return;
    server_.Stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  critter_server::ScoreServer& server_;
  std::thread thread_;
  int port_ = 0;
};
