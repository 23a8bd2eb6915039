/*
 * Accepts connections on one loop and spreads them over several event loops, each run by its own
 * thread. Bind must succeed before Serve, which runs the accept loop on the calling thread and
 * returns only after shutdown. Stop posts its work to the accept loop, where WatchShutdown waits
 * for open connections to end and then stops the loops. The hub counts connections and knows
 * whether shutdown has begun; the TLS context sits behind a mutex so that it can be replaced while
 * serving.
 */
#include "server/http/AsioHttpServer.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/http/HttpConnection.h"
#include "server/http/TlsProfile.h"

namespace critter_server {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

constexpr auto kShutdownGrace = std::chrono::seconds(10);
constexpr auto kShutdownPoll = std::chrono::milliseconds(20);
// A request to the system, which may cap the queue at a lower length.
constexpr int kListenBacklog = 4096;
// Bounded so that a steady stream of connections cannot keep other work on the accept loop, such
// as a stop, from getting its turn.
constexpr std::size_t kAcceptBurst = 256;

// Far past the bound even a refusal costs too much; such connections are closed unanswered.
std::size_t HardLimit(const TransportLimits& limits) { return limits.maxConnections + limits.maxConnections / 4 + 64; }

// Makes at least one loop even for a count of 0, which NextLoop relies on for its index and
// modulo.
std::vector<std::unique_ptr<net::io_context>> MakeLoops(std::size_t count) {
  std::vector<std::unique_ptr<net::io_context>> loops;
  // Each loop is told that one thread runs it, so it never wakes another thread for its work.
  for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); ++i) {
    loops.push_back(std::make_unique<net::io_context>(1));
  }
  return loops;
}

}  // namespace

AsioHttpServer::AsioHttpServer(const RouteTable& routes, TransportLimits limits, AccessLog* log,
                               std::optional<TlsFiles> tls)
    : workers_(std::make_unique<WorkerPool>(limits.workerThreads)),
      hub_(routes, *workers_, log, limits),
      loops_(MakeLoops(limits.eventThreads)),
      acceptor_(acceptLoop_),
      shutdownTimer_(acceptLoop_),
      tlsFiles_(std::move(tls)),
      limits_(limits) {
  // Loaded here, so that an exception over the certificate or key prevents construction instead of
  // surfacing at the first connection.
  if (tlsFiles_) tls_ = TlsProfile::Load(tlsFiles_->certificatePath, tlsFiles_->privateKeyPath);
}

// Destroys the pool while the hub and the loops still exist, whatever the order of the members.
AsioHttpServer::~AsioHttpServer() { workers_.reset(); }

// Takes an IP address only; a name such as "localhost" is not resolved. Each step runs only if the
// one before succeeded, so the exception reports the first failure. For port 0 the system picks a
// free port, and the return value tells which.
int AsioHttpServer::Bind(const std::string& host, int port) {
  boost::system::error_code error;
  const net::ip::address address = net::ip::make_address(host, error);
  if (error) throw std::runtime_error("cannot listen on " + host + ": not an IP address");
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  const std::string where = host + ":" + std::to_string(port);
  acceptor_.open(endpoint.protocol(), error);
  if (!error) acceptor_.set_option(net::socket_base::reuse_address(true), error);
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(kListenBacklog, error);
  if (!error) acceptor_.non_blocking(true, error);  // the burst accepts below must never wait
  if (error) throw std::runtime_error("cannot bind " + where + ": " + error.message());
  return acceptor_.local_endpoint().port();
}

// Returns a shared pointer, so a connection being set up keeps its context when ReloadTls swaps in
// another.
std::shared_ptr<net::ssl::context> AsioHttpServer::CurrentTls() {
  std::lock_guard lock(tlsMutex_);
  return tls_;
}

