#include "internet_certificates.h"

#include <curl/curl.h>
#include <dirent.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>

#include <string>

#include "wininet.h"
#include "win32personality.h"

namespace win32p {

namespace {

bool IsCertificateName(const std::string& name) {
  for (const char* suffix : {".pem", ".crt", ".cer"}) {
    const size_t n = std::char_traits<char>::length(suffix);
    if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0) return true;
  }
  return false;
}

// Every certificate of every PEM file in the folder (a file may hold several).
void AddFolder(X509_STORE* store, const std::string& folder) {
  DIR* listing = opendir(folder.c_str());
  if (!listing) return;
  while (dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    const std::string path = folder + "/" + name;
    struct stat info{};
    if (!IsCertificateName(name) || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    BIO* file = BIO_new_file(path.c_str(), "r");
    if (!file) continue;
    while (X509* certificate = PEM_read_bio_X509(file, nullptr, nullptr, nullptr)) {
      X509_STORE_add_cert(store, certificate);  // one already there is refused, which is fine
      X509_free(certificate);
    }
    BIO_free(file);
  }
  closedir(listing);
  ERR_clear_error();  // the end of each file reads as an error
}

CURLcode AddPrefixAuthorities(CURL*, void* context, void*) {
  if (X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context))) AddFolder(store, CertificateFolder());
  return CURLE_OK;
}

}  // namespace

std::string CertificateFolder() { return PrefixFolder() + "/certificates"; }

void TrustPrefixAuthorities(CURL* easy) { curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &AddPrefixAuthorities); }

DWORD InternetCertificateError(CURL* easy) {
  long result = X509_V_OK;
  curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &result);
  switch (result) {
    // A chain that does not hold fails the handshake with its reason. When it held, curl checks
    // the name before it reads the chain's result, so a name that does not match leaves the
    // unspecified value it starts with.
    case X509_V_OK:
    case X509_V_ERR_UNSPECIFIED:
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return ERROR_INTERNET_SEC_CERT_CN_INVALID;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
    default:
      return ERROR_INTERNET_INVALID_CA;
  }
}

}  // namespace win32p
