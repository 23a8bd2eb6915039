/*
 * Exercises CurlHttpClient over real loopback connections: what goes on the wire, how failures are
 * reported, and how shutdown treats unfinished requests. A request goes out with Send, the
 * client's worker performs it, and its completion waits in a MainThreadQueue until the test thread
 * drains it. The loopback server can echo, delay, block or hold requests until several have met,
 * which lets tests put the client into a known state before they act. Handlers share one mutex and
 * condition variable with the test thread, and the server's destructor must release blocked
 * handlers before it can stop.
 */
#include "platform/net/CurlHttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "ServicesTestSupport.h"

using engine::HttpRequest;
using engine::HttpResponse;
using platform::CurlHttpClient;

namespace {

// Generous bound on waits so a broken client fails the test instead of hanging it.
constexpr auto kDeadline = std::chrono::seconds(20);

// Polls done on the calling thread, so the predicate may do work such as draining a queue. It is
// tried before the clock is checked, so a condition that already holds returns true without
// sleeping.
template <typename Predicate>
bool WaitFor(Predicate done) {
  auto until = std::chrono::steady_clock::now() + kDeadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The path is kept without its query. Headers is a multimap that ignores case, so count() finds a
// header however it was spelled.
struct Seen {
  std::string method, path, body;
  httplib::Headers headers;
};

// A real HTTP server on an ephemeral loopback port.
class LoopbackServer {
 public:
  // Takes any httplib server, which lets the TLS test pass an SSLServer and reuse the same routes.
  explicit LoopbackServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
      : server_(std::move(server)) {
    // Echoes the body back, or answers "got " plus the method when there is none: an empty GET
    // returns "got GET". This lets a test check both directions from one exchange.
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        seen_.push_back({req.method, req.path, req.body, req.headers});
      }
      res.set_content(req.body.empty() ? "got " + req.method : req.body, "application/octet-stream");
    };
    server_->Get("/echo", record);
    server_->Post("/echo", record);
    server_->Put("/echo", record);
    server_->Delete("/echo", record);
    server_->Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex_);
        seen_.push_back({req.method, req.path, req.body, req.headers});
      }
      // The first capture group is the number in the path, so "/status/404" answers 404.
      res.status = std::stoi(req.matches[1]);
      if (res.status != 204) res.set_content("status body", "text/plain");  // 204 carries no body
    });
    server_->Post(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("status body", "text/plain");
    });
    // Slow enough to be still running when a shutdown begins, yet far shorter than the grace
    // period given to it.
    server_->Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      res.set_content("slow done", "text/plain");
    });
    server_->Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // Counted under the lock before blocking, so a test can wait until its requests are truly
      // inside the server. Waiting releases the mutex, which keeps hanging() and seen() usable
      // meanwhile.
      ++hanging_;
      released_.wait(lock, [this] { return release_; });
      res.set_content("late", "text/plain");
    });
    // Answers only once `barrierSize` requests are inside at the same time.
    server_->Get("/barrier", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // The count never goes down, so one server instance supports one meeting. With a size of 4,
      // the first three requests wait and the fourth raises the count to 4 and wakes them. A
      // client that sent them one after another would leave the first waiting until the deadline
      // and get "alone".
      ++atBarrier_;
      released_.notify_all();
      bool met = released_.wait_for(lock, kDeadline, [this] { return atBarrier_ >= barrierSize || release_; });
      res.set_content(met && !release_ ? "met" : "alone", "text/plain");
    });
    // The port is chosen here, before the thread starts, so Url() is valid once the constructor
    // returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing until the accept loop runs, so a quick test would hang the join.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // Blocked handlers have to be let go first: the server cannot finish while they wait, and the
  // join would then never return. The flag is set under the lock so that a handler between its
  // check and its sleep cannot miss the wake-up.
  ~LoopbackServer() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    server_->stop();
    thread_.join();
  }

  // The scheme and host can be changed without changing the port, so one server can be addressed
  // over https or under another name.
  std::string Url(const std::string& path, const std::string& scheme = "http",
                  const std::string& host = "127.0.0.1") const {
    return scheme + "://" + host + ":" + std::to_string(port_) + path;
  }
  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  int hanging() const {
    std::lock_guard lock(mutex_);
    return hanging_;
  }

  // Each waiting request occupies a server thread, so this must stay within the size of the
  // server's thread pool.
  int barrierSize = 4;

 private:
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
  // Mutable so that the const accessors can lock it.
  mutable std::mutex mutex_;
  // Shared by the hanging and barrier handlers. A wake-up meant for one group also reaches the
  // other, which is harmless because each checks its own condition again.
  std::condition_variable released_;
  bool release_ = false;
  int hanging_ = 0;
  int atBarrier_ = 0;
  std::vector<Seen> seen_;
};

