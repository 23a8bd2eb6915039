#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/AccessLog.h"
#include "server/ListenAddress.h"
#include "server/http/ConnectionHub.h"
#include "server/http/RouteTable.h"
#include "server/http/TransportLimits.h"
#include "server/http/WorkerPool.h"

namespace critter_server {

struct TlsFiles {
  std::string certificatePath;
  std::string privateKeyPath;
};

// The event-driven HTTP/1.1 transport (Boost.Beast on Boost.Asio): a few event threads move
// bytes for any number of connections, a worker pool runs the route handlers. Each event
// thread runs an event loop of its own and each connection belongs to one loop, so its
// handlers run one at a time with no strand or lock shared between the threads. Connections
// are accepted on a loop of their own, so a burst of new ones never waits behind busy ones.
class AsioHttpServer {
 public:
  AsioHttpServer(const RouteTable& routes, TransportLimits limits, AccessLog* log,
                 std::optional<TlsFiles> tls);
  ~AsioHttpServer();
  AsioHttpServer(const AsioHttpServer&) = delete;
  AsioHttpServer& operator=(const AsioHttpServer&) = delete;

  // Returns the bound port; throws std::runtime_error when the address cannot be had.
  int Bind(const std::string& host, int port);
  // Serves until Stop() has finished every request in flight; false when it could not serve.
  bool Serve();
  // Stops accepting, lets requests in flight finish (up to a grace period), then ends Serve().
  void Stop();
  // Loads the certificate and key again for new connections; open ones keep theirs. On a
  // failure the old pair stays in use and the reason is returned.
  std::optional<std::string> ReloadTls();

  bool UsesTls() const { return tlsFiles_.has_value(); }
  std::size_t OpenConnections() const { return hub_.Open(); }

 private:
  void Accept();
  void OnAccepted(boost::asio::ip::tcp::socket socket);
  void WatchShutdown(std::chrono::steady_clock::time_point deadline);
  // The loop the next connection goes to, in turn.
  boost::asio::io_context& NextLoop();
  std::shared_ptr<boost::asio::ssl::context> CurrentTls();

  // Reset first in the destructor, so its jobs are done before the connections they hold go.
  std::unique_ptr<WorkerPool> workers_;
  // Declared before the loops so it outlives the handlers that they destroy last.
  ConnectionHub hub_;
  boost::asio::io_context acceptLoop_{1};
  std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
  std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> keepRunning_;
  std::size_t nextLoop_ = 0;  // used on the accepting loop only
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer shutdownTimer_;
  std::optional<TlsFiles> tlsFiles_;
  std::mutex tlsMutex_;
  std::shared_ptr<boost::asio::ssl::context> tls_;
  TransportLimits limits_;
};

}  // namespace critter_server
