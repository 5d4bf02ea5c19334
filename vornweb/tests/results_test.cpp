// The results folder read as clients ask for it: whatever lies there under a result's name (a
// link to another file, a FIFO, a device, a file far larger than a result, a linked sub-folder)
// is refused quickly without showing anything of it; a result of the folder's older flat layout
// is still found.
#include <gtest/gtest.h>

#include <httplib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "VornwebProcess.h"

namespace {

namespace fs = std::filesystem;

const std::string kId = "0123456789ABCDEF0123456789ABCDEF";
const std::string kResultPath = "/vh/TempFiles/" + kId + ".xml";
const char kSecret[] = "<secret>not a result</secret>";

class ResultsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("vornweb-results-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "results" / "01");
    results = folder / "results";
    secret = folder / "secret.xml";
    std::ofstream(secret) << kSecret;
    server = std::make_unique<VornwebProcess>(VORNWEB_PATH, VORNWEB_DATA, results.string(), folder.string(), "r");
    ASSERT_GT(server->Port(), 0) << server->Log();
    client = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
    client->set_read_timeout(5, 0);
  }
  void TearDown() override {
    client.reset();
    server.reset();
    fs::remove_all(folder);
  }

  // The status of the result, and that the server answered at once and showed nothing it holds.
  int Fetch(std::string* body = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    const auto res = client->Get(kResultPath.c_str());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "the answer waited";
    if (!res) return -1;
    EXPECT_EQ(std::string::npos, res->body.find("secret")) << res->body;
    if (body) *body = res->body;
    return res->status;
  }

  fs::path folder, results, secret;
  std::unique_ptr<VornwebProcess> server;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(ResultsFolder, OnlyRegularFilesOfAResultsSizeAreServed) {
  const fs::path file = results / "01" / (kId + ".xml");
  const struct {
    const char* what;
    std::function<bool()> make;
  } cases[] = {
      {"a link to another file", [&] { fs::create_symlink(secret, file); return true; }},
      {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", file); return true; }},
      {"a FIFO", [&] { return mkfifo(file.c_str(), 0644) == 0; }},
      // Making a device node needs the right to; without it the link above stands for it.
      {"a device", [&] { return mknod(file.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; }},
      {"a file larger than any result", [&] {
         std::ofstream(file) << std::string(2 << 20, 'x');
         return true;
       }},
      {"a linked sub-folder", [&] {
         fs::remove(results / "01");
         fs::create_directories(folder / "elsewhere");
         fs::copy_file(secret, folder / "elsewhere" / (kId + ".xml"));
         fs::create_directory_symlink(folder / "elsewhere", results / "01");
         return true;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(results / "01");
    fs::create_directories(results / "01");
    if (!c.make()) {
      std::printf("skipped: %s cannot be made here (%s)\n", c.what, std::strerror(errno));
      continue;
    }
    EXPECT_EQ(404, Fetch());
    // And the server still serves.
    EXPECT_EQ(200, client->Get("/vh/static/vornweb.css")->status);
  }
  fs::remove_all(results / "01");
  fs::create_directories(results / "01");
  std::ofstream(file) << "<result/>";
  std::string body;
  EXPECT_EQ(200, Fetch(&body));
  EXPECT_EQ("<result/>", body);
}

TEST_F(ResultsFolder, AResultOfTheFlatLayoutIsStillFound) {
  fs::remove_all(results / "01");
  std::ofstream(results / (kId + ".xml")) << "<flat/>";
  std::string body;
  EXPECT_EQ(200, Fetch(&body));
  EXPECT_EQ("<flat/>", body);
}

TEST_F(ResultsFolder, ProductFilesMustBeRegularFilesToo) {
  // A FIFO among the product files answers at once instead of holding a thread.
  const fs::path products = folder / "data";
  fs::create_directories(products / "products");
  fs::create_directories(products / "catalogue");
  fs::copy_file(fs::path(VORNWEB_DATA) / "catalogue" / "expansion_vessels.xml", products / "catalogue" / "expansion_vessels.xml");
  ASSERT_EQ(0, mkfifo((products / "products" / "VX-EVN.qpd").c_str(), 0644));
  fs::create_symlink(secret, products / "products" / "VX-EVN.ddq");
  VornwebProcess other(VORNWEB_PATH, products.string(), results.string(), folder.string(), "p");
  ASSERT_GT(other.Port(), 0) << other.Log();
  httplib::Client c("127.0.0.1", other.Port());
  c.set_read_timeout(3, 0);
  for (const char* name : {"VX-EVN.qpd", "VX-EVN.ddq"}) {
    SCOPED_TRACE(name);
    const auto res = c.Get((std::string("/vh/TempFiles/products/") + name).c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(404, res->status);
    EXPECT_EQ(std::string::npos, res->body.find("secret"));
  }
}

}  // namespace
