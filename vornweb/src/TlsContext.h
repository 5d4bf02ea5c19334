// The server's TLS settings: its certificate chain and key from PEM files, TLS 1.2 and later.
#pragma once

#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace vornweb {

// Null with a sentence when the files cannot be used.
SSL_CTX* MakeTlsContext(const std::string& certificateFile, const std::string& keyFile, std::string& error);

}  // namespace vornweb
