#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace critter_server {

// "host:port" or "[v6-host]:port". Port 0 asks the system for a free port.
struct ListenAddress {
  std::string host;
  int port = 0;

  static std::optional<ListenAddress> Parse(std::string_view text);
  // 127.0.0.0/8 and ::1: addresses that only this machine can reach.
  bool IsLoopback() const;
  std::string HostForUrl() const;  // brackets around IPv6 hosts
};

}  // namespace critter_server
