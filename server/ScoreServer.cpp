#include "server/ScoreServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cstdio>
#include <stdexcept>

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

void Reply(httplib::Response& res, const ServiceReply& reply) {
  res.status = reply.status;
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
}

ScoreServer::~ScoreServer() { Stop(); }

void ScoreServer::InstallRoutes() {
  http_->Post("/login/login", [this](const httplib::Request& req, httplib::Response& res) {
    httplib::Params form;
    httplib::detail::parse_query_text(req.body, form);
    Reply(res, service_.Login(form));
  });
  http_->Post("/users", [this](const httplib::Request& req, httplib::Response& res) {
    Reply(res, service_.CreateUser(req.body));
  });
  http_->Post("/score/createupdate", [this](const httplib::Request& req, httplib::Response& res) {
    Reply(res, service_.CreateUpdate(req.get_header_value("Authorization"), req.body));
  });
  http_->Get("/score/dailyrank", [this](const httplib::Request& req, httplib::Response& res) {
    Reply(res, service_.DailyRank(req.params));
  });
  http_->Get(R"(/ads/picture/([a-z0-9-]{1,64}))", [this](const httplib::Request& req, httplib::Response& res) {
    Reply(res, houseAds_.Picture(req.matches[1]));
  });
  http_->Get(R"(/ads/([a-z]{1,32}))", [this](const httplib::Request& req, httplib::Response& res) {
    Reply(res, houseAds_.Creative(req.matches[1]));
  });
  http_->Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
    Reply(res, service_.Health());
  });

  http_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr failure) {
        // Store failures land here: the client hears 500 and nothing was acknowledged.
        try {
          if (failure) std::rethrow_exception(failure);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "critter-server: request failed: %s\n", e.what());
        } catch (...) {
          std::fprintf(stderr, "critter-server: request failed\n");
        }
        res.status = 500;
        res.set_content(R"({"error":"internal error"})", "application/json");
      });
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
