/*
 * Drives a client connection as a chain of asynchronous steps, each started once the one before
 * has completed. Begin does the TLS handshake if there is one; then AwaitRequest, ReadHeader,
 * ReadBody, Dispatch and Send follow and lead back to AwaitRequest while the connection is kept
 * alive. Failures end in Finish, or in a refusal that is sent and then drained. Pending handlers
 * hold a shared pointer to the connection, so it is destroyed when the last of them lets go.
 */
#include "server/http/HttpConnection.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include <type_traits>

namespace critter_server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr std::size_t kFirstRead = 1024;
constexpr std::size_t kMaxDrained = 1 << 20;

template <class Stream>
constexpr bool kIsTls = std::is_same_v<Stream, TlsStream>;

// Errors that OnReadFailure answers with a plain close. Our own cancel() and expired timers arrive
// here too, as operation_aborted and timeout.
bool IsHangUp(const boost::system::error_code& error) {
  return error == http::error::end_of_stream || error == net::error::eof ||
         error == beast::error::timeout || error == net::error::operation_aborted ||
         error == net::error::connection_reset || error == net::error::broken_pipe ||
         error == net::ssl::error::stream_truncated;
}

}  // namespace

template <class Stream>
HttpConnection<Stream>::HttpConnection(Stream stream, ConnectionHub& hub, std::string peer,
                                       bool refuse, std::shared_ptr<net::ssl::context> tls)
    : stream_(std::move(stream)), hub_(hub), peer_(std::move(peer)), refuse_(refuse), tls_(std::move(tls)) {}

// Gives back the place Admit counted, for a refused connection too. Without Start id_ is still 0,
// which Register never hands out, so erasing it does nothing.
template <class Stream>
HttpConnection<Stream>::~HttpConnection() {
  hub_.Closed(id_);
}

template <class Stream>
beast::tcp_stream& HttpConnection<Stream>::Tcp() {
  return beast::get_lowest_layer(stream_);
}

// A shared_ptr must own the object already, so neither step can sit in the constructor. dispatch
// moves the work onto the connection's own loop.
template <class Stream>
void HttpConnection<Stream>::Start() {
  id_ = hub_.Register(this->weak_from_this());
  net::dispatch(stream_.get_executor(), [self = this->shared_from_this()] { self->Begin(); });
}

template <class Stream>
void HttpConnection<Stream>::Begin() {
  if constexpr (kIsTls<Stream>) {
    Tcp().expires_after(hub_.limits().requestTimeout);
    stream_.async_handshake(net::ssl::stream_base::server,
                            [self = this->shared_from_this()](const boost::system::error_code& error) {
                              if (error) return self->Finish();
                              // The refusal waits for the handshake, because a TLS client could
                              // not read a plain 503.
                              if (self->refuse_) return self->Send(HttpResponse::Error(503, "server is full, try again"), true);
                              self->AwaitRequest();
                            });
  } else {
    if (refuse_) return Send(HttpResponse::Error(503, "server is full, try again"), true);
    AwaitRequest();
  }
}

template <class Stream>
void HttpConnection<Stream>::BeginShutdown() {
  // Posted because the caller may be on another thread: stopping_ and waitingForRequest_ are plain
  // bools used on the loop only. cancel() makes the pending read fail with operation_aborted,
  // which leads to Finish.
  net::post(stream_.get_executor(), [self = this->shared_from_this()] {
    self->stopping_ = true;
    // An idle connection has nothing in flight; one mid-request closes after its answer.
    if (self->waitingForRequest_) self->Tcp().cancel();
  });
}

// Waits for the first byte of the next request under the idle timeout; from there on the
// whole request must arrive within the request timeout.
template <class Stream>
void HttpConnection<Stream>::AwaitRequest() {
  if (stopping_ || hub_.Stopping()) return Finish();
  // A parser takes a single message, so each request gets a new one; buffer_ stays, as it may
  // already hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(hub_.limits().maxHeaderBytes));
  parser_->body_limit(hub_.limits().maxBodyBytes);
  if (buffer_.size() > 0) return ReadHeader();  // a pipelined request is already here
  waitingForRequest_ = true;
  Tcp().expires_after(hub_.limits().idleTimeout);
  stream_.async_read_some(buffer_.prepare(kFirstRead),
                          [self = this->shared_from_this()](const boost::system::error_code& error, std::size_t n) {
                            self->waitingForRequest_ = false;
                            if (error) return self->Finish();
                            self->buffer_.commit(n);
                            self->ReadHeader();
                          });
}

template <class Stream>
void HttpConnection<Stream>::ReadHeader() {
  // One deadline covers header and body, since ReadBody does not set it again; a client that
  // trickles bytes wins no extra time.
  Tcp().expires_after(hub_.limits().requestTimeout);
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = this->shared_from_this()](const boost::system::error_code& error, std::size_t) {
                            if (error) return self->OnReadFailure(error);
                            const auto& request = self->parser_->get();
                            // is_done() is already true when there is no body to wait for, and the
                            // interim reply is then skipped.
                            if (beast::iequals(request[http::field::expect], "100-continue") && !self->parser_->is_done()) {
                              // libcurl waits for this before sending a larger body.
                              auto go = std::make_shared<http::response<http::empty_body>>(http::status::continue_, request.version());
                              return http::async_write(self->stream_, *go,
                                                       [self, go](const boost::system::error_code& e, std::size_t) {
                                                         if (e) return self->Finish();
                                                         self->ReadBody();
                                                       });
                            }
                            self->ReadBody();
                          });
}

