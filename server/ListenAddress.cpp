/*
 * Splits a host and port text, checks the port and answers questions about the host. Parse does
 * not check that the host is a numeric address, so names pass; IsLoopback accepts numeric forms
 * only, and HostForUrl puts back the brackets that Parse removed.
 */
#include "server/ListenAddress.h"

#include <arpa/inet.h>

#include <cstring>

#include "server/FieldRules.h"

namespace critter_server {

std::optional<ListenAddress> ListenAddress::Parse(std::string_view text) {
  std::string_view host;
  std::string_view port;
  if (!text.empty() && text.front() == '[') {
    // In "[::1]:8080" the "]:" is at index 4, so the host is "::1" and the port text starts at
    // index 6.
    const auto close = text.find("]:");
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  const auto number = FieldRules::ParseInt(port);
  if (host.empty() || !number || *number < 0 || *number > 65535) return std::nullopt;
  ListenAddress address;
  // Resolved here rather than by the resolver, which could be told to map it elsewhere.
  address.host = host == "localhost" ? "127.0.0.1" : std::string(host);
  address.port = *number;
  return address;
}

bool ListenAddress::IsLoopback() const {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
  }
  return false;  // a name could resolve anywhere
}

std::string ListenAddress::HostForUrl() const {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace critter_server
