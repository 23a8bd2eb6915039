#include "server/ScoreServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cstdio>
#include <future>
#include <stdexcept>

#include "server/PortProbe.h"

namespace critter_server {
namespace {

constexpr time_t kIoTimeoutSeconds = 5;
// httplib listens with a backlog of 5; a burst of new players would then see connections
// dropped or reset before the server accepts them.
constexpr int kListenBacklog = 1024;

// Reaches httplib's listening socket, which it keeps protected.
struct ListeningSocket : httplib::Server {
  static socket_t Of(httplib::Server& server) { return (server.*(&ListeningSocket::svr_sock_)).load(); }
};
constexpr std::size_t kKeepAliveRequests = 10000;

void Reply(httplib::Response& res, const HttpResponse& reply) {
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  res.set_content(reply.body, reply.contentType.c_str());
}

std::unique_ptr<httplib::Server> MakeHttpServer(const std::optional<TlsFiles>& tls) {
  if (!tls) return std::make_unique<httplib::Server>();
  auto server = std::make_unique<httplib::SSLServer>(tls->certificatePath.c_str(),
                                                      tls->privateKeyPath.c_str());
  if (!server->is_valid()) {
    throw std::runtime_error("the TLS certificate or key cannot be loaded");
  }
  return server;
}

}  // namespace

ScoreServer::ScoreServer(const ServerConfig& config, ScoreStore& store, ScoreService::Clock clock,
                         std::optional<TlsFiles> tls)
    : config_(config),
      service_(config, store, std::move(clock)),
      houseAds_(config.houseAds),
      tls_(tls.has_value()),
      http_(MakeHttpServer(tls)) {
  if (config_.accessLog) accessLog_ = std::make_unique<AccessLog>(stderr);
  const int threads = config_.httpThreads;
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  http_->set_payload_max_length(config_.maxRequestBodyBytes);
  http_->set_read_timeout(kIoTimeoutSeconds, 0);
  http_->set_write_timeout(kIoTimeoutSeconds, 0);
  http_->set_keep_alive_timeout(kIoTimeoutSeconds);
  http_->set_keep_alive_max_count(kKeepAliveRequests);
  http_->set_tcp_nodelay(true);
  InstallRoutes();
  InstallTransport();
}

ScoreServer::~ScoreServer() { Stop(); }

void ScoreServer::InstallRoutes() {
  routes_.Add("POST", "/login/login", [this](const HttpRequest& req) {
    return service_.Login(HttpRequest::ParseForm(req.body));
  });
  routes_.Add("POST", "/users", [this](const HttpRequest& req) { return service_.CreateUser(req.body); });
  routes_.Add("POST", "/score/createupdate", [this](const HttpRequest& req) {
    return service_.CreateUpdate(req.Header("Authorization"), req.body);
  });
  routes_.Add("GET", "/score/dailyrank", [this](const HttpRequest& req) { return service_.DailyRank(req.query); });
  routes_.Add("GET", "/healthz", [this](const HttpRequest&) { return service_.Health(); });
  routes_.Add("GET", "/ads/picture/:id", [this](const HttpRequest& req) { return houseAds_.Picture(req.pathParams.at("id")); });
  routes_.Add("GET", "/ads/:format", [this](const HttpRequest& req) { return houseAds_.Creative(req.pathParams.at("format")); });
}

void ScoreServer::InstallTransport() {
  const auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
    HttpRequest request;
    request.method = req.method;
    request.path = req.path;
    request.query = HttpRequest::Fields(req.params.begin(), req.params.end());
    request.headers = HttpRequest::Headers(req.headers.begin(), req.headers.end());
    request.body = req.body;
    request.remoteAddress = req.remote_addr;
    // This transport gives each connection its own thread, so it simply waits for the answer.
    std::promise<HttpResponse> answer;
    std::future<HttpResponse> later = answer.get_future();
    routes_.Dispatch(request, [&answer](HttpResponse response) { answer.set_value(std::move(response)); });
    Reply(res, later.get());
  };
  const std::string any = ".*";
  http_->Get(any, dispatch);
  http_->Post(any, dispatch);
  http_->Put(any, dispatch);
  http_->Patch(any, dispatch);
  http_->Delete(any, dispatch);
  http_->Options(any, dispatch);
  if (accessLog_) {
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      accessLog_->Write(req.remote_addr, req.method, req.path, res.status, res.body.size());
    });
  }
}

int ScoreServer::Bind(const ListenAddress& address) {
  if (!tls_ && !address.IsLoopback()) {
    throw std::runtime_error("plain HTTP is only served on loopback; give --tls-cert and --tls-key to listen on " +
                             address.host);
  }
  PortProbe::EnsureFree(address);
  bound_ = address;
  if (address.port == 0) {
    bound_.port = http_->bind_to_any_port(address.host);
    if (bound_.port < 0) throw std::runtime_error("cannot bind " + address.host);
  } else if (!http_->bind_to_port(address.host, address.port)) {
    throw std::runtime_error("cannot bind " + address.host + ":" + std::to_string(address.port));
  }
  // Calling listen() again on a listening socket only changes its backlog.
  if (::listen(ListeningSocket::Of(*http_), kListenBacklog) != 0) {
    throw std::runtime_error("cannot widen the listen backlog");
  }
  return bound_.port;
}

bool ScoreServer::Serve() { return http_->listen_after_bind(); }

void ScoreServer::Stop() { http_->stop(); }

std::string ScoreServer::Url() const {
  return std::string(tls_ ? "https://" : "http://") + bound_.HostForUrl() + ":" +
         std::to_string(bound_.port);
}

}  // namespace critter_server
