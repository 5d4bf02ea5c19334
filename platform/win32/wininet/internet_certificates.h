// The certificate authorities that https trusts, as Windows takes them from its certificate
// store: the system's (which curl loads) and the PEM files in the prefix's folder
// "certificates", the personality's stand-in for the store's trusted roots; and the Windows
// error for a server certificate that was refused.
#pragma once

#include <string>

#include "windef.h"

typedef void CURL;

namespace win32p {

// <prefix>/certificates
std::string CertificateFolder();

// Makes the transfer's TLS connections trust the prefix's authorities too.
void TrustPrefixAuthorities(CURL* easy);

// For a transfer that ended because the server's certificate was refused:
// ERROR_INTERNET_SEC_CERT_CN_INVALID (it names another host), ERROR_INTERNET_SEC_CERT_DATE_INVALID
// (expired or not yet valid) or ERROR_INTERNET_INVALID_CA (no trusted authority issued it).
DWORD InternetCertificateError(CURL* easy);

}  // namespace win32p
