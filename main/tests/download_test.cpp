// Downloads into a file: complete, empty and failed transfers against a loopback server, error
// pages, other schemes, a server that goes quiet, and the failures that come before the network.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <win32personality.h>

#include "CadRuntimeTest.h"
#include "Util/FileUtils.h"

#ifdef VORN_HAVE_LOOPSERVE
#include <LoopServer.h>
#endif

namespace {

const char kSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const std::string kPrefix = "Vornhale Zentivo plugin: Error DownloadFile: ";

void SetSetting(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                           &key, nullptr));
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
  RegCloseKey(key);
}
void ClearSetting(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, name);
  RegCloseKey(key);
}

std::string Unix(const std::string& windowsPath) {
  std::string unix;
  DWORD error = 0;
  EXPECT_TRUE(win32p::ToUnixPath(windowsPath.c_str(), unix, &error)) << windowsPath;
  return unix;
}

std::string Pattern(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 1024) & 0xFF);
  return data;
}

class Download : public CadRuntimeTest {
 protected:
  void SetUp() override {
    CadRuntimeTest::SetUp();
    char temp[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, temp));
    folder = std::string(temp) + "download";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((folder + "\\www").c_str(), nullptr));
    target = folder + "\\target.bin";
  }
  void TearDown() override {
#ifdef VORN_HAVE_LOOPSERVE
    server.reset();
#endif
    for (const char* name : {"GlobalUserOffline", "ReceiveTimeout"}) ClearSetting(name);
    RemoveFolderTree(folder.c_str());
    CadRuntimeTest::TearDown();
  }

  void Serve(const std::string& name, const std::string& bytes) {
    std::ofstream(Unix(folder + "\\www\\" + name), std::ios::binary) << bytes;
  }
  std::string Target() {
    std::ifstream in(Unix(target), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool TargetExists() { return GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES; }

#ifdef VORN_HAVE_LOOPSERVE
  void StartServer() {
    server.reset(new loopserve::Server(Unix(folder + "\\www")));
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }
  std::unique_ptr<loopserve::Server> server;
#endif

  std::string folder;
  std::string target;
};

TEST_F(Download, ArgumentsAndTheTargetAreCheckedFirst) {
  const std::string lost = folder + "\\missing\\target.bin";
  const struct {
    const char* url;
    const char* file;
    std::string message;
  } cases[] = {
      {nullptr, target.c_str(), "Wrong parameter Url == NULL\n"},
      {"http://127.0.0.1:9/x", nullptr, "Wrong parameter SaveFileName == NULL\n"},
      {"http://127.0.0.1:9/x", lost.c_str(), "Can't create file"},
      {"http://127.0.0.1:9/x", folder.c_str(), "Can't create file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    printed.clear();
    EXPECT_EQ(-1, DownloadFile(c.url, c.file));
    EXPECT_EQ(kPrefix + c.message + "\n", printed);
  }
  EXPECT_FALSE(TargetExists()) << "nothing is created for a null address";
}

TEST_F(Download, OfflineTruncatesTheTargetAndSaysSo) {
  std::ofstream(Unix(target), std::ios::binary) << "an earlier download";
  SetSetting("GlobalUserOffline", 1);
  EXPECT_EQ(-2, DownloadFile("http://127.0.0.1:9/x", target.c_str()));
  EXPECT_EQ(kPrefix + "There is no connection to internet\n", printed);
  EXPECT_TRUE(TargetExists());
  EXPECT_EQ("", Target());
}

#ifdef VORN_HAVE_LOOPSERVE

TEST_F(Download, TheWholeResourceLandsInTheFile) {
  StartServer();
  const struct {
    const char* name;
    size_t size;
  } cases[] = {{"empty", 0}, {"one", 1}, {"block", 1024}, {"odd", 1024 * 300 + 17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = Pattern(c.size);
    Serve(c.name, data);
    std::ofstream(Unix(target), std::ios::binary) << std::string(5000, 'x');  // replaced, not kept
    printed.clear();
    EXPECT_EQ(1, DownloadFile(server->Url(c.name).c_str(), target.c_str()));
    EXPECT_TRUE(Target() == data) << Target().size() << " bytes of " << data.size();
    EXPECT_EQ("", printed);
  }
  // The scheme is matched in any letter case.
  Serve("upper", "upper case scheme");
  const std::string upper = "HTTP" + server->Url("upper").substr(4);
  EXPECT_EQ(1, DownloadFile(upper.c_str(), target.c_str()));
  EXPECT_EQ("upper case scheme", Target());
}

TEST_F(Download, ErrorPagesOtherSchemesAndNoServerCannotBeOpened) {
  StartServer();
  Serve("file.txt", "content");
  const std::string unixFile = Unix(folder + "\\www\\file.txt");
  const std::string port = std::to_string(server->Port());
  const std::string cases[] = {
      server->Url("missing.txt"),
      server->Url("status/500/file.txt"),
      server->Url("status/400/file.txt"),
      server->Url("status/403/file.txt"),
      "file://" + unixFile,
      "FILE://" + unixFile,
      "ftp://127.0.0.1:" + port + "/file.txt",
      "127.0.0.1:" + port + "/file.txt",
      " http://127.0.0.1:" + port + "/file.txt",
      "file:///x/http://127.0.0.1:" + port + "/file.txt",
      "",
  };
  for (const std::string& url : cases) {
    SCOPED_TRACE(url);
    std::ofstream(Unix(target), std::ios::binary) << "old";
    printed.clear();
    EXPECT_EQ(-4, DownloadFile(url.c_str(), target.c_str()));
    EXPECT_EQ(kPrefix + "Can't open file from internet\n", printed);
    EXPECT_EQ("", Target()) << "created anew, and no error page in it";
  }
  EXPECT_EQ(4, server->Requests()) << "only the web addresses reach the server";

  const std::string url = server->Url("file.txt");
  server->Stop();
  printed.clear();
  EXPECT_EQ(-4, DownloadFile(url.c_str(), target.c_str()));
  EXPECT_EQ(kPrefix + "Can't open file from internet\n", printed);
}

TEST_F(Download, AServerThatStopsSendingEndsAsAFailedRead) {
  SetSetting("ReceiveTimeout", 300);
  StartServer();
  // More than the writes gather at once, so that the half that comes spans several of them.
  const std::string data = Pattern(1300 * 1024 + 6);
  Serve("data.bin", data);
  const struct {
    const char* path;
    int result;
    size_t kept;
  } cases[] = {
      {"cut/data.bin", 0, data.size() / 2},    // closes after half the body
      {"stall/data.bin", 0, data.size() / 2},  // half the body, then nothing
      {"silent/data.bin", -4, 0},              // never answers
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    printed.clear();
    EXPECT_EQ(c.result, DownloadFile(server->Url(c.path).c_str(), target.c_str()));
    const std::string got = Target();
    EXPECT_EQ(c.kept, got.size()) << "everything that came is kept";
    EXPECT_TRUE(data.compare(0, got.size(), got) == 0);
    EXPECT_EQ(c.result == 0 ? "" : kPrefix + "Can't open file from internet\n", printed);
  }
}

#endif  // VORN_HAVE_LOOPSERVE

}  // namespace
