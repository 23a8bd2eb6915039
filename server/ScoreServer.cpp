/*
 * Connects the score and ad services to an HTTP transport through a route table. Construction
 * creates the services and the transport, then installs the routes; Bind must succeed before
 * Serve, which runs until Stop. Bind also remembers the address actually obtained, from which Url
 * builds its text.
 */
#include "server/ScoreServer.h"

#include <cstdio>
#include <stdexcept>

#include "server/PortProbe.h"

namespace critter_server {
namespace {

TransportLimits LimitsOf(const ServerConfig& config) {
  TransportLimits limits;
  limits.requestTimeout = std::chrono::seconds(config.requestTimeoutSeconds);
  limits.idleTimeout = std::chrono::seconds(config.idleTimeoutSeconds);
  limits.maxHeaderBytes = config.maxRequestHeaderBytes;
  limits.maxBodyBytes = config.maxRequestBodyBytes;
  limits.maxConnections = static_cast<std::size_t>(config.maxConnections);
  limits.eventThreads = static_cast<std::size_t>(config.eventThreads);
  limits.workerThreads = static_cast<std::size_t>(config.httpThreads);
  return limits;
}

}  // namespace

// Members are built in the order the class declares them, so accessLog_ must stay ahead of http_,
// which receives its raw pointer. The store, and ranks if given, belong to the caller and must
// outlive the server.
ScoreServer::ScoreServer(const ServerConfig& config, ScoreStore& store, ScoreService::Clock clock,
                         std::optional<TlsFiles> tls, DailyRanks* ranks)
    : config_(config),
      service_(config, store, std::move(clock), ranks),
      houseAds_(config.houseAds),
      sharedRanks_(ranks != nullptr),
      accessLog_(config.accessLog ? std::make_unique<AccessLog>(stderr) : nullptr),
      http_(std::make_unique<AsioHttpServer>(routes_, LimitsOf(config), accessLog_.get(), std::move(tls))) {
  InstallRoutes();
}

ScoreServer::~ScoreServer() {
  Stop();
  http_.reset();  // its workers finish before the service they call goes away
}

void ScoreServer::InstallRoutes() {
  // The handlers capture this, so they are valid only while the server stays at its address; the
  // deleted copy operations keep it there.
  routes_.Add("POST", "/login/login", [this](const HttpRequest& req) {
    return service_.Login(HttpRequest::ParseForm(req.body));
  });
  routes_.Add("POST", "/users", [this](const HttpRequest& req) { return service_.CreateUser(req.body); });
  routes_.Add("POST", "/score/createupdate", [this](const HttpRequest& req) {
    return service_.CreateUpdate(req.Header("Authorization"), req.body);
  });
  // Ranks kept in this process are a few memory reads (a new day loads from the store once, when
  // that day is still nearly empty); ranks in Redis are a network round trip.
  routes_.Add(
      "GET", "/score/dailyrank", [this](const HttpRequest& req) { return service_.DailyRank(req.query); },
      sharedRanks_ ? RouteTable::Runs::OnWorker : RouteTable::Runs::Inline);
  // The reply is constant text that needs neither the store nor the ranks, so there is nothing to
  // wait for.
  routes_.Add("GET", "/healthz", [this](const HttpRequest&) { return service_.Health(); }, RouteTable::Runs::Inline);
  routes_.Add("GET", "/ads/picture/:id", [this](const HttpRequest& req) { return houseAds_.Picture(req.pathParams.at("id")); },
              RouteTable::Runs::Inline);
  // On a worker: the configured delay holds the answer back.
  routes_.Add("GET", "/ads/:format", [this](const HttpRequest& req) { return houseAds_.Creative(req.pathParams.at("format")); });
}

int ScoreServer::Bind(const ListenAddress& address) {
  if (!UsesTls() && !address.IsLoopback()) {
    throw std::runtime_error("plain HTTP is only served on loopback; give --tls-cert and --tls-key to listen on " +
                             address.host);
  }
  // The probe has to run before http_->Bind, as afterwards it would find the port held by this
  // very server.
  PortProbe::EnsureFree(address);
  bound_ = address;
  // When port 0 was asked for, the port the system chose replaces it, so Url shows one that
  // clients can reach.
  bound_.port = http_->Bind(address.host, address.port);
  return bound_.port;
}

bool ScoreServer::Serve() { return http_->Serve(); }

void ScoreServer::Stop() { http_->Stop(); }

std::optional<std::string> ScoreServer::ReloadTls() { return http_->ReloadTls(); }

std::string ScoreServer::Url() const {
  return std::string(UsesTls() ? "https://" : "http://") + bound_.HostForUrl() + ":" +
         std::to_string(bound_.port);
}

}  // namespace critter_server
