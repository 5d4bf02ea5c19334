#include "TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace vornweb {

namespace {

std::string LastTlsError() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown error";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace

SSL_CTX* MakeTlsContext(const std::string& certificateFile, const std::string& keyFile, std::string& error) {
  if (certificateFile.empty() || keyFile.empty()) {
    error = "--tls-cert and --tls-key go together.";
    return nullptr;
  }
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (!context) {
    error = "TLS cannot be set up: " + LastTlsError() + ".";
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1) {
    error = "The TLS certificate " + certificateFile + " cannot be used: " + LastTlsError() + ".";
  } else if (SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    error = "The TLS key " + keyFile + " cannot be used: " + LastTlsError() + ".";
  } else if (SSL_CTX_check_private_key(context) != 1) {
    error = "The TLS key " + keyFile + " does not belong to the certificate " + certificateFile + ".";
  } else {
    return context;
  }
  SSL_CTX_free(context);
  return nullptr;
}

}  // namespace vornweb
