#pragma once

#include <boost/asio/ssl/context.hpp>

#include <memory>
#include <string>

namespace critter_server {

// The server's TLS settings: TLS 1.2 and 1.3 only, and on 1.2 only suites with ephemeral key
// exchange and authenticated encryption (ECDHE with AES-GCM or ChaCha20-Poly1305).
class TlsProfile {
 public:
  // Throws std::runtime_error naming the file when the certificate or key cannot be used.
  static std::shared_ptr<boost::asio::ssl::context> Load(const std::string& certificatePath,
                                                         const std::string& privateKeyPath);
  static const char* Tls12Ciphers();
};

}  // namespace critter_server
