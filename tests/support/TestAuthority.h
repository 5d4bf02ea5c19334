// A certificate authority of a test's own, made in a folder of the test: its certificate for the
// client to trust, and server certificates it issues for given names and times, as PEM files.
#pragma once

#include <string>
#include <vector>

struct TestCertificate {
  std::string certificateFile;  // the server's certificate, then the authority's
  std::string keyFile;
};

class TestAuthority {
 public:
  // Makes the authority's key and its certificate "<folder>/<stem>.pem"; Ok() says whether it
  // could.
  TestAuthority(const std::string& folder, const std::string& stem = "test-authority");
  bool Ok() const { return ok_; }
  const std::string& CertificateFile() const { return certificateFile_; }

  // A server certificate for `names` (host names, or IP addresses as such), valid from
  // `fromSeconds` to `toSeconds` from now; "<folder>/<stem>.pem" and "<stem>.key".
  TestCertificate Issue(const std::string& stem, const std::vector<std::string>& names, long fromSeconds = -3600,
                        long toSeconds = 86400) const;

 private:
  std::string folder_, certificateFile_, keyPem_, certificatePem_;
  bool ok_ = false;
};
