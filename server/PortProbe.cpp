/*
 * Tries to bind a temporary TCP socket to the wanted address and throws only when the kernel
 * answers that it is in use. The socket closes on leaving EnsureFree, so the caller can bind the
 * port right after. Other failures pass silently and are left to that later bind.
 */
#include "server/PortProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace critter_server {
namespace {

// Owns one descriptor and closes it on every way out, including the throw in EnsureFree. Copies
// are deleted because two owners would close the same descriptor twice.
class Socket {
 public:
  explicit Socket(int family) : fd_(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void PortProbe::EnsureFree(const ListenAddress& address) {
  if (address.port == 0) return;
  sockaddr_storage storage{};
  socklen_t length = 0;
  // Both pointers view the same storage, which is large enough for either family; length records
  // which form was filled in.
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (inet_pton(AF_INET, address.host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(address.port));
    length = sizeof *v4;
  } else if (inet_pton(AF_INET6, address.host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(address.port));
    length = sizeof *v6;
  } else {
    return;  // a host name: the server's own bind reports what it finds
  }
  Socket probe(storage.ss_family);
  if (probe.fd() < 0) return;
  // SO_REUSEADDR only lets the probe past connections still closing from an earlier run.
  const int yes = 1;
  ::setsockopt(probe.fd(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (::bind(probe.fd(), reinterpret_cast<sockaddr*>(&storage), length) != 0 && errno == EADDRINUSE) {
    throw std::runtime_error("address already in use: " + address.HostForUrl() + ":" + std::to_string(address.port));
  }
}

}  // namespace critter_server
