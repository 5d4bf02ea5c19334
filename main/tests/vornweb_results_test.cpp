// The configurator's result as vornweb publishes it, fetched by the session from the server's
// result address: before the choice nothing is there, after it the result is read, its warning
// shown, and the product database and dictionary come from vornweb (the dictionary unpacked).
#include <gtest/gtest.h>

#ifdef VORNWEB_PATH

#include <windows.h>

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <win32personality.h>

#include "HostFixture.h"
#include "VornwebProcess.h"
#include "ZV_Conn.h"

namespace {

std::string ReadUnix(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class VornwebResults : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    server->SetOpenProject();
    server->Publish();
    ASSERT_EQ(0, session.Initialize("VORN_expves")) << printed;
    folder = std::filesystem::temp_directory_path() / ("vornweb-results-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    web = std::make_unique<VornwebProcess>(VORNWEB_PATH, VORNWEB_DATA, (folder / "results").string(), folder.string(), "web");
    ASSERT_GT(web->Port(), 0) << web->Log();
    printed.clear();
  }
  void TearDown() override {
    session.Disconnect();
    web.reset();
    std::filesystem::remove_all(folder);
    HostFixture::TearDown();
  }
  std::string Site() const { return "http://127.0.0.1:" + std::to_string(web->Port()) + "/vh/"; }
  std::string WorkFile(const std::string& name) const {
    std::string unix;
    DWORD error = 0;
    EXPECT_TRUE(win32p::ToUnixPath(session.WorkFolder(), unix, &error));
    return ReadUnix(unix + "/" + name);
  }

  ZvConn session;
  std::filesystem::path folder;
  std::unique_ptr<VornwebProcess> web;
};

TEST_F(VornwebResults, TheChoiceInThePageIsWhatTheSessionReads) {
  const std::string resultUrl = Site() + "TempFiles/" + session.SessionId() + ".xml";
  EXPECT_EQ(-1, session.GetResultsFromConfigurator(resultUrl.c_str()));

  httplib::Client client("127.0.0.1", web->Port());
  const auto chosen = client.Post("/vh/Dialogs/FamilySelection.aspx",
                                  "zvsid=" + session.SessionId() +
                                      "&c=VORN%5fexpves&ln=Water&ts=70&tr=50&nh=5%2e1&nv=56%2e7346&choose=VX-EVN%3a2",
                                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(chosen);
  ASSERT_EQ(200, chosen->status) << chosen->body;

  printed.clear();
  arxp::SetTerminal(arxp::ReaderOfLines({"Yes"}), true);
  ASSERT_EQ(0, session.GetResultsFromConfigurator(resultUrl.c_str())) << printed;
  EXPECT_NE(std::string::npos, printed.find("Set the pre-charge to 0.70 bar before filling.\n  Continue?")) << printed;
  ASSERT_NE(nullptr, session.Device());
  EXPECT_EQ("VX-EVN", session.Device()->FirstChildElement("ProductFamilyKey")->GetText());
  EXPECT_EQ("2", session.Device()->FirstChildElement("SizeIndexInFamily")->GetText());
  EXPECT_EQ("270", session.Device()->FirstChildElement("shape_diameter")->GetText());
  EXPECT_EQ(ReadUnix(std::string(VORNWEB_DATA) + "/products/VX-EVN.qpd"), WorkFile("output.qpd"));
  EXPECT_EQ(ReadUnix(std::string(VORNWEB_DATA) + "/products/VX-EVN.ddq"), WorkFile("output.ddq"));
}

}  // namespace

#endif  // VORNWEB_PATH
