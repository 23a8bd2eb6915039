/*
 * Tests how the HTTP transport treats clients that idle, trickle, send too much, come in too great
 * a number or arrive during shutdown, and how it handles TLS. RawSocket sends exact bytes and
 * notes whether the peer closed; TlsClient puts OpenSSL on top of it. The tests use a LocalServer,
 * an AsioHttpServer with its own routes on a thread, or a ServerProcess where signals are needed.
 * With AsioHttpServer, Stop() has to come before joining the thread, because Serve() does not
 * return until then.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "ServerTestKit.h"
#include "server/http/AsioHttpServer.h"

using namespace server_test;
using critter_server::HttpRequest;
using critter_server::HttpResponse;

namespace {

// A raw loopback TCP client, to send exactly the bytes a misbehaving client would.
class RawSocket {
 public:
  // A failed connect does not throw; it shows in connected(), since for some tests a refusal is a
  // valid outcome.
  explicit RawSocket(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawSocket() { close(fd_); }
  // The destructor closes the descriptor, so a copy would close it twice.
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  bool Send(const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; the default SIGPIPE
    // would kill the test process. A partial send also counts as false.
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Reads until the text holds `until`, the peer closes, or waitMs passes without a byte.
  std::string Read(const std::string& until = "", int waitMs = 10000) {
    std::string got;
    char chunk[4096];
    for (;;) {
      if (!until.empty() && got.find(until) != std::string::npos) return got;
      pollfd fd{fd_, POLLIN, 0};
      // The time limit applies to each wait, not to the whole read. A timeout leaves closedByPeer_
      // false, which is how a quiet connection is told from a dropped one.
      if (poll(&fd, 1, waitMs) <= 0) return got;
      const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      // A reset counts as closed, the same as an orderly end.
      if (n <= 0) {
        closedByPeer_ = true;
        return got;
      }
      got.append(chunk, static_cast<std::size_t>(n));
    }
  }
  bool closedByPeer() const { return closedByPeer_; }

 private:
  int fd_;
  bool connected_ = false;
  bool closedByPeer_ = false;
};

std::string Get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

critter_server::ServerConfig QuickConfig() {
  auto config = TestConfig();
  // A started request gets 1 s and a silent connection 30 s, so within one test slow requests run
  // out of time while idle connections live on.
  config.requestTimeoutSeconds = 1;
  config.idleTimeoutSeconds = 30;
  return config;
}

}  // namespace

// Hundreds of connections that never send a byte, and as many sending one byte at a time,
// while a player's requests still get answered; the trickling ones are dropped.
TEST(TransportTest, IdleAndTricklingConnectionsDoNotStarveActiveOnes) {
  // The folder is declared before the server, so it is removed only after the server has let go of
  // the database in it.
  TempDir dir;
  LocalServer server(dir.path() / "s.db", QuickConfig());
  std::vector<std::unique_ptr<RawSocket>> idle;
  std::vector<std::unique_ptr<RawSocket>> slow;
  // Both ends of these 600 connections are in this process, so they take about 1200 descriptors.
  for (int i = 0; i < 300; ++i) {
    idle.push_back(std::make_unique<RawSocket>(server.port()));
    slow.push_back(std::make_unique<RawSocket>(server.port()));
    ASSERT_TRUE(idle.back()->connected() && slow.back()->connected());
    slow.back()->Send("GET /hea");
  }
  GameClient client(server.port());
  const std::string token = MakeAccount(client, "activePlayer", "activeZoid");
  ASSERT_FALSE(token.empty());
  // The slow clients keep trickling for longer than a request may take.
  const std::string rest = "lthz HTTP/1.1\r\nHost: x\r\n\r\n";
  // Six bytes 300 ms apart take 1.8 s, past the 1 s limit, yet no single gap reaches it. A timer
  // restarted by each byte would drop nobody. After six bytes the request reads "GET /healthz H",
  // so it is never complete.
  for (std::size_t i = 0; i < 6; ++i) {
    // The result is ignored because the server may already have dropped some of these.
    for (auto& s : slow) s->Send(std::string(1, rest[i]));
    EXPECT_EQ(client.Submit(token, "normal", "activeZoid", EncryptRecord(ScoreRecordJson(100 + static_cast<int>(i), 1))).status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  int dropped = 0;
  for (auto& s : slow) {
    // An error answer before the close is allowed, but a success is not.
    const std::string got = s->Read("", 3000);
    EXPECT_EQ(got.find("200 OK"), std::string::npos);
    dropped += s->closedByPeer() ? 1 : 0;
  }
  EXPECT_EQ(dropped, 300);
  // Idle keep-alive connections are still served when they do speak.
  ASSERT_TRUE(idle.front()->Send(Get("/healthz")));
  EXPECT_NE(idle.front()->Read("{\"status\":\"ok\"}").find("HTTP/1.1 200"), std::string::npos);
}

TEST(TransportTest, RefusesOversizedOrMalformedRequestsAndKeepsGoodOnesAlive) {
  TempDir dir;
  LocalServer server(dir.path() / "s.db", QuickConfig());
  const std::string bigHeader = "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Fill: " + std::string(20000, 'a') + "\r\n\r\n";
  const std::string bigBody = "POST /users HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n" +
                              std::string(100000, ' ');
  // Chunk sizes are hexadecimal: 8000 is 32768 bytes. No total is announced, so the server can
  // find the excess only while reading.
  const std::string chunkedBig = "POST /users HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                 std::string("8000\r\n") + std::string(0x8000, ' ') + "\r\n0\r\n\r\n";
  const struct {
    const char* name;
    std::string request;
    const char* status;
  } cases[] = {
      {"oversized headers", bigHeader, "HTTP/1.1 431"},
      {"oversized body", bigBody, "HTTP/1.1 413"},
      {"oversized chunked body", chunkedBig, "HTTP/1.1 413"},
      {"garbage", "HELLO\r\n\r\n", "HTTP/1.1 400"},
      {"bad content length", "POST /users HTTP/1.1\r\nContent-Length: x\r\n\r\n", "HTTP/1.1 400"},
  };
  for (const auto& c : cases) {
    RawSocket socket(server.port());
    // The result is ignored, since the server may answer and close before it has taken the whole
    // request.
    socket.Send(c.request);
    const std::string reply = socket.Read("\r\n\r\n");
    // rfind with position 0 is a test for a prefix: the status line has to open the answer.
    EXPECT_EQ(reply.rfind(c.status, 0), 0u) << c.name << ": " << reply.substr(0, 60);
    // Reads past the headers until the server closes, which sets closedByPeer_.
    socket.Read();
    EXPECT_TRUE(socket.closedByPeer()) << c.name;
  }

  // Pipelined keep-alive requests, the second with the expect handshake libcurl uses.
  RawSocket socket(server.port());
  // Both requests go out in one send, and the answers must come back in the same order: the 200
  // opens the text and the 404 ends the read.
  socket.Send(Get("/healthz") + Get("/nowhere"));
  const std::string both = socket.Read("HTTP/1.1 404");
  EXPECT_EQ(both.rfind("HTTP/1.1 200", 0), 0u) << both;
  const std::string body = R"({"name":"expectUser","pwd":"password1","zoid":"expectZoid","displayname":"x"})";
  socket.Send("POST /users HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n");
  // Searched for instead of matched at the start, as the rest of the 404 answer may still come
  // first.
  EXPECT_NE(socket.Read("100 Continue\r\n\r\n").find("HTTP/1.1 100 Continue"), std::string::npos);
  socket.Send(body);
  // The opening quote keeps "token" from matching inside "refreshtoken".
  EXPECT_NE(socket.Read("\"refreshtoken\"").find("\"token\""), std::string::npos);
  EXPECT_FALSE(socket.closedByPeer());
}

TEST(TransportTest, ConnectionsBeyondTheBoundHear503) {
  TempDir dir;
  auto config = QuickConfig();
  config.maxConnections = 8;
  LocalServer server(dir.path() / "s.db", config);
  std::vector<std::unique_ptr<RawSocket>> held;
  // LocalServer's own probe may still be closing; fill the bound with a little room for it.
  for (int i = 0; i < 8; ++i) held.push_back(std::make_unique<RawSocket>(server.port()));
  // connect() can succeed while the connection still waits in the system's queue. Only a reply
  // shows that the server has taken it and counts it.
  for (auto& h : held) {
    h->Send(Get("/healthz"));
    h->Read("{\"status\":\"ok\"}");
  }
  // Sends nothing: the 503 has to come for the connection itself, not for a request.
  RawSocket extra(server.port());
  const std::string reply = extra.Read("}");
  EXPECT_EQ(reply.rfind("HTTP/1.1 503", 0), 0u) << reply;
  extra.Read();
  EXPECT_TRUE(extra.closedByPeer());
  // The server notices the closed sockets in its own time, so the loop below tries for about 2 s,
  // each time on a new connection.
  held.clear();
  // Once the others are gone there is room again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    GameClient client(server.port());
    if (client.Get("/healthz").status == 200) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the server did not take connections again";
}

// Stop() lets a request in flight finish and answer before Serve() returns.
TEST(TransportTest, StopFinishesTheRequestInFlight) {
  critter_server::RouteTable routes;
  // `entered` tells the test that the handler is running, and `release` keeps it there until the
  // test lets go. A promise can be set only once, so /slow may be handled a single time.
  std::promise<void> entered;
  std::promise<void> release;
  auto released = release.get_future().share();
  routes.Add("GET", "/slow", [&](const HttpRequest&) {
    entered.set_value();
    released.wait();
    return HttpResponse{200, "finished", "text/plain"};
  });
  critter_server::TransportLimits limits;
  limits.workerThreads = 2;
  critter_server::AsioHttpServer http(routes, limits, nullptr, std::nullopt);
  const int port = http.Bind("127.0.0.1", 0);
  std::thread serving([&] { http.Serve(); });

  RawSocket inFlight(port);
  RawSocket idle(port);
  inFlight.Send(Get("/slow"));
  // Without this wait Stop() could come before the request had reached its handler, and nothing
  // would be in flight.
  entered.get_future().wait();
  // This must return while the handler is still blocked, because the release comes only further
  // down.
  http.Stop();
  idle.Read();
  EXPECT_TRUE(idle.closedByPeer());
  RawSocket late(port);
  // A refused connect, a failed send or two seconds without a byte all pass; only an answer fails.
  EXPECT_FALSE(late.connected() && late.Send(Get("/slow")) && !late.Read("", 2000).empty());
  release.set_value();
  const std::string reply = inFlight.Read();
  EXPECT_NE(reply.find("finished"), std::string::npos) << reply;
  EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
  serving.join();
}

namespace {

// Writes a self-signed pair with `name` as common name, by which the tests tell certificates
// apart. -nodes leaves the key without a passphrase. The name goes into the shell command
// unquoted, so it has to be one plain word. False means that the command failed or is not
// installed.
bool MakeCertificate(const std::filesystem::path& cert, const std::filesystem::path& key, const std::string& name) {
  const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=" + name +
                              " -addext subjectAltName=IP:127.0.0.1 -keyout '" + key.string() + "' -out '" +
                              cert.string() + "' > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A file that does not exist yet reads as "", so waitForLog can start looking before there is a
// log.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A TLS client on a raw socket, limited to the given protocol range and TLS 1.2 suites.
class TlsClient {
 public:
  TlsClient(int port, int minVersion, int maxVersion, const char* ciphers) : socket_(port) {
    // A client context does not verify the peer by default, so the self-signed certificate is
    // accepted.
    context_ = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(context_, minVersion);
    SSL_CTX_set_max_proto_version(context_, maxVersion);
    // This list governs TLS 1.2 and older; TLS 1.3 suites have a setting of their own.
    SSL_CTX_set_cipher_list(context_, ciphers);
    ssl_ = SSL_new(context_);
    // SSL_set_fd does not take over the descriptor. socket_ still closes it, after the destructor
    // has freed the session.
    SSL_set_fd(ssl_, socket_.fd());
    handshaken_ = socket_.connected() && SSL_connect(ssl_) == 1;
  }
  ~TlsClient() {
    SSL_free(ssl_);
    SSL_CTX_free(context_);
  }
  bool handshaken() const { return handshaken_; }
  std::string PeerCommonName() const {
    // get1 hands over a reference that has to be freed here. With no handshake there is no
    // certificate, and the name is "".
    X509* peer = SSL_get1_peer_certificate(ssl_);
    if (!peer) return "";
    char name[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(peer), NID_commonName, name, sizeof name);
    X509_free(peer);
    return name;
  }
  // On a connection used again, `until` must match the end of the answer, or what is left would
  // open the next result.
  std::string Exchange(const std::string& request, const std::string& until) {
    if (SSL_write(ssl_, request.data(), static_cast<int>(request.size())) <= 0) return "";
    std::string got;
    char chunk[4096];
    while (got.find(until) == std::string::npos) {
      const int n = SSL_read(ssl_, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  RawSocket socket_;
  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  bool handshaken_ = false;
};

}  // namespace

TEST(TlsTransportTest, OffersOnlyModernProtocolsAndForwardSecretAeadSuites) {
  TempDir dir;
  if (!MakeCertificate(dir.path() / "cert.pem", dir.path() / "key.pem", "first")) GTEST_SKIP() << "no openssl CLI";
  critter_server::RouteTable routes;
  routes.Add("GET", "/healthz", [](const HttpRequest&) { return HttpResponse{200, "ok", "text/plain"}; });
  critter_server::AsioHttpServer http(routes, {}, nullptr,
                                      critter_server::TlsFiles{(dir.path() / "cert.pem").string(), (dir.path() / "key.pem").string()});
  const int port = http.Bind("127.0.0.1", 0);
  std::thread serving([&] { http.Serve(); });

  // Each row allows the client one kind of protocol and suite, so the handshake shows what the
  // server takes. The CBC suites have forward secrecy but are not AEAD, and the static RSA ones
  // are the reverse, so each demand is tested alone.
  const struct {
    const char* name;
    int minVersion;
    int maxVersion;
    // SECLEVEL=0 in the TLS 1.1 row lets OpenSSL's client offer the old protocols at all;
    // otherwise it would refuse by itself and prove nothing about the server.
    const char* ciphers;
    bool accepted;
  } cases[] = {
      {"TLS 1.3", TLS1_3_VERSION, TLS1_3_VERSION, "DEFAULT", true},
      {"TLS 1.2 ECDHE AES-GCM", TLS1_2_VERSION, TLS1_2_VERSION, "ECDHE-RSA-AES128-GCM-SHA256", true},
      {"TLS 1.2 ECDHE ChaCha20", TLS1_2_VERSION, TLS1_2_VERSION, "ECDHE-RSA-CHACHA20-POLY1305", true},
      {"TLS 1.2 ECDHE CBC", TLS1_2_VERSION, TLS1_2_VERSION, "ECDHE-RSA-AES128-SHA:ECDHE-RSA-AES256-SHA384", false},
      {"TLS 1.2 static RSA GCM", TLS1_2_VERSION, TLS1_2_VERSION, "AES128-GCM-SHA256:AES256-GCM-SHA384", false},
      {"TLS 1.1", TLS1_VERSION, TLS1_1_VERSION, "DEFAULT:@SECLEVEL=0", false},
  };
  for (const auto& c : cases) {
    TlsClient client(port, c.minVersion, c.maxVersion, c.ciphers);
    EXPECT_EQ(client.handshaken(), c.accepted) << c.name;
    if (client.handshaken()) {
      // The lower-case "ok" is the body; the OK of the status line does not end the read.
      EXPECT_NE(client.Exchange(Get("/healthz"), "ok").find("200 OK"), std::string::npos) << c.name;
    }
  }
  http.Stop();
  serving.join();
}

// SIGHUP after the certificate was renewed on disk: new connections get the new one, a
// connection opened before keeps working, and a broken pair on disk leaves the old one in use.
TEST(TlsTransportTest, SighupReloadsTheCertificateWithoutDroppingConnections) {
  TempDir dir;
  const auto cert = dir.path() / "cert.pem";
  const auto key = dir.path() / "key.pem";
  if (!MakeCertificate(cert, key, "first")) GTEST_SKIP() << "no openssl CLI";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the process starts.
  std::ofstream(dir.path() / "server.json") << "{\"scorePayloadKeyText\":\"" << kKeyText << "\",\"accessLog\":false}";
  ServerProcess process({"--listen", "127.0.0.1:0", "--db", "sqlite:" + (dir.path() / "s.db").string(), "--config",
                         (dir.path() / "server.json").string(), "--tls-cert", cert.string(), "--tls-key", key.string()},
                        dir.path() / "stderr.txt");
  ASSERT_GT(process.port(), 0) << ReadFile(dir.path() / "stderr.txt");

  TlsClient before(process.port(), TLS1_2_VERSION, TLS1_3_VERSION, "DEFAULT");
  ASSERT_TRUE(before.handshaken());
  EXPECT_EQ(before.PeerCommonName(), "first");
  ASSERT_NE(before.Exchange(Get("/healthz"), "}").find("200 OK"), std::string::npos);

  // The reload happens some time after the signal, so the log is read for about 5 s. It only
  // grows, so each wait needs a text that no earlier step has written: "reload failed" does not
  // contain "reloaded".
  const auto waitForLog = [&](const std::string& text) {
    for (int i = 0; i < 500; ++i) {
      if (ReadFile(dir.path() / "stderr.txt").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  // The files are replaced under the paths given on the command line, since the signal carries no
  // new ones.
  ASSERT_TRUE(MakeCertificate(cert, key, "second"));
  process.Kill(SIGHUP);
  ASSERT_TRUE(waitForLog("reloaded"));
  TlsClient after(process.port(), TLS1_2_VERSION, TLS1_3_VERSION, "DEFAULT");
  EXPECT_EQ(after.PeerCommonName(), "second");
  EXPECT_NE(before.Exchange(Get("/healthz"), "}").find("200 OK"), std::string::npos);

  // Only the key is broken; the certificate on disk is still the second, so the name below has to
  // come from the pair already in use.
  std::ofstream(key) << "not a key";
  process.Kill(SIGHUP);
  ASSERT_TRUE(waitForLog("reload failed"));
  TlsClient still(process.port(), TLS1_2_VERSION, TLS1_3_VERSION, "DEFAULT");
  EXPECT_EQ(still.PeerCommonName(), "second");

  process.Kill(SIGTERM);
  const int status = process.Wait();
  // WIFEXITED tells a normal exit with code 0 from a process that SIGTERM simply killed.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
