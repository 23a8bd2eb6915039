#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  double timeoutSeconds = 30.0;
};

struct HttpResponse {
  long status = 0;      // 0 when no HTTP answer arrived
  std::string body;
  std::string error;    // transport failure (refused, timeout, TLS); empty when an answer arrived
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

// The engine's view of an HTTP client. Completions always run on the game thread (through
// MainThreadQueue), so callers may touch scene objects and stored settings from them.
class HttpClient {
 public:
  using Completion = std::function<void(HttpResponse)>;
  virtual ~HttpClient() = default;

  virtual void Send(HttpRequest request, Completion onDone) = 0;

  // Requests still in flight get up to graceSeconds to finish; later ones are abandoned.
  virtual void Shutdown(double graceSeconds) = 0;

  virtual size_t InFlight() const = 0;

  // The app's client, installed by the app at start (tests install a loopback one).
  static HttpClient* Default();
  static void SetDefault(HttpClient* client);

  // One query-string value, percent-encoded (unreserved characters kept).
  static std::string QueryValue(const std::string& value);
  // application/x-www-form-urlencoded body from ordered fields.
  static std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);
};

}  // namespace engine
