// What the loopback server refuses and what it answers: nothing outside its root, methods other
// than GET and HEAD, codes it cannot answer with.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "LoopServer.h"
#include "PrefixFolder.h"

namespace {

class LoopServe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path.empty());
    const std::string root = folder_.path + "/root";
    std::filesystem::create_directories(root + "/inner");
    std::ofstream(root + "/small.txt") << "small";
    std::ofstream(folder_.path + "/secret.txt") << "secret";
    std::filesystem::create_symlink(folder_.path + "/secret.txt", root + "/out.txt");
    std::filesystem::create_symlink(root + "/small.txt", root + "/inner/in.txt");
    server_.reset(new loopserve::Server(root));
    ASSERT_TRUE(server_->Start());
  }

  PrefixFolder folder_{"loopserve"};
  std::unique_ptr<loopserve::Server> server_;
};

TEST_F(LoopServe, ServesItsRootAndNothingElse) {
  const struct {
    const char* path;
    int status;
    const char* body;  // nullptr: an HTML page of the status
  } cases[] = {
      {"/small.txt", 200, "small"},
      {"/inner/in.txt", 200, "small"},         // a link that stays inside the root
      {"/inner/../small.txt", 400, nullptr},
      {"/%2e%2e/secret.txt", 400, nullptr},
      {"/inner%2f..%2fsmall.txt", 400, nullptr},
      {"/out.txt", 404, nullptr},              // a link that leads out of it
      {"/missing.txt", 404, nullptr},
      {"/inner", 404, nullptr},                // a folder is no file
      {"/status/503/x", 503, nullptr},
      {"/status/600/x", 400, nullptr},
      {"/status/20/x", 400, nullptr},
      {"/status/204/x", 204, ""},
  };
  httplib::Client client("127.0.0.1", server_->Port());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto res = client.Get(c.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(c.status, res->status);
    if (c.body) {
      EXPECT_EQ(c.body, res->body);
    } else {
      EXPECT_NE(std::string::npos, res->body.find("<h1>" + std::to_string(c.status))) << res->body;
    }
    EXPECT_EQ(std::string::npos, res->body.find("secret"));
  }
  EXPECT_EQ(long(std::size(cases)), server_->Requests());
}

TEST_F(LoopServe, OtherMethodsAreRefused) {
  httplib::Client client("127.0.0.1", server_->Port());
  auto head = client.Head("/small.txt");
  ASSERT_TRUE(head);
  EXPECT_EQ(200, head->status);
  EXPECT_EQ("5", head->get_header_value("Content-Length"));
  EXPECT_EQ("", head->body);
  auto post = client.Post("/small.txt", "x", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(405, post->status);
  EXPECT_EQ("GET, HEAD", post->get_header_value("Allow"));
}

}  // namespace