// Gives each test its own queue and server, so counts of pending completions and recorded requests
// start at zero. Clients are locals of the test bodies and are therefore destroyed before the
// queue they post to.
class CurlHttpClientTest : public ::testing::Test {
 protected:
  CurlHttpClient::Options Options() {
    CurlHttpClient::Options options;
    options.queue = &queue;
    return options;
  }

  // Sends and collects the response on this thread through the test's own queue.
  HttpResponse Fetch(CurlHttpClient& client, HttpRequest request) {
    std::optional<HttpResponse> result;
    client.Send(std::move(request), [&](HttpResponse r) { result = std::move(r); });
    // Draining inside the predicate runs the completion on this thread, so result needs no lock.
    bool arrived = WaitFor([&] {
      queue.Drain();
      return result.has_value();
    });
    EXPECT_TRUE(arrived) << "no completion";
    // Without a completion the caller gets an empty response, so its own checks fail instead of
    // the program crashing.
    return result.value_or(HttpResponse{});
  }

  HttpRequest Get(const std::string& url, double timeout = 30.0) {
    HttpRequest request;
    request.url = url;
    request.timeoutSeconds = timeout;
    return request;
  }

  engine::MainThreadQueue queue;
  LoopbackServer server;
};

TEST_F(CurlHttpClientTest, MethodsHeadersAndBodiesArriveByteExact) {
  CurlHttpClient client(Options());
  // The length is explicit because the text starts with a zero byte, where a plain conversion
  // would stop. The literal spells out 18 bytes, and the 19th is its own terminator, so the body
  // ends in two zero bytes.
  const std::string binary("\x00\x01 bytes \xff\xfe\r\n end\x00", 19);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"GET", ""}, {"POST", binary}, {"PUT", "name=a%20b&x=1"}, {"DELETE", ""}, {"POST", std::string(200000, 'z')},
  };
  for (const auto& [method, body] : cases) {
    SCOPED_TRACE(method + " of " + std::to_string(body.size()) + " bytes");
    // The server lives through the whole loop, so each case is measured against the count before
    // it.
    size_t before = server.seen().size();
    HttpRequest request = Get(server.Url("/echo"));
    request.method = method;
    request.body = body;
    // The double space inside the value must survive; just the one at the end may be lost.
    request.headers = {{"X-Critter", "stack of  animals "}, {"Content-Type", "application/octet-stream"}};
    HttpResponse response = Fetch(client, request);
    EXPECT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, body.empty() ? "got " + method : body);

    auto seen = server.seen();
    // Exactly one more request, so a silent retry would be noticed.
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().method, method);
    EXPECT_EQ(seen.back().body, body);
    auto header = seen.back().headers.find("X-Critter");
    ASSERT_NE(header, seen.back().headers.end());
    EXPECT_EQ(header->second, "stack of  animals");  // HTTP drops the trailing space
    // libcurl may add this header to larger uploads on its own and then wait for the server's
    // go-ahead before sending the body.
    EXPECT_EQ(seen.back().headers.count("Expect"), 0u);
  }
}

TEST_F(CurlHttpClientTest, StatusCodesPassThrough) {
  CurlHttpClient client(Options());
  for (int status : {200, 201, 204, 400, 401, 404, 500, 503}) {
    SCOPED_TRACE(status);
    HttpResponse response = Fetch(client, Get(server.Url("/status/" + std::to_string(status))));
    EXPECT_EQ(response.status, status);
    // An answer such as 404 or 500 is still a completed exchange: the error text stays empty and
    // only ok() turns false.
    EXPECT_TRUE(response.error.empty()) << response.error;
    EXPECT_EQ(response.ok(), status < 300);
    EXPECT_EQ(response.body, status == 204 ? "" : "status body");
  }
}