// Returns nullopt on success, otherwise the reason. The files are loaded before the lock is taken,
// so accepting does not wait for them, and a failed load leaves the current context in use.
std::optional<std::string> AsioHttpServer::ReloadTls() {
  if (!tlsFiles_) return std::string("TLS is not in use");
  try {
    auto fresh = TlsProfile::Load(tlsFiles_->certificatePath, tlsFiles_->privateKeyPath);
    std::lock_guard lock(tlsMutex_);
    tls_ = std::move(fresh);
    return std::nullopt;
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

// Round robin: three loops are used as 0, 1, 2, 0. The index needs no lock because it is used only
// from the accept loop.
net::io_context& AsioHttpServer::NextLoop() {
  net::io_context& loop = *loops_[nextLoop_];
  nextLoop_ = (nextLoop_ + 1) % loops_.size();
  return loop;
}

void AsioHttpServer::Accept() {
  // The socket is created on one of the event loops, so its later handlers run there and not on
  // the accept loop.
  acceptor_.async_accept(NextLoop(), [this](const boost::system::error_code& error, tcp::socket socket) {
    if (error == net::error::operation_aborted || !acceptor_.is_open()) return;
    if (!error) OnAccepted(std::move(socket));
    // A burst of new connections (thousands of phones at once) is taken from the backlog in
    // one go rather than one event-loop round each.
    for (std::size_t i = 0; !error && i < kAcceptBurst; ++i) {
      tcp::socket next(NextLoop());
      boost::system::error_code more;
      acceptor_.accept(next, more);
      // With the non-blocking acceptor, an empty backlog shows up here as an error; the next
      // async_accept then waits for more.
      if (more) break;
      OnAccepted(std::move(next));
    }
    // Out of descriptors or a connection reset before accept: keep accepting.
    Accept();
  });
}

void AsioHttpServer::OnAccepted(tcp::socket socket) {
  const bool admitted = hub_.Admit();
  // For maxConnections = 1000 the hard limit is 1000 + 250 + 64 = 1314. Up to there a connection
  // that is not admitted still gets an HttpConnection, told so by its !admitted argument.
  if (!admitted && hub_.Open() > HardLimit(limits_)) {
    hub_.Closed(0);
    return;  // the socket closes as it goes out of scope
  }
  boost::system::error_code error;
  // Sends small writes at once instead of holding them back to be joined. A failure here is not
  // fatal.
  socket.set_option(tcp::no_delay(true), error);
  // The lookup fails if the client has already gone; "-" then stands for its address.
  const auto remote = socket.remote_endpoint(error);
  const std::string peer = error ? std::string("-") : remote.address().to_string();
  if (tlsFiles_) {
    auto context = CurrentTls();
    // The stream takes the context by reference, so the shared pointer is passed along as well.
    auto connection = std::make_shared<HttpConnection<TlsStream>>(
        TlsStream(PlainStream(std::move(socket)), *context), hub_, peer, !admitted, context);
    connection->Start();
  } else {
    auto connection = std::make_shared<HttpConnection<PlainStream>>(PlainStream(std::move(socket)), hub_, peer,
                                                                    !admitted, nullptr);
    connection->Start();
  }
}

bool AsioHttpServer::Serve() {
  if (!acceptor_.is_open()) return false;
  // Posted so that accepting starts on the accept loop. If Stop was called before Serve, its
  // handler runs first and no accept is started.
  net::post(acceptor_.get_executor(), [this] {
    if (!hub_.Stopping()) Accept();
  });
  // Without these guards run() would return at once on a loop that has no connections yet.
  for (auto& loop : loops_) keepRunning_.push_back(net::make_work_guard(*loop));
  std::vector<std::thread> threads;
  for (auto& loop : loops_) threads.emplace_back([&loop] { loop->run(); });
  // Blocks the calling thread until WatchShutdown stops the loop.
  acceptLoop_.run();
  for (auto& thread : threads) thread.join();
  keepRunning_.clear();
  // Answers that workers finish now have nobody left to write to; let them go.
  workers_->Drain();
  for (auto& loop : loops_) {
    // A stopped loop runs nothing until it is restarted; poll then runs the handlers that are
    // ready, without waiting for more. This comes after Drain so that handlers posted by the last
    // workers are included.
    loop->restart();
    loop->poll();
  }
  acceptLoop_.restart();
  acceptLoop_.poll();
  return true;
}

// Only posts, so another thread may call it. A repeated call finds the hub stopping and changes
// nothing. Closing the acceptor aborts the pending accept, which ends the chain in Accept.
void AsioHttpServer::Stop() {
  net::post(acceptor_.get_executor(), [this] {
    if (hub_.Stopping()) return;
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    hub_.BeginShutdown();
    WatchShutdown(std::chrono::steady_clock::now() + kShutdownGrace);
  });
}

// Checks every 20 ms until no connection is open or the grace period of 10 s is over; connections
// still open then are cut off. The deadline is a fixed point in time, so repeated checks do not
// extend it.
void AsioHttpServer::WatchShutdown(std::chrono::steady_clock::time_point deadline) {
  if (hub_.Open() == 0 || std::chrono::steady_clock::now() >= deadline) {
    for (auto& loop : loops_) loop->stop();
    acceptLoop_.stop();
    return;
  }
  shutdownTimer_.expires_after(kShutdownPoll);
  shutdownTimer_.async_wait([this, deadline](const boost::system::error_code&) { WatchShutdown(deadline); });
}

}  // namespace critter_server
