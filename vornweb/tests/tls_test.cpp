// The server over https with its own certificate and key: the page, the choice and the result
// whose product addresses are https too; files that cannot serve are refused at start.
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TestAuthority.h"
#include "VornwebProcess.h"

namespace {

namespace fs = std::filesystem;

const std::string kId = "0123456789ABCDEF0123456789ABCDEF";

class Tls : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("vornweb-tls-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    authority = std::make_unique<TestAuthority>(folder.string());
    ASSERT_TRUE(authority->Ok());
  }
  void TearDown() override { fs::remove_all(folder); }

  std::unique_ptr<VornwebProcess> Start(const std::string& certificate, const std::string& key) {
    return std::make_unique<VornwebProcess>(VORNWEB_PATH, VORNWEB_DATA, (folder / "results").string(), folder.string(),
                                            "tls", "127.0.0.1:0",
                                            std::vector<std::string>{"--tls-cert", certificate, "--tls-key", key});
  }

  fs::path folder;
  std::unique_ptr<TestAuthority> authority;
};

TEST_F(Tls, ThePageTheChoiceAndTheResultOverHttps) {
  const TestCertificate certificate = authority->Issue("server", {"localhost", "127.0.0.1"});
  auto server = Start(certificate.certificateFile, certificate.keyFile);
  ASSERT_GT(server->Port(), 0) << server->Log();
  httplib::SSLClient client("localhost", server->Port());
  client.set_ca_cert_path(authority->CertificateFile().c_str());
  client.enable_server_certificate_verification(true);
  client.set_read_timeout(10, 0);
  const auto page =
      client.Get(("/vh/Dialogs/FamilySelection.aspx?zvsid=" + kId + "&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346").c_str());
  ASSERT_TRUE(page) << httplib::to_string(page.error());
  EXPECT_EQ(200, page->status);
  EXPECT_NE(std::string::npos, page->body.find("name=\"choose\" value=\"VX-EVN:2\""));
  const auto chosen = client.Post("/vh/Dialogs/FamilySelection.aspx",
                                  "zvsid=" + kId + "&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346&choose=VX-EVN%3a2",
                                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(200, chosen->status);
  const auto result = client.Get(("/vh/TempFiles/" + kId + ".xml").c_str());
  ASSERT_TRUE(result);
  EXPECT_NE(std::string::npos, result->body.find("<ZVProductDatabaseUrl>https://127.0.0.1:" +
                                                 std::to_string(server->Port()) + "/vh/TempFiles/products/VX-EVN.qpd"))
      << result->body;
  // Plain HTTP on the TLS port gets no page.
  httplib::Client plain("127.0.0.1", server->Port());
  plain.set_read_timeout(3, 0);
  const auto refused = plain.Get("/vh/static/vornweb.css");
  EXPECT_TRUE(!refused || refused->status != 200);
  EXPECT_EQ(0, server->Stop());
}

TEST_F(Tls, FilesThatCannotServeAreRefusedAtStart) {
  const TestCertificate certificate = authority->Issue("server", {"localhost"});
  const TestCertificate other = authority->Issue("other", {"localhost"});
  const struct {
    const char* what;
    std::string certificate, key, says;
  } cases[] = {
      {"no certificate file", (folder / "missing.pem").string(), certificate.keyFile, "The TLS certificate "},
      {"no key file", certificate.certificateFile, (folder / "missing.key").string(), "The TLS key "},
      {"a key of another certificate", certificate.certificateFile, other.keyFile, "key values mismatch"},
      {"a key for a certificate", certificate.keyFile, certificate.certificateFile, "The TLS certificate "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto server = Start(c.certificate, c.key);
    EXPECT_EQ(0, server->Port());
    EXPECT_EQ(1, server->Stop());
    EXPECT_NE(std::string::npos, server->Log().find(c.says)) << server->Log();
  }
}

}  // namespace
