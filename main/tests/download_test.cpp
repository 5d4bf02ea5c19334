// Downloads into a file: complete, empty and failed transfers against a loopback server, error
// pages and answers without a resource, other schemes, a server that goes quiet or trickles, the
// limits of size and time, and the failures that come before the network.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "NativePath.h"

#include "CadRuntimeTest.h"
#include "Util/FileUtils.h"

#ifdef VORN_HAVE_LOOPSERVE
#include <LoopServer.h>
#endif

namespace {

const char kSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const char kPluginKey[] = "Software\\Vornhale\\Vornweb\\General\\Settings";
const std::string kPrefix = "Vornhale Zentivo plugin: Error DownloadFile: ";

void SetSetting(const char* name, DWORD value, const char* path = kSettingsKey) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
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

std::string Unix(const std::string& windowsPath) { return NativePath(windowsPath); }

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
    for (const char* name : {"GlobalUserOffline", "ReceiveTimeout", "LowSpeedLimit"}) ClearSetting(name);
    RegDeleteTreeA(HKEY_CURRENT_USER, kPluginKey);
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

// A download that fails leaves no file, not even an empty one; an earlier file of the name is
// gone as well (the target is made anew for every download).
TEST_F(Download, OfflineLeavesNoFileAndSaysSo) {
  std::ofstream(Unix(target), std::ios::binary) << "an earlier download";
  SetSetting("GlobalUserOffline", 1);
  EXPECT_EQ(-2, DownloadFile("http://127.0.0.1:9/x", target.c_str()));
  EXPECT_EQ(kPrefix + "There is no connection to internet\n", printed);
  EXPECT_FALSE(TargetExists());
}

#ifdef VORN_HAVE_LOOPSERVE

TEST_F(Download, TheWholeResourceLandsInTheFile) {
  StartServer();
  const struct {
    const char* name;
    size_t size;
  } cases[] = {{"empty", 0},
               {"one", 1},
               {"block", 1024},
               {"odd", 1024 * 300 + 17},
               {"write", 1 << 20},
               {"ring", (9 << 20) + 17}};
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
    EXPECT_FALSE(TargetExists()) << "no empty file, and no error page";
  }
  EXPECT_EQ(4, server->Requests()) << "only the web addresses reach the server";

  const std::string url = server->Url("file.txt");
  server->Stop();
  printed.clear();
  EXPECT_EQ(-4, DownloadFile(url.c_str(), target.c_str()));
  EXPECT_EQ(kPrefix + "Can't open file from internet\n", printed);
  EXPECT_FALSE(TargetExists()) << "a refused connection leaves no empty file";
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
  } cases[] = {
      {"cut/data.bin", 0},     // closes after half the body
      {"stall/data.bin", 0},   // half the body, then nothing
      {"silent/data.bin", -4}, // never answers
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    printed.clear();
    EXPECT_EQ(c.result, DownloadFile(server->Url(c.path).c_str(), target.c_str()));
    // Half a file is no file: what came of a broken body is removed.
    EXPECT_FALSE(TargetExists());
    EXPECT_EQ(c.result == 0 ? "" : kPrefix + "Can't open file from internet\n", printed);
  }
}

TEST_F(Download, OnlyASuccessfulAnswerWithABodyIsTheResource) {
  StartServer();
  const struct {
    const char* path;
    int result;
  } cases[] = {
      {"status/200/x", 1},
      {"status/201/x", 1},
      {"status/204/x", -4},
      {"status/205/x", -4},
      {"status/301/x", -4},  // a redirect without a Location leads nowhere
      {"status/304/x", -4},
      {"status/399/x", -4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    printed.clear();
    EXPECT_EQ(c.result, DownloadFile(server->Url(c.path).c_str(), target.c_str()));
    if (c.result == 1) {
      EXPECT_NE(std::string::npos, Target().find("<html>"));
      EXPECT_EQ("", printed);
    } else {
      EXPECT_FALSE(TargetExists());
      EXPECT_EQ(kPrefix + "Can't open file from internet\n", printed);
    }
  }
}

// A server that trickles or never answers, with and without a receive time-out: the transfer
// ends at the low-speed limit or at the time limit for one file, and nothing of it stays.
TEST_F(Download, ATransferEndsInBoundedTime) {
  StartServer();
  Serve("drip.bin", Pattern(200));  // one byte every 100 ms: 20 seconds in all
  const struct {
    const char* what;
    const char* path;
    DWORD receiveTimeout;  // 0: none
    bool lowSpeedLimit;    // the default one, else none
    DWORD timeLimit;       // seconds
    int result;
  } cases[] = {
      {"trickling, at the low-speed limit", "drip/drip.bin", 300, true, 600, 0},
      {"trickling, without a receive time-out", "drip/drip.bin", 0, true, 1, 0},
      {"trickling, without a low-speed limit", "drip/drip.bin", 300, false, 1, 0},
      {"never answering, without a receive time-out", "silent/drip.bin", 0, true, 1, -4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetSetting("ReceiveTimeout", c.receiveTimeout);
    if (!c.lowSpeedLimit) {
      SetSetting("LowSpeedLimit", 0);
    } else {
      ClearSetting("LowSpeedLimit");
    }
    SetSetting("DownloadTimeLimitSeconds", c.timeLimit, kPluginKey);
    printed.clear();
    EXPECT_EQ(c.result, DownloadFile(server->Url(c.path).c_str(), target.c_str()));
    EXPECT_FALSE(TargetExists());
    EXPECT_EQ(c.result == 0 ? "" : kPrefix + "Can't open file from internet\n", printed);
  }
}

// More than the size limit fails as a write that cannot be made, and the part that came is gone;
// a file of exactly the limit is whole.
TEST_F(Download, TheSizeLimitStopsAGrowingFile) {
  StartServer();
  const size_t kMiB = 1024 * 1024;
  const std::string limit = Pattern(kMiB);
  Serve("limit.bin", limit);
  Serve("over.bin", Pattern(kMiB + 1));
  Serve("chunk.bin", Pattern(300 * 1024));
  const struct {
    const char* path;
    bool setLimit;  // 1 MiB, else the default
    int result;
  } cases[] = {
      {"limit.bin", true, 1},
      {"over.bin", true, -5},          // announced as too large
      {"endless/chunk.bin", true, -5}, // no length, never ends
      {"over.bin", false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    RegDeleteTreeA(HKEY_CURRENT_USER, kPluginKey);
    if (c.setLimit) SetSetting("DownloadSizeLimitMiB", 1, kPluginKey);
    printed.clear();
    EXPECT_EQ(c.result, DownloadFile(server->Url(c.path).c_str(), target.c_str()));
    if (c.result == 1) {
      EXPECT_EQ(c.setLimit ? kMiB : kMiB + 1, Target().size());
      EXPECT_EQ("", printed);
    } else {
      EXPECT_FALSE(TargetExists()) << "removed, also when nothing was received";
      EXPECT_EQ(kPrefix + "Can't write to file\n", printed);
    }
  }
  // A limit of the caller's own stands in for the setting.
  printed.clear();
  EXPECT_EQ(-5, DownloadFile(server->Url("chunk.bin").c_str(), target.c_str(), 1000));
  EXPECT_EQ(1, DownloadFile(server->Url("chunk.bin").c_str(), target.c_str(), 300 * 1024));
  EXPECT_EQ(kPrefix + "Can't write to file\n", printed);
}

#endif  // VORN_HAVE_LOOPSERVE

}  // namespace
