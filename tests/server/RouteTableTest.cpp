/*
 * Runs a route table without a network: handlers are registered, hand-made requests go through
 * Dispatch, and the answers are checked by status and body. Answer waits on a promise, so handlers
 * that reply at once and deferred ones that reply from another thread are tested the same way. A
 * last test covers form decoding and header lookup of the request type itself.
 */
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

#include "server/http/RouteTable.h"
#include "server/http/ServiceUnavailable.h"

using critter_server::HttpRequest;
using critter_server::HttpResponse;
using critter_server::RouteTable;

namespace {

HttpRequest Request(const std::string& method, const std::string& path) {
  HttpRequest request;
  request.method = method;
  request.path = path;
  return request;
}

// Dispatches and returns the answer, which may come from another thread.
std::optional<HttpResponse> Answer(const RouteTable& table, HttpRequest request) {
  // The promise accepts one value; a second call of the callback would throw std::future_error. A
  // missing reply becomes nullopt after ten seconds instead of a test that hangs.
  std::promise<HttpResponse> promise;
  auto future = promise.get_future();
  table.Dispatch(request, [&promise](HttpResponse r) { promise.set_value(std::move(r)); });
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::nullopt;
  return future.get();
}

}  // namespace

TEST(RouteTableTest, MatchesMethodPathAndNamedSegments) {
  RouteTable table;
  table.Add("GET", "/healthz", [](const HttpRequest&) { return HttpResponse{200, "up"}; });
  // Echoing the captured segment makes the decoding visible: "/boards/Tower%20Height" must arrive
  // here as "Tower Height".
  table.Add("GET", "/boards/:name", [](const HttpRequest& r) { return HttpResponse{200, r.pathParams.at("name")}; });
  table.Add("POST", "/boards/:name/rows", [](const HttpRequest& r) { return HttpResponse{201, r.pathParams.at("name")}; });

  const struct {
    const char* method;
    const char* path;
    int status;
    const char* body;
  } cases[] = {
      {"GET", "/healthz", 200, "up"},
      {"POST", "/healthz", 404, ""},  // a known path with another method is not a route
      {"GET", "/healthz/", 404, ""},
      {"GET", "//healthz", 404, ""},
      {"GET", "/boards/Tower%20Height", 200, "Tower Height"},
      {"GET", "/boards", 404, ""},
      {"GET", "/boards/a/b", 404, ""},
      {"POST", "/boards/daily/rows", 201, "daily"},
      {"GET", "/nothing", 404, ""},
  };
  for (const auto& c : cases) {
    const auto answer = Answer(table, Request(c.method, c.path));
    // Stops the test when no answer came, because the lines below dereference the optional.
    ASSERT_TRUE(answer) << c.path;
    EXPECT_EQ(answer->status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(answer->body, c.body) << c.method << " " << c.path;
  }
}

TEST(RouteTableTest, FailuresBecomeStatusesWithoutDetail) {
  RouteTable table;
  // The return type is spelled out because a lambda that just throws would otherwise be deduced as
  // returning void.
  table.Add("GET", "/broken", [](const HttpRequest&) -> HttpResponse { throw std::runtime_error("disk on fire"); });
  table.Add("GET", "/down", [](const HttpRequest&) -> HttpResponse {
    throw critter_server::ServiceUnavailable("redis gone");
  });
  table.AddDeferred("GET", "/late", [](const HttpRequest&, RouteTable::Responder respond) {
    // The thread takes its own copy of the responder, since it may run after the handler has
    // returned and its parameter is gone.
    std::thread([respond] { respond(HttpResponse{200, "late"}); }).detach();
  });
  // Returns without replying, yet the caller must still get an answer, a 503.
  table.AddDeferred("GET", "/dropped", [](const HttpRequest&, RouteTable::Responder) {});
  table.AddDeferred("GET", "/twice", [](const HttpRequest&, RouteTable::Responder respond) {
    respond(HttpResponse{200, "first"});
    respond(HttpResponse{500, "second"});
  });

  EXPECT_EQ(Answer(table, Request("GET", "/broken"))->status, 500);
  // The text of the exception must not reach the client.
  EXPECT_EQ(Answer(table, Request("GET", "/broken"))->body.find("disk"), std::string::npos);
  EXPECT_EQ(Answer(table, Request("GET", "/down"))->status, 503);
  EXPECT_EQ(Answer(table, Request("GET", "/late"))->body, "late");
  EXPECT_EQ(Answer(table, Request("GET", "/dropped"))->status, 503);
  EXPECT_EQ(Answer(table, Request("GET", "/twice"))->body, "first");
}

TEST(HttpRequestTest, ParsesFormsAsBrowsersEncodeThem) {
  // Traced: "a+b" gives "a b", "%21" gives "!", and the incomplete "%2" stays as typed. "flag"
  // counts as a field without "=", while the empty piece in "&&" and the nameless "=novalue" add
  // nothing under "". A repeated name keeps both values.
  const auto fields = HttpRequest::ParseForm("name=a+b&pwd=%21x%2&empty=&flag&&=novalue&name=c");
  EXPECT_EQ(fields.count("name"), 2u);
  EXPECT_EQ(fields.find("name")->second, "a b");
  EXPECT_EQ(fields.find("pwd")->second, "!x%2");
  EXPECT_EQ(fields.find("empty")->second, "");
  EXPECT_EQ(fields.count("flag"), 1u);
  EXPECT_EQ(fields.count(""), 0u);

  HttpRequest request;
  // The header is stored in lower case and asked for with a capital, so the lookup has to ignore
  // case; an absent header reads as "".
  request.headers.emplace("authorization", "Token x");
  EXPECT_EQ(request.Header("Authorization"), "Token x");
  EXPECT_EQ(request.Header("Missing"), "");
}
