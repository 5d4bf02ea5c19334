// https as Windows speaks it: the server's certificate checked against the system's authorities
// and those of the prefix's certificate folder, and each kind of refused certificate reported
// with its own Windows error.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TestAuthority.h"
#include "scratch_prefix.h"
#include "tls_server.h"
#include "windows.h"
#include "wininet.h"

namespace {

class InternetTls : public ScratchPrefix {
 protected:
  void SetUp() override {
    ScratchPrefix::SetUp();
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) KeepVariable(name);
    authority = std::make_unique<TestAuthority>(Work(), "authority");
    ASSERT_TRUE(authority->Ok());
    session = InternetOpenA("vorn-test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, session);
  }
  void TearDown() override {
    InternetCloseHandle(session);
    ScratchPrefix::TearDown();
  }

  // The authority made trusted the way an administrator does: its file in the prefix's folder.
  void TrustAuthority() {
    std::filesystem::create_directories(Prefix() + "/certificates");
    std::filesystem::copy_file(authority->CertificateFile(), Prefix() + "/certificates/test-authority.pem");
  }

  // Opens https://localhost:<port>/ and reads it; the body, or "" with `error` set.
  std::string Fetch(const TestCertificate& certificate, DWORD& error) {
    TlsServer server(certificate.certificateFile, certificate.keyFile, "over https");
    const std::string url = "https://localhost:" + std::to_string(server.Port()) + "/result.xml";
    HINTERNET request = InternetOpenUrlA(session, url.c_str(), nullptr, 0, 0x84000200, 0);
    error = request ? ERROR_SUCCESS : GetLastError();
    std::string body;
    if (!request) return body;
    char buffer[256];
    DWORD got = 0;
    while (InternetReadFile(request, buffer, sizeof buffer, &got) && got > 0) body.append(buffer, got);
    InternetCloseHandle(request);
    return body;
  }

  std::unique_ptr<TestAuthority> authority;
  HINTERNET session = nullptr;
};

TEST_F(InternetTls, ACertificateOfATrustedAuthorityForTheHostIsTaken) {
  TrustAuthority();
  DWORD error = 0;
  EXPECT_EQ("over https", Fetch(authority->Issue("server", {"localhost", "127.0.0.1"}), error));
  EXPECT_EQ(DWORD(ERROR_SUCCESS), error);
}

TEST_F(InternetTls, RefusedCertificatesGiveTheirWindowsErrors) {
  const TestAuthority stranger(Work(), "stranger");
  ASSERT_TRUE(stranger.Ok());
  const struct {
    const char* what;
    bool trusted;
    TestCertificate certificate;
    DWORD error;
  } cases[] = {
      {"an authority the prefix does not trust", false, authority->Issue("untrusted", {"localhost"}),
       ERROR_INTERNET_INVALID_CA},
      {"another authority than the trusted one", true, stranger.Issue("stranger-server", {"localhost"}),
       ERROR_INTERNET_INVALID_CA},
      {"an expired certificate", true, authority->Issue("expired", {"localhost"}, -7200, -3600),
       ERROR_INTERNET_SEC_CERT_DATE_INVALID},
      {"a certificate not yet valid", true, authority->Issue("early", {"localhost"}, 3600, 7200),
       ERROR_INTERNET_SEC_CERT_DATE_INVALID},
      {"a certificate for another host", true, authority->Issue("elsewhere", {"configurator.example"}),
       ERROR_INTERNET_SEC_CERT_CN_INVALID},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(Prefix() + "/certificates");
    if (c.trusted) TrustAuthority();
    DWORD error = 0;
    EXPECT_EQ("", Fetch(c.certificate, error));
    EXPECT_EQ(c.error, error);
  }
}

}  // namespace
