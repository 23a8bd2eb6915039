/*
 * Builds the TLS context for the server: the protocol range, options and cipher list are set
 * first, then the certificate chain and the key are loaded. A refused cipher list, certificate or
 * key ends in an exception, so a caller gets a context only once its key pair is in place.
 */
#include "server/http/TlsProfile.h"

#include <openssl/ssl.h>

#include <stdexcept>

namespace critter_server {

const char* TlsProfile::Tls12Ciphers() {
  return "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
         "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
         "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";
}

std::shared_ptr<boost::asio::ssl::context> TlsProfile::Load(const std::string& certificatePath,
                                                            const std::string& privateKeyPath) {
  namespace ssl = boost::asio::ssl;
  auto context = std::make_shared<ssl::context>(ssl::context::tls_server);
  SSL_CTX* native = context->native_handle();
  SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(native, TLS1_3_VERSION);
  SSL_CTX_set_options(native, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
  // This list applies to TLS 1.2; OpenSSL configures the TLS 1.3 suites through a separate call.
  if (SSL_CTX_set_cipher_list(native, Tls12Ciphers()) != 1) {
    throw std::runtime_error("the TLS cipher list is not supported by this OpenSSL");
  }
  boost::system::error_code error;
  context->use_certificate_chain_file(certificatePath, error);
  if (error) throw std::runtime_error("the TLS certificate " + certificatePath + " cannot be loaded");
  context->use_private_key_file(privateKeyPath, ssl::context::pem, error);
  // The check compares the key with the certificate loaded above, so it comes after both.
  if (error || SSL_CTX_check_private_key(native) != 1) {
    throw std::runtime_error("the TLS key " + privateKeyPath + " cannot be loaded or does not match");
  }
  return context;
}

}  // namespace critter_server
