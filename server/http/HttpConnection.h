#pragma once

#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <memory>
#include <optional>
#include <string>

#include "server/http/ConnectionHub.h"

namespace critter_server {

using PlainStream = boost::beast::tcp_stream;
using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// One client connection: reads requests (HTTP/1.1 keep-alive), hands each to a worker and
// writes the answer back. All of its handlers run on its one event loop, one at a time.
template <class Stream>
class HttpConnection : public ConnectionControl,
                       public std::enable_shared_from_this<HttpConnection<Stream>> {
 public:
  // refuse: the connection is over the bound and only hears a 503.
  HttpConnection(Stream stream, ConnectionHub& hub, std::string peer, bool refuse,
                 std::shared_ptr<boost::asio::ssl::context> tls);
  ~HttpConnection() override;

  void Start();
  void BeginShutdown() override;

 private:
  using Self = std::shared_ptr<HttpConnection>;
  using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;

  void Begin();
  void AwaitRequest();
  void ReadHeader();
  void ReadBody();
  void Dispatch();
  void Send(HttpResponse response, bool close);
  void Finish();
  void Drain();
  void OnReadFailure(const boost::system::error_code& error);
  boost::beast::tcp_stream& Tcp();

  Stream stream_;
  ConnectionHub& hub_;
  std::string peer_;
  bool refuse_;
  std::shared_ptr<boost::asio::ssl::context> tls_;  // kept alive while this connection uses it
  std::uint64_t id_ = 0;
  boost::beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  boost::beast::http::response<boost::beast::http::string_body> response_;
  std::string method_;
  std::string path_;
  unsigned version_ = 11;
  bool keepAlive_ = true;
  bool waitingForRequest_ = false;
  bool stopping_ = false;
  bool closed_ = false;
  std::size_t drained_ = 0;
  char scratch_[4096];
};

extern template class HttpConnection<PlainStream>;
extern template class HttpConnection<TlsStream>;

}  // namespace critter_server
