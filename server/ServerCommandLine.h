#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/ListenAddress.h"
#include "server/ScoreServer.h"

namespace critter_server {

// critter-server --listen HOST:PORT --db sqlite:PATH|postgresql://... [--ranks redis://HOST:PORT]
//   [--tls-cert F --tls-key F] [--config F]
struct ServerCommandLine {
  ListenAddress listen;
  std::string sqlitePath;   // set for sqlite:PATH
  std::string postgresUrl;  // set for postgresql://..., passed to libpq as it is
  std::optional<ListenAddress> ranks;  // redis://HOST:PORT; without it ranks stay in process
  std::optional<TlsFiles> tls;
  std::string configPath;

  static std::string Usage();
  // On a mistake returns nothing and puts a one-line explanation in *error.
  static std::optional<ServerCommandLine> Parse(const std::vector<std::string>& args,
                                                const std::string& defaultConfigPath,
                                                std::string* error);
};

}  // namespace critter_server
