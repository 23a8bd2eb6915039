/*
 * Finds the handler for a request and sees that the transport gets a single answer. Add wraps a
 * plain handler as a deferred one, so Dispatch knows one kind: it looks the route up, runs the
 * handler with a responder shared through AnswerOnce, and turns an exception into an error reply.
 * The table has no lock and Find returns pointers into routes_, so routes must be in place before
 * requests are served.
 */
#include "server/http/RouteTable.h"

#include <atomic>
#include <cstdio>
#include <memory>

#include "server/http/ServiceUnavailable.h"

namespace critter_server {
namespace {

void Complain(const char* what) { std::fprintf(stderr, "critter-server: request failed: %s\n", what); }

// Holds the transport's callback so that exactly one answer reaches it: the first one, or 503
// when every copy of the responder is dropped unanswered (for instance at shutdown).
class AnswerOnce {
 public:
  explicit AnswerOnce(RouteTable::Responder deliver) : deliver_(std::move(deliver)) {}
  ~AnswerOnce() {
    if (!answered_.exchange(true)) deliver_(HttpResponse::Error(503, "service unavailable"));
  }
  AnswerOnce(const AnswerOnce&) = delete;
  AnswerOnce& operator=(const AnswerOnce&) = delete;

  void Answer(HttpResponse response) {
    // exchange() returns the old value, so of several threads answering at once a single one sees
    // false and delivers.
    if (!answered_.exchange(true)) deliver_(std::move(response));
  }

 private:
  RouteTable::Responder deliver_;
  std::atomic<bool> answered_{false};
};

// ServiceUnavailable is caught ahead of its base std::exception; the other way round it would end
// as a 500.
HttpResponse Failure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ServiceUnavailable& e) {
    Complain(e.what());
    return HttpResponse::Error(503, "service unavailable, try again");
  } catch (const std::exception& e) {
    Complain(e.what());
  } catch (...) {
    Complain("unknown failure");
  }
  return HttpResponse::Error(500, "internal error");
}

}  // namespace

// "/a/b" gives a and b, "/" gives no segments. Empty segments are skipped, so Find has to turn
// away doubled and trailing slashes before it calls this.
std::vector<std::string> RouteTable::Split(std::string_view path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) segments.emplace_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return segments;
}

void RouteTable::AddRoute(std::string_view method, std::string_view pattern, DeferredHandler handler, Runs runs) {
  routes_.push_back(Route{std::string(method), Split(pattern), std::move(handler), runs});
}

void RouteTable::Add(std::string_view method, std::string_view pattern, Handler handler, Runs runs) {
  AddRoute(
      method, pattern,
      [handler = std::move(handler)](const HttpRequest& request, Responder respond) { respond(handler(request)); },
      runs);
}

void RouteTable::AddDeferred(std::string_view method, std::string_view pattern, DeferredHandler handler) {
  AddRoute(method, pattern, std::move(handler), Runs::OnWorker);
}

bool RouteTable::Matches(const Route& route, const std::vector<std::string>& segments, HttpRequest* request) {
  if (route.method != request->method || route.segments.size() != segments.size()) return false;
  // Filled aside, so a route that fails on a later segment leaves pathParams untouched.
  std::map<std::string, std::string> captured;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::string& want = route.segments[i];
    if (want.size() > 1 && want[0] == ':') {
      // Decoded after the split, so "a%2Fb" stays one segment and is captured as "a/b"; a '+' is
      // kept.
      captured[want.substr(1)] = HttpRequest::DecodeComponent(segments[i], false);
    } else if (want != segments[i]) {
      return false;
    }
  }
  request->pathParams = std::move(captured);
  return true;
}

const RouteTable::Route* RouteTable::Find(const HttpRequest& request, HttpRequest* capture) const {
  // A path with an empty segment ("//x", "/x/") is not one of ours.
  const std::string& path = request.path;
  const bool tidy = !path.empty() && path[0] == '/' && path.find("//") == std::string::npos &&
                    (path.size() == 1 || path.back() != '/');
  if (!tidy) return nullptr;
  const std::vector<std::string> segments = Split(path);
  HttpRequest scratch;
  scratch.method = request.method;
  // The first match wins, so of two routes that fit, the one added earlier answers.
  for (const Route& route : routes_) {
    if (Matches(route, segments, capture ? capture : &scratch)) return &route;
  }
  return nullptr;
}

bool RouteTable::RunsInline(const HttpRequest& request) const {
  const Route* route = Find(request, nullptr);
  return route && route->runs == Runs::Inline;
}

void RouteTable::Dispatch(HttpRequest& request, Responder respond) const {
  const Route* route = Find(request, &request);
  if (!route) return respond(HttpResponse{404, "", "text/plain"});
  auto once = std::make_shared<AnswerOnce>(std::move(respond));
  try {
    // The handler gets a reference to the caller's request, so one that answers later must copy
    // what it still needs.
    route->handler(request, [once](HttpResponse response) { once->Answer(std::move(response)); });
  } catch (...) {
    // If the handler had answered before it threw, this second answer is dropped.
    once->Answer(Failure(std::current_exception()));
  }
}

}  // namespace critter_server
