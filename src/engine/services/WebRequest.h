#pragma once

#include <coroutine>
#include <utility>

#include "engine/services/HttpClient.h"

namespace engine {

// Sends a request and resumes with its response on the game thread. Build the HttpRequest in a
// named local before `co_await WebRequest(client, request)`: GCC 12 mis-destroys braced
// temporaries inside a co_await expression.
class WebRequest {
 public:
  WebRequest(HttpClient& client, HttpRequest request) : client_(client), request_(std::move(request)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  HttpResponse await_resume() { return std::move(response_); }

 private:
  HttpClient& client_;
  HttpRequest request_;
  HttpResponse response_;
};

}  // namespace engine