TEST_F(CurlHttpClientTest, TransportFailuresReportAnErrorAndNoStatus) {
  // A port that was just free: nothing listens there.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so the port is 0 and the system picks a free one at bind. getsockname then reads it
  // back, and closing the socket frees it again.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  std::string refusedUrl = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

  services_test::LogCapture log;
  CurlHttpClient client(Options());
  // An empty second value means that some error text is required but its wording is not fixed.
  const std::pair<std::string, std::string> cases[] = {
      {refusedUrl, ""},
      {server.Url("/hang"), "timeout"},
      {"ftp://127.0.0.1/file", ""},  // only HTTP(S) is spoken
      {"not a url", ""},
  };
  for (const auto& [url, expectedError] : cases) {
    SCOPED_TRACE(url);
    // The short timeout is what ends the request to "/hang", since the server would hold it until
    // its destructor runs.
    HttpResponse response = Fetch(client, Get(url, 0.3));
    EXPECT_FALSE(response.error.empty());
    if (!expectedError.empty()) {
      EXPECT_EQ(response.error, expectedError);
    }
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.ok());
  }
  // One warning for each failed request, no more and no fewer: four cases give four warnings.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), std::size(cases));
  EXPECT_TRUE(log.Contains("timeout"));
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(CurlHttpClientTest, CompletionsRunOnlyWhenTheQueueIsDrained) {
  CurlHttpClient client(Options());
  std::thread::id ranOn;
  int calls = 0;
  client.Send(Get(server.Url("/echo")), [&](HttpResponse r) {
    ++calls;
    ranOn = std::this_thread::get_id();
    EXPECT_TRUE(r.ok());
  });
  // Waits without draining. A request stops counting as in flight once its completion is queued,
  // not once the callback has run, which is why the next checks expect no calls and one pending
  // entry.
  ASSERT_TRUE(WaitFor([&] { return client.InFlight() == 0; }));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(queue.PendingCount(), 1u);
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(calls, 1);
  // The callback runs on whichever thread drains, here the test's own, and not on the client's
  // worker.
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(CurlHttpClientTest, RequestsRunConcurrentlyOnTheOneWorker) {
  CurlHttpClient client(Options());
  std::vector<std::string> bodies;
  for (int i = 0; i < server.barrierSize; ++i) {
    client.Send(Get(server.Url("/barrier")), [&](HttpResponse r) { bodies.push_back(r.body); });
  }
  // Still the full number, because the server answers none of them until the last has arrived.
  EXPECT_EQ(client.InFlight(), static_cast<size_t>(server.barrierSize));
  ASSERT_TRUE(WaitFor([&] {
    queue.Drain();
    return bodies.size() == static_cast<size_t>(server.barrierSize);
  }));
  // "met" proves that the requests were open at the same time; requests sent in sequence would
  // have produced "alone".
  for (const auto& body : bodies) EXPECT_EQ(body, "met");
}

TEST_F(CurlHttpClientTest, ShutdownGraceLetsASlowRequestFinish) {
  CurlHttpClient client(Options());
  std::optional<HttpResponse> slow, late;
  client.Send(Get(server.Url("/slow")), [&](HttpResponse r) { slow = std::move(r); });
  // Blocks until the running request is done or 30 seconds have passed. The request takes about
  // 300 milliseconds, so the wait ends early.
  client.Shutdown(30);
  EXPECT_EQ(client.InFlight(), 0u);
  // Sending after shutdown is allowed but fails; the error arrives through the queue like any
  // other completion.
  client.Send(Get(server.Url("/echo")), [&](HttpResponse r) { late = std::move(r); });
  // One drain is enough, since the slow request was queued before Shutdown returned and the late
  // one is refused without network work.
  queue.Drain();
  ASSERT_TRUE(slow.has_value());
  EXPECT_TRUE(slow->ok()) << slow->error;
  EXPECT_EQ(slow->body, "slow done");
  ASSERT_TRUE(late.has_value());
  EXPECT_FALSE(late->error.empty());
  client.Shutdown(30);  // a second call is harmless
}

TEST_F(CurlHttpClientTest, ShutdownAbandonsWhatOutlastsTheGrace) {
  // Declared outside the block because the callbacks run after the client is gone.
  std::vector<HttpResponse> responses;
  {
    CurlHttpClient client(Options());
    for (int i = 0; i < 3; ++i) {
      client.Send(Get(server.Url("/hang")), [&](HttpResponse r) { responses.push_back(std::move(r)); });
    }
    // Makes sure that all three have reached the server, so that the shutdown interrupts running
    // requests and not ones still waiting to start.
    ASSERT_TRUE(WaitFor([&] { return server.hanging() == 3; }));
    client.Shutdown(0.05);
    EXPECT_EQ(client.InFlight(), 0u);
  }
  // The completions sit in the queue, which outlives the client, so they can still be delivered
  // here.
  queue.Drain();
  ASSERT_EQ(responses.size(), 3u);
  for (const auto& r : responses) EXPECT_EQ(r.error, "abandoned at shutdown");
}

TEST_F(CurlHttpClientTest, DestroyingABusyClientStopsCleanly) {
  int calls = 0;
  {
    CurlHttpClient client(Options());
    client.Send(Get(server.Url("/hang")), [&](HttpResponse) { ++calls; });
    // This one may finish or be abandoned depending on timing, so the test counts completions and
    // leaves their outcome open.
    client.Send(Get(server.Url("/echo")), [&](HttpResponse) { ++calls; });
  }
  queue.Drain();
  EXPECT_EQ(calls, 2);  // every request gets its one completion, even when abandoned
}

TEST_F(CurlHttpClientTest, SecretsNeverReachTheLog) {
  services_test::LogCapture log;
  CurlHttpClient client(Options());
  // Covers both ways a request can end badly: an error status from the server and a timeout
  // without an answer.
  for (const std::string& path : {std::string("/status/500"), std::string("/hang")}) {
    HttpRequest request = Get(server.Url(path + "?token=QUERYSECRET"), 0.3);
    // The method follows the route: "/hang" is registered for GET, while "/status/500" is sent as
    // POST here to carry the body.
    request.method = path == "/hang" ? "GET" : "POST";
    request.headers = {{"Authorization", "Bearer HEADERSECRET"}};
    request.body = "password=BODYSECRET";
    Fetch(client, request);
  }
  // Guards against an empty result: if nothing had been logged, the searches below would pass
  // without proving anything.
  ASSERT_FALSE(log.Lines().empty());
  for (const char* secret : {"QUERYSECRET", "HEADERSECRET", "BODYSECRET"}) {
    EXPECT_FALSE(log.Contains(secret)) << secret;
  }
}

TEST_F(CurlHttpClientTest, LineBreaksInHeadersOrMethodAreRefusedBeforeSending) {
  CurlHttpClient client(Options());
  // If the line break went out as it is, the server would read "X-Injected" as a header of its
  // own.
  HttpRequest injected = Get(server.Url("/echo"));
  injected.headers = {{"X-Name", "a\r\nX-Injected: 1"}};
  HttpRequest badName = Get(server.Url("/echo"));
  // A header name may contain neither a space nor a colon, even without a line break.
  badName.headers = {{"X Name:", "a"}};
  HttpRequest badMethod = Get(server.Url("/echo"));
  // Sent unchanged, this would put a complete request line for another path ahead of the real one.
  badMethod.method = "GET /other HTTP/1.1\r\n";
  for (const auto& request : {injected, badName, badMethod}) {
    HttpResponse response = Fetch(client, request);
    EXPECT_FALSE(response.error.empty());
    EXPECT_EQ(response.status, 0);
  }
  // The refusals must happen in the client, so not even the harmless part of a request may have
  // arrived.
  EXPECT_TRUE(server.seen().empty());
}

// A server with a certificate that no system authority signed: refused by default, accepted with
// the configured CA file, and still refused under a host name the certificate does not carry.
TEST(CurlHttpClientTlsTest, PeersAreVerifiedAgainstTheConfiguredAuthority) {
  services_test::TempFolder folder;
  std::string cert = (folder.path() / "cert.pem").string();
  std::string key = (folder.path() / "key.pem").string();
  std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                        "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert +
                        " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "openssl command not available";

  LoopbackServer server(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
  engine::MainThreadQueue queue;
  // Builds a new client for each fetch because the CA file is part of its options, and a fresh one
  // cannot reuse a connection that was verified earlier.
  auto fetch = [&](const std::string& caFile, const std::string& url) {
    CurlHttpClient::Options options;
    options.queue = &queue;
    options.caFile = caFile;
    CurlHttpClient client(options);
    std::optional<HttpResponse> result;
    HttpRequest request;
    request.url = url;
    client.Send(request, [&](HttpResponse r) { result = std::move(r); });
    EXPECT_TRUE(WaitFor([&] {
      queue.Drain();
      return result.has_value();
    }));
    return result.value_or(HttpResponse{});
  };

  // Without a CA file the client falls back on the system's authorities, which do not know this
  // certificate. The handshake fails, so there is no status to report.
  HttpResponse untrusted = fetch("", server.Url("/echo", "https"));
  EXPECT_FALSE(untrusted.error.empty());
  EXPECT_EQ(untrusted.status, 0);

  HttpResponse trusted = fetch(cert, server.Url("/echo", "https"));
  EXPECT_TRUE(trusted.ok()) << trusted.error;
  EXPECT_EQ(trusted.body, "got GET");

  // Same server and same authority; only the name differs, so this failure comes from the host
  // check and not from the signature.
  HttpResponse wrongHost = fetch(cert, server.Url("/echo", "https", "localhost"));
  EXPECT_FALSE(wrongHost.error.empty());
}

}  // namespace
