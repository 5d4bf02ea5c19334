#include "TestAuthority.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>

namespace {

EVP_PKEY* NewKey() { return EVP_EC_gen("P-256"); }

std::string KeyPem(EVP_PKEY* key) {
  BIO* out = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long length = BIO_get_mem_data(out, &data);
  std::string pem(data, size_t(length));
  BIO_free(out);
  return pem;
}

std::string CertificatePem(X509* certificate) {
  BIO* out = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(out, certificate);
  char* data = nullptr;
  const long length = BIO_get_mem_data(out, &data);
  std::string pem(data, size_t(length));
  BIO_free(out);
  return pem;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  if (X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str())) {
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
  }
}

X509* NewCertificate(const std::string& commonName, EVP_PKEY* key, long serial, long fromSeconds, long toSeconds) {
  X509* certificate = X509_new();
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
  X509_gmtime_adj(X509_getm_notBefore(certificate), fromSeconds);
  X509_gmtime_adj(X509_getm_notAfter(certificate), toSeconds);
  X509_set_pubkey(certificate, key);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                             -1, 0);
  return certificate;
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return bool(out);
}

}  // namespace

TestAuthority::TestAuthority(const std::string& folder, const std::string& stem)
    : folder_(folder), certificateFile_(folder + "/" + stem + ".pem") {
  EVP_PKEY* key = NewKey();
  if (!key) return;
  X509* certificate = NewCertificate("Vornweb Test Authority " + stem, key, 1, -86400, 10 * 86400);
  X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
  AddExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(certificate, certificate, NID_subject_key_identifier, "hash");
  ok_ = X509_sign(certificate, key, EVP_sha256()) > 0;
  keyPem_ = KeyPem(key);
  certificatePem_ = CertificatePem(certificate);
  ok_ = ok_ && Write(certificateFile_, certificatePem_);
  X509_free(certificate);
  EVP_PKEY_free(key);
}

TestCertificate TestAuthority::Issue(const std::string& stem, const std::vector<std::string>& names, long fromSeconds,
                                     long toSeconds) const {
  TestCertificate issued{folder_ + "/" + stem + ".pem", folder_ + "/" + stem + ".key"};
  BIO* in = BIO_new_mem_buf(keyPem_.data(), int(keyPem_.size()));
  EVP_PKEY* authorityKey = PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr);
  BIO_free(in);
  in = BIO_new_mem_buf(certificatePem_.data(), int(certificatePem_.size()));
  X509* authority = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
  BIO_free(in);
  static long serial = 100;
  EVP_PKEY* key = NewKey();
  X509* certificate = NewCertificate(names.empty() ? stem : names.front(), key, ++serial, fromSeconds, toSeconds);
  X509_set_issuer_name(certificate, X509_get_subject_name(authority));
  std::string alternatives;
  for (const std::string& name : names) {
    unsigned char address[16];
    const bool ip = inet_pton(AF_INET, name.c_str(), address) == 1 || inet_pton(AF_INET6, name.c_str(), address) == 1;
    alternatives += (alternatives.empty() ? "" : ",") + std::string(ip ? "IP:" : "DNS:") + name;
  }
  if (!alternatives.empty()) AddExtension(certificate, authority, NID_subject_alt_name, alternatives);
  AddExtension(certificate, authority, NID_basic_constraints, "CA:FALSE");
  AddExtension(certificate, authority, NID_ext_key_usage, "serverAuth");
  AddExtension(certificate, authority, NID_authority_key_identifier, "keyid");
  X509_sign(certificate, authorityKey, EVP_sha256());
  Write(issued.certificateFile, CertificatePem(certificate) + certificatePem_);
  Write(issued.keyFile, KeyPem(key));
  X509_free(certificate);
  EVP_PKEY_free(key);
  X509_free(authority);
  EVP_PKEY_free(authorityKey);
  return issued;
}
