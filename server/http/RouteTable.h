#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http/HttpRequest.h"
#include "server/http/HttpResponse.h"

namespace critter_server {

// Method + path → handler, independent of the transport that carries the requests. A pattern
// segment ":name" matches any one segment and lands in HttpRequest::pathParams.
class RouteTable {
 public:
  // Answers a request. Call it once, from any thread, now or later. A copy may be kept; when
  // the last copy goes away unanswered the client hears 503.
  using Responder = std::function<void(HttpResponse)>;
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  // For answers that wait on something (long polls): keep the responder and return.
  using DeferredHandler = std::function<void(const HttpRequest&, Responder)>;

  // Where a handler runs. Most touch the database or hash passwords and go to the worker pool;
  // a handler that only reads memory and never blocks may run on the event thread itself,
  // which spares two thread hand-overs per request.
  enum class Runs { OnWorker, Inline };

  void Add(std::string_view method, std::string_view pattern, Handler handler, Runs runs = Runs::OnWorker);
  void AddDeferred(std::string_view method, std::string_view pattern, DeferredHandler handler);

  // Runs the matching route (404 when none matches). A handler that throws answers 500, or 503
  // for ServiceUnavailable; the failure goes to stderr, never to the client.
  void Dispatch(HttpRequest& request, Responder respond) const;
  // Whether the route the request would reach may run inline.
  bool RunsInline(const HttpRequest& request) const;

  bool empty() const { return routes_.empty(); }

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    DeferredHandler handler;
    Runs runs = Runs::OnWorker;
  };

  static std::vector<std::string> Split(std::string_view path);
  static bool Matches(const Route& route, const std::vector<std::string>& segments,
                      HttpRequest* request);
  const Route* Find(const HttpRequest& request, HttpRequest* capture) const;
  void AddRoute(std::string_view method, std::string_view pattern, DeferredHandler handler, Runs runs);

  std::vector<Route> routes_;
};

}  // namespace critter_server