template <class Stream>
void HttpConnection<Stream>::ReadBody() {
  if (parser_->is_done()) return Dispatch();
  http::async_read(stream_, buffer_, *parser_,
                   [self = this->shared_from_this()](const boost::system::error_code& error, std::size_t) {
                     if (error) return self->OnReadFailure(error);
                     self->Dispatch();
                   });
}

template <class Stream>
void HttpConnection<Stream>::OnReadFailure(const boost::system::error_code& error) {
  if (error == http::error::header_limit) {
    return Send(HttpResponse::Error(431, "request headers too large"), true);
  }
  if (error == http::error::body_limit) return Send(HttpResponse::Error(413, "request body too large"), true);
  if (IsHangUp(error) || error == http::error::partial_message) return Finish();
  // Refusals after a failed read close the connection, as it is no longer known where the next
  // request would begin in the input.
  Send(HttpResponse::Error(400, "malformed request"), true);
}

template <class Stream>
void HttpConnection<Stream>::Dispatch() {
  auto message = parser_->release();
  HttpRequest request;
  request.method = std::string(message.method_string());
  // A view into message, so path and query are copied out of it. For "/a?b=1" question is 2, the
  // path becomes "/a" and "b=1" is parsed.
  const std::string_view target(message.target().data(), message.target().size());
  const std::size_t question = target.find('?');
  request.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) request.query = HttpRequest::ParseForm(target.substr(question + 1));
  for (const auto& field : message) {
    request.headers.emplace(std::string(field.name_string()), std::string(field.value()));
  }
  request.body = std::move(message.body());
  request.remoteAddress = peer_;
  method_ = request.method;
  path_ = request.path;
  version_ = message.version();
  keepAlive_ = message.keep_alive();

  // A handler may take as long as it needs (long polls); the write has its own timeout.
  Tcp().expires_never();
  auto self = this->shared_from_this();
  if (hub_.routes().RunsInline(request)) {
    // Answered on this loop: Send runs before Dispatch returns or, for a deferred answer, later.
    return hub_.routes().Dispatch(request, [self](HttpResponse response) {
      net::dispatch(self->stream_.get_executor(), [self, response = std::move(response)]() mutable {
        self->Send(std::move(response), false);
      });
    });
  }
  // mutable because the route table writes pathParams into the request. The answer is posted back
  // to the loop, since the stream must not be used from a worker thread.
  hub_.workers().Post([self, request = std::move(request)]() mutable {
    self->hub_.routes().Dispatch(request, [self](HttpResponse response) {
      net::post(self->stream_.get_executor(), [self, response = std::move(response)]() mutable {
        self->Send(std::move(response), false);
      });
    });
  });
}

template <class Stream>
void HttpConnection<Stream>::Send(HttpResponse reply, bool close) {
  // The caller, the client or a shutdown can each ask for the close. It is settled before
  // keep_alive() so that the headers tell the client the same.
  close = close || !keepAlive_ || stopping_ || hub_.Stopping();
  response_ = {};
  response_.version(version_);
  response_.result(static_cast<unsigned>(reply.status));
  response_.set(http::field::content_type, reply.contentType);
  for (const auto& [name, value] : reply.headers) response_.set(name, value);
  response_.body() = std::move(reply.body);
  // Both calls build on what is set above: keep_alive() on the version, prepare_payload() on the
  // body, whose size becomes Content-Length.
  response_.keep_alive(!close);
  response_.prepare_payload();
  hub_.Log(peer_, method_.empty() ? "-" : method_, path_.empty() ? "-" : path_, reply.status,
           response_.body().size());
  // Cleared so that a later request that fails to parse is logged as "-" and not under this one's
  // name.
  method_.clear();
  path_.clear();

  Tcp().expires_after(hub_.limits().requestTimeout);
  http::async_write(stream_, response_,
                    [self = this->shared_from_this(), close](const boost::system::error_code& error, std::size_t) {
                      if (error) return self->Finish();
                      if (close) return self->Drain();
                      self->AwaitRequest();
                    });
}

// Closing a socket with unread input resets it, and the reset can overtake the answer we just
// wrote (a 413 to a client still sending its body). So stop sending, and read what is still
// coming for a moment before closing.
template <class Stream>
void HttpConnection<Stream>::Drain() {
  if constexpr (kIsTls<Stream>) {
    Tcp().expires_after(kLingerTime);
    stream_.async_shutdown([self = this->shared_from_this()](const boost::system::error_code&) { self->Finish(); });
  } else {
    // True on the first pass only, as the handler below adds at least 1. So the linger time covers
    // the whole drain and is not renewed by each read.
    if (drained_ == 0) {
      boost::system::error_code ignored;
      Tcp().socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
      Tcp().expires_after(kLingerTime);
    }
    Tcp().async_read_some(net::buffer(scratch_),
                          [self = this->shared_from_this()](const boost::system::error_code& error, std::size_t n) {
                            // scratch_ takes 4096 bytes, so a full read adds 4097, and the limit
                            // of 1048576 is passed on the 256th such read.
                            self->drained_ += n + 1;
                            if (error || self->drained_ > kMaxDrained) return self->Finish();
                            self->Drain();
                          });
  }
}

template <class Stream>
void HttpConnection<Stream>::Finish() {
  if (closed_) return;
  closed_ = true;
  boost::system::error_code ignored;
  Tcp().socket().shutdown(net::ip::tcp::socket::shutdown_both, ignored);
  Tcp().close();
}

// The member definitions live in this .cpp, so a further stream type needs a line here and an
// extern one in the header.
template class HttpConnection<PlainStream>;
template class HttpConnection<TlsStream>;

}  // namespace critter_server
