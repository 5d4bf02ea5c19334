// The Internet functions against loopback servers: whole bodies, error statuses, bodies that are
// cut, stall or trickle, time-outs, refused schemes, offline mode, proxies, redirects and handle
// misuse.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LoopServer.h"
#include "canned_server.h"
#include "scratch_prefix.h"
#include "windows.h"
#include "wininet.h"
#include "winreg.h"

namespace {

const char kSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const char* const kProxyVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                       "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// A TCP socket bound to a free loopback port; `port` receives the port.
int BoundLoopbackSocket(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

// A socket bound to a loopback port that never listens: connecting to it is refused.
class RefusingPort {
 public:
  RefusingPort() { fd_ = BoundLoopbackSocket(port_); }
  ~RefusingPort() { close(fd_); }
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

struct ReadResult {
  bool ok = false;  // the body ended with TRUE and 0 bytes
  DWORD error = 0;
  std::string body;
};

class Internet : public ScratchPrefix {
 protected:
  void SetUp() override {
    ScratchPrefix::SetUp();
    for (const char* name : kProxyVariables) KeepVariable(name);
    folder_ = Work();
    std::filesystem::create_directories(folder_ + "/origin");
    std::filesystem::create_directories(folder_ + "/proxy");
    std::mt19937 random(7);
    big_.resize(3 * 1024 * 1024 + 123);
    for (char& c : big_) c = char(random());
    Write("origin/big.bin", big_);
    Write("origin/empty.bin", "");
    Write("origin/small.txt", "from the origin\n");
    Write("proxy/small.txt", "from the proxy\n");
    origin_.reset(new loopserve::Server(folder_ + "/origin"));
    proxy_.reset(new loopserve::Server(folder_ + "/proxy"));
    ASSERT_TRUE(origin_->Start());
    ASSERT_TRUE(proxy_->Start());
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
  }

  void TearDown() override {
    for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) InternetCloseHandle(*it);
    origin_.reset();
    proxy_.reset();
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
    ScratchPrefix::TearDown();
  }

  void Write(const std::string& relative, const std::string& data) {
    std::ofstream(folder_ + "/" + relative, std::ios::binary) << data;
  }

  static void SetDword(const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  static void SetString(const char* name, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             DWORD(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  HINTERNET Session(DWORD access = INTERNET_OPEN_TYPE_PRECONFIG, const char* proxy = nullptr,
                    const char* bypass = nullptr) {
    HINTERNET session = InternetOpenA("vorn-test", access, proxy, bypass, 0);
    EXPECT_NE(session, nullptr) << GetLastError();
    if (session) handles_.push_back(session);
    return session;
  }

  HINTERNET Open(HINTERNET session, const std::string& url, DWORD flags = 0, const char* headers = nullptr) {
    HINTERNET request = InternetOpenUrlA(session, url.c_str(), headers, DWORD(-1), flags, 0);
    if (request) handles_.push_back(request);
    return request;
  }

  static ReadResult ReadAll(HINTERNET request, DWORD chunk = 1024) {
    ReadResult result;
    std::vector<char> buffer(chunk);
    for (;;) {
      DWORD got = 0;
      if (!InternetReadFile(request, buffer.data(), chunk, &got)) {
        result.error = GetLastError();
        return result;
      }
      if (got == 0) break;
      result.body.append(buffer.data(), got);
    }
    result.ok = true;
    return result;
  }

  static DWORD Number(HINTERNET request, DWORD level) {
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_TRUE(HttpQueryInfoA(request, level | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr)) << GetLastError();
    return value;
  }

  static void SetReceiveTimeout(HINTERNET handle, DWORD milliseconds) {
    ASSERT_TRUE(InternetSetOptionA(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &milliseconds, sizeof milliseconds));
  }

  std::string folder_;
  std::string big_;
  std::unique_ptr<loopserve::Server> origin_, proxy_;
  std::vector<HINTERNET> handles_;
};

TEST_F(Internet, WholeBodiesArriveByteForByte) {
  struct Case {
    const char* file;
    DWORD chunk;
  } cases[] = {{"small.txt", 1024}, {"empty.bin", 1024}, {"big.bin", 1024}, {"big.bin", 100000}, {"big.bin", 1}};
  HINTERNET session = Session();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " in reads of " + std::to_string(c.chunk));
    std::string expected = c.file == std::string("big.bin") ? big_ : c.file == std::string("small.txt") ? "from the origin\n" : "";
    if (c.chunk == 1) expected.resize(200000);  // byte-sized reads over a prefix are enough
    HINTERNET request = Open(session, origin_->Url(c.file), INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                                                INTERNET_FLAG_NO_UI);
    ASSERT_NE(request, nullptr) << GetLastError();
    EXPECT_EQ(Number(request, HTTP_QUERY_STATUS_CODE), 200u);
    if (c.chunk == 1) {
      std::string body;
      char byte = 0;
      DWORD got = 0;
      while (body.size() < expected.size() && InternetReadFile(request, &byte, 1, &got) && got == 1) body += byte;
      EXPECT_TRUE(body == expected);
      continue;
    }
    EXPECT_EQ(Number(request, HTTP_QUERY_CONTENT_LENGTH), expected.size());
    ReadResult result = ReadAll(request, c.chunk);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.body.size(), expected.size());
    EXPECT_TRUE(result.body == expected);
    DWORD got = 1;
    char more[16];
    EXPECT_TRUE(InternetReadFile(request, more, sizeof more, &got));  // the end stays the end
    EXPECT_EQ(got, 0u);
  }
}

TEST_F(Internet, ErrorStatusesGiveAHandleWithTheBody) {
  struct Case {
    const char* path;
    DWORD status;
  } cases[] = {{"status/404/small.txt", 404}, {"status/500/small.txt", 500}, {"missing.txt", 404}};
  HINTERNET session = Session();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HINTERNET request = Open(session, origin_->Url(c.path));
    ASSERT_NE(request, nullptr) << GetLastError();
    EXPECT_EQ(Number(request, HTTP_QUERY_STATUS_CODE), c.status);
    char text[8];
    DWORD size = sizeof text;
    ASSERT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, text, &size, nullptr));
    EXPECT_EQ(std::string(text), std::to_string(c.status));
    EXPECT_EQ(size, 3u);
    ReadResult result = ReadAll(request);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_NE(result.body.find(std::to_string(c.status)), std::string::npos) << result.body;
    EXPECT_EQ(result.body.size(), Number(request, HTTP_QUERY_CONTENT_LENGTH));
  }
}

TEST_F(Internet, BrokenBodiesFailTheRead) {
  struct Case {
    const char* name;
    const char* path;
    DWORD sessionTimeout;   // 0: not set on the session
    DWORD settingsTimeout;  // 0: not in Internet Settings
    DWORD error;
  } cases[] = {
      {"cut short", "cut/big.bin", 0, 0, ERROR_INTERNET_CONNECTION_ABORTED},
      {"stalled, time-out of the session", "stall/big.bin", 300, 0, ERROR_INTERNET_TIMEOUT},
      {"stalled, time-out of Internet Settings", "stall/big.bin", 0, 300, ERROR_INTERNET_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
    if (c.settingsTimeout) SetDword("ReceiveTimeout", c.settingsTimeout);
    HINTERNET session = Session();
    if (c.sessionTimeout) SetReceiveTimeout(session, c.sessionTimeout);
    HINTERNET request = Open(session, origin_->Url(c.path));
    ASSERT_NE(request, nullptr) << GetLastError();
    EXPECT_EQ(Number(request, HTTP_QUERY_CONTENT_LENGTH), big_.size());
    ReadResult result = ReadAll(request, 4096);
    EXPECT_FALSE(result.ok);
    if (c.error == ERROR_INTERNET_CONNECTION_ABORTED) {
      EXPECT_TRUE(result.error == ERROR_INTERNET_CONNECTION_ABORTED || result.error == ERROR_INTERNET_CONNECTION_RESET)
          << result.error;
    } else {
      EXPECT_EQ(result.error, c.error);
    }
    EXPECT_EQ(result.body.size(), big_.size() / 2);
    EXPECT_TRUE(big_.compare(0, result.body.size(), result.body) == 0);
    DWORD got = 0;
    char more[16];
    EXPECT_FALSE(InternetReadFile(request, more, sizeof more, &got));  // a failed body stays failed
  }
}

// A server that sends a byte now and then is never silent for a whole time-out; what it brings
// over one time-out is too little, and the read fails as a stalled one does.
TEST_F(Internet, ATricklingBodyFailsAtTheLowSpeedLimit) {
  Write("origin/drip.txt", "12345678");  // one byte every 100 ms
  const struct {
    const char* name;
    bool setLimit;
    DWORD limit;  // LowSpeedLimit in bytes per second
    bool whole;
  } cases[] = {
      {"the default limit", false, 0, false},
      {"a limit it keeps to", true, 2, true},
      {"no limit", true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
    SetDword("ReceiveTimeout", 300);
    if (c.setLimit) SetDword("LowSpeedLimit", c.limit);
    HINTERNET request = Open(Session(), origin_->Url("drip/drip.txt"));
    ASSERT_NE(request, nullptr) << GetLastError();
    ReadResult result = ReadAll(request, 16);
    EXPECT_EQ(c.whole, result.ok) << result.error;
    if (c.whole) {
      EXPECT_EQ("12345678", result.body);
    } else {
      EXPECT_EQ(ERROR_INTERNET_TIMEOUT, result.error);
      EXPECT_LT(result.body.size(), 8u);
    }
  }
}

TEST_F(Internet, RequestsThatCannotBeOpened) {
  RefusingPort refusing;
  std::string closed = "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/small.txt";
  CannedServer plain({200, {}, "hi"});
  std::string tls = plain.Url("x").replace(0, 4, "https");
  struct Case {
    std::string url;
    DWORD error;
  } cases[] = {
      {origin_->Url("silent/small.txt"), ERROR_INTERNET_TIMEOUT},
      {closed, ERROR_INTERNET_CANNOT_CONNECT},
      {tls, ERROR_INTERNET_SECURE_FAILURE},
      {"ftp://127.0.0.1/small.txt", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"file:///etc/passwd", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"127.0.0.1/small.txt", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"http://", ERROR_INTERNET_INVALID_URL},
      {"http://bad host/", ERROR_INTERNET_INVALID_URL},
  };
  HINTERNET session = Session();
  SetReceiveTimeout(session, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    SetLastError(0);
    EXPECT_EQ(Open(session, c.url), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(c.error));
  }
}

// An answer that announces two body lengths cannot be framed: it is refused as a bad answer,
// whichever length comes first; one length said twice is still one.
TEST_F(Internet, ContradictoryLengthsAreABadAnswer) {
  const std::string body(3000, 'b');
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> headers;
    DWORD error;  // ERROR_SUCCESS: opened, the body read whole
    std::string read;
  } cases[] = {
      {"5 and 3000", {{"Content-Length", "5"}, {"Content-Length", "3000"}}, ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
      {"3000 and 5", {{"Content-Length", "3000"}, {"content-length", "5"}}, ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
      {"a list", {{"Content-Length", "5, 3000"}}, ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
      {"3000 twice", {{"Content-Length", "3000"}, {"Content-Length", "3000"}}, ERROR_SUCCESS, body},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CannedServer server({200, c.headers, body, CannedAnswer::Body::ToClose});
    HINTERNET session = Session();
    SetReceiveTimeout(session, 2000);
    SetLastError(0);
    HINTERNET request = Open(session, server.Url("x"));
    if (c.error != ERROR_SUCCESS) {
      EXPECT_EQ(request, nullptr);
      EXPECT_EQ(GetLastError(), c.error);
      continue;
    }
    ASSERT_NE(request, nullptr) << GetLastError();
    ReadResult result = ReadAll(request, 4096);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(c.read, result.body);
  }
}

TEST_F(Internet, OfflineUserHasNoConnection) {
  DWORD flags = 0;
  EXPECT_TRUE(InternetGetConnectedState(&flags, 0));
  EXPECT_EQ(flags, DWORD(INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_CONFIGURED));
  HINTERNET session = Session();

  SetDword("GlobalUserOffline", 1);
  EXPECT_FALSE(InternetGetConnectedState(&flags, 0));
  EXPECT_EQ(flags, DWORD(INTERNET_CONNECTION_OFFLINE));
  EXPECT_EQ(Open(session, origin_->Url("small.txt")), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_DISCONNECTED));
  EXPECT_EQ(origin_->Requests(), 0);

  SetDword("GlobalUserOffline", 0);
  EXPECT_TRUE(InternetGetConnectedState(nullptr, 0));
  EXPECT_NE(Open(session, origin_->Url("small.txt")), nullptr);
}

TEST_F(Internet, ProxiesFromSettingsEnvironmentAndCaller) {
  const std::string proxy = "127.0.0.1:" + std::to_string(proxy_->Port());
  struct Case {
    const char* name;
    std::function<void()> configure;
    DWORD access;
    std::string proxyList, bypassList;
    bool viaProxy;
  } cases[] = {
      {"settings", [&] { SetDword("ProxyEnable", 1); SetString("ProxyServer", proxy); },
       INTERNET_OPEN_TYPE_PRECONFIG, "", "", true},
      {"settings per scheme", [&] { SetDword("ProxyEnable", 1); SetString("ProxyServer", "https=127.0.0.1:1;http=" + proxy); },
       INTERNET_OPEN_TYPE_PRECONFIG, "", "", true},
      {"settings, <local> keeps dotted names on the proxy",
       [&] { SetDword("ProxyEnable", 1); SetString("ProxyServer", proxy); SetString("ProxyOverride", "<local>"); },
       INTERNET_OPEN_TYPE_PRECONFIG, "", "", true},
      {"settings, bypassed by pattern",
       [&] { SetDword("ProxyEnable", 1); SetString("ProxyServer", proxy); SetString("ProxyOverride", "*.invalid;127.0.*"); },
       INTERNET_OPEN_TYPE_PRECONFIG, "", "", false},
      {"settings, disabled", [&] { SetDword("ProxyEnable", 0); SetString("ProxyServer", proxy); },
       INTERNET_OPEN_TYPE_PRECONFIG, "", "", false},
      {"settings, direct session", [&] { SetDword("ProxyEnable", 1); SetString("ProxyServer", proxy); },
       INTERNET_OPEN_TYPE_DIRECT, "", "", false},
      {"environment", [&] { setenv("http_proxy", ("http://" + proxy).c_str(), 1); }, INTERNET_OPEN_TYPE_PRECONFIG, "",
       "", true},
      {"environment, direct session", [&] { setenv("http_proxy", ("http://" + proxy).c_str(), 1); },
       INTERNET_OPEN_TYPE_DIRECT, "", "", false},
      {"caller", [] {}, INTERNET_OPEN_TYPE_PROXY, proxy, "", true},
      {"caller, bypassed", [] {}, INTERNET_OPEN_TYPE_PROXY, proxy, "localhost 127.0.0.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeA(HKEY_CURRENT_USER, kSettingsKey);
    unsetenv("http_proxy");
    c.configure();
    DWORD flags = 0;
    EXPECT_TRUE(InternetGetConnectedState(&flags, 0));
    if (c.viaProxy && c.access == INTERNET_OPEN_TYPE_PRECONFIG) {
      EXPECT_TRUE(flags & INTERNET_CONNECTION_PROXY);
    }
    long before = proxy_->Requests();
    HINTERNET session = Session(c.access, c.proxyList.empty() ? nullptr : c.proxyList.c_str(),
                                c.bypassList.empty() ? nullptr : c.bypassList.c_str());
    HINTERNET request = Open(session, origin_->Url("small.txt"));
    ASSERT_NE(request, nullptr) << GetLastError();
    EXPECT_EQ(ReadAll(request).body, c.viaProxy ? "from the proxy\n" : "from the origin\n");
    EXPECT_EQ(proxy_->Requests() - before, c.viaProxy ? 1 : 0);
  }
  unsetenv("http_proxy");
}

TEST_F(Internet, RedirectsHeadersAndBodiesWithoutLength) {
  HINTERNET session = Session();
  CannedServer redirect({302, {{"Location", origin_->Url("small.txt")}}, "moved"});
  HINTERNET followed = Open(session, redirect.Url("old"));
  ASSERT_NE(followed, nullptr) << GetLastError();
  EXPECT_EQ(Number(followed, HTTP_QUERY_STATUS_CODE), 200u);
  EXPECT_EQ(ReadAll(followed).body, "from the origin\n");
  HINTERNET kept = Open(session, redirect.Url("old"), INTERNET_FLAG_NO_AUTO_REDIRECT);
  ASSERT_NE(kept, nullptr) << GetLastError();
  EXPECT_EQ(Number(kept, HTTP_QUERY_STATUS_CODE), 302u);
  EXPECT_EQ(ReadAll(kept).body, "moved");

  CannedServer untilClose({200, {}, "body until the end", CannedAnswer::Body::ToClose});
  HINTERNET request = Open(session, untilClose.Url("x"), INTERNET_FLAG_PRAGMA_NOCACHE, "X-Extra: 1\r\nX-Other: 2\r\n");
  ASSERT_NE(request, nullptr) << GetLastError();
  std::string sent = untilClose.LastRequest();
  for (const char* line : {"GET /x HTTP/1.1\r\n", "\r\nUser-Agent: vorn-test\r\n", "\r\nX-Extra: 1\r\n",
                           "\r\nX-Other: 2\r\n", "\r\nPragma: no-cache\r\n", "\r\nCache-Control: no-cache\r\n"})
    EXPECT_NE(sent.find(line), std::string::npos) << line << " in " << sent;
  EXPECT_EQ(sent.find("Accept-Encoding"), std::string::npos) << sent;
  DWORD value = 0, size = sizeof value;
  EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_HTTP_HEADER_NOT_FOUND));
  ReadResult whole = ReadAll(request);
  EXPECT_TRUE(whole.ok) << whole.error;
  EXPECT_EQ(whole.body, "body until the end");

  CannedServer chunkedCut({200, {}, "hello", CannedAnswer::Body::CutChunk});
  HINTERNET cut = Open(session, chunkedCut.Url("x"));
  ASSERT_NE(cut, nullptr) << GetLastError();
  ReadResult partial = ReadAll(cut);
  EXPECT_FALSE(partial.ok);
  EXPECT_TRUE(partial.error == ERROR_INTERNET_CONNECTION_ABORTED || partial.error == ERROR_INTERNET_CONNECTION_RESET)
      << partial.error;
  EXPECT_EQ(partial.body, "hello");
}

// Bytes that came are handed out while the rest is still to come, however large the body: a
// reader is not kept waiting for more than the server has sent. The server sends the first part,
// then a small second part while the reader waits, then nothing until it is released again.
TEST_F(Internet, WhatCameIsReadBeforeTheRestComes) {
  const struct {
    const char* name;
    size_t size, first, second;
  } cases[] = {{"a small body", 100, 10, 20}, {"a large body", 4 << 20, 3000, 6000},
               {"a large first part", 4 << 20, 3 << 20, (3 << 20) + 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body(c.size, 'b');
    for (size_t i = 0; i < body.size(); i += 4093) body[i] = char('a' + i % 26);
    CannedServer paused({200, {}, body, CannedAnswer::Body::Paused}, {c.first, c.second});
    HINTERNET session = Session();
    SetReceiveTimeout(session, 60000);
    HINTERNET request = Open(session, paused.Url("x"));
    ASSERT_NE(request, nullptr) << GetLastError();
    std::string got;
    std::vector<char> buffer(c.size);
    const auto readUpTo = [&](size_t size) {
      while (got.size() < size) {
        DWORD n = 0;
        ASSERT_TRUE(InternetReadFile(request, buffer.data(), DWORD(buffer.size()), &n)) << GetLastError();
        ASSERT_NE(n, 0u);
        got.append(buffer.data(), n);
      }
    };
    readUpTo(c.first);
    EXPECT_EQ(got.size(), c.first);
    // Released while the reader is most likely waiting already.
    std::thread release([&paused] {
      Sleep(50);
      paused.Release();
    });
    readUpTo(c.second);
    release.join();
    EXPECT_EQ(got.size(), c.second) << "a read waited for bytes sent after the pause";
    paused.Release();
    ReadResult rest = ReadAll(request, 65536);
    EXPECT_TRUE(rest.ok) << rest.error;
    EXPECT_TRUE(got + rest.body == body);
  }
}

TEST_F(Internet, QueryInfoBuffers) {
  HINTERNET request = Open(Session(), origin_->Url("big.bin"));
  ASSERT_NE(request, nullptr) << GetLastError();
  const std::string length = std::to_string(big_.size());
  char text[32];
  struct Case {
    const char* name;
    DWORD level;
    void* buffer;
    DWORD size;
    DWORD index;
    DWORD error;      // 0: success
    DWORD sizeAfter;  // the length given back
  } cases[] = {
      {"text fits", HTTP_QUERY_CONTENT_LENGTH, text, sizeof text, 0, 0, DWORD(length.size())},
      {"text without room for the terminator", HTTP_QUERY_CONTENT_LENGTH, text, DWORD(length.size()), 0,
       ERROR_INSUFFICIENT_BUFFER, DWORD(length.size() + 1)},
      {"size asked with no buffer", HTTP_QUERY_CONTENT_LENGTH, nullptr, 0, 0, ERROR_INSUFFICIENT_BUFFER,
       DWORD(length.size() + 1)},
      {"number in too small a buffer", HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, text, 2, 0,
       ERROR_INSUFFICIENT_BUFFER, 4},
      {"second occurrence", HTTP_QUERY_CONTENT_LENGTH, text, sizeof text, 1, ERROR_HTTP_HEADER_NOT_FOUND, sizeof text},
      {"header we do not keep", 1 /* content type */, text, sizeof text, 0, ERROR_HTTP_HEADER_NOT_FOUND, sizeof text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD size = c.size, index = c.index;
    BOOL ok = HttpQueryInfoA(request, c.level, c.buffer, &size, &index);
    EXPECT_EQ(ok, c.error == 0);
    if (!ok) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(size, c.sizeAfter);
    if (ok) {
      EXPECT_EQ(std::string(text), length);
      EXPECT_EQ(index, 1u);
    }
  }
  EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, text, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(Internet, TimeoutOptions) {
  SetDword("ConnectTimeout", 5000);
  HINTERNET session = Session();
  auto query = [](HINTERNET handle, DWORD option) {
    DWORD value = 0, size = sizeof value;
    EXPECT_TRUE(InternetQueryOptionA(handle, option, &value, &size)) << GetLastError();
    return value;
  };
  EXPECT_EQ(query(session, INTERNET_OPTION_CONNECT_TIMEOUT), 5000u);  // Internet Settings
  EXPECT_EQ(query(session, INTERNET_OPTION_SEND_TIMEOUT), 30000u);    // the usual defaults
  EXPECT_EQ(query(session, INTERNET_OPTION_RECEIVE_TIMEOUT), 30000u);
  SetReceiveTimeout(session, 1234);
  HINTERNET request = Open(session, origin_->Url("small.txt"));
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(query(request, INTERNET_OPTION_RECEIVE_TIMEOUT), 1234u);  // inherited
  SetReceiveTimeout(request, 99);
  EXPECT_EQ(query(session, INTERNET_OPTION_RECEIVE_TIMEOUT), 1234u);  // the session keeps its own

  // Without a handle the option is the process's, for sessions opened later. Only the send
  // time-out is touched here, and put back: other tests depend on the others.
  DWORD send = 4321;
  ASSERT_TRUE(InternetSetOptionA(nullptr, INTERNET_OPTION_SEND_TIMEOUT, &send, sizeof send));
  EXPECT_EQ(query(Session(), INTERNET_OPTION_SEND_TIMEOUT), 4321u);
  EXPECT_EQ(query(nullptr, INTERNET_OPTION_SEND_TIMEOUT), 4321u);
  send = 30000;
  ASSERT_TRUE(InternetSetOptionA(nullptr, INTERNET_OPTION_SEND_TIMEOUT, &send, sizeof send));

  DWORD value = 1, size = 2;
  EXPECT_FALSE(InternetQueryOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, &size));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 4u);
  EXPECT_FALSE(InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, 2));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_BAD_OPTION_LENGTH));
  EXPECT_FALSE(InternetSetOptionA(session, 0x7777, &value, sizeof value));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_INVALID_OPTION));
}

TEST_F(Internet, HandleMisuse) {
  HINTERNET session = Session();
  HINTERNET request = Open(session, origin_->Url("small.txt"));
  ASSERT_NE(request, nullptr);
  HINTERNET madeUp = reinterpret_cast<HINTERNET>(uintptr_t(0x7777770));
  char buffer[16];
  DWORD got = 0, size = sizeof buffer;
  struct Case {
    const char* name;
    std::function<bool()> call;
    DWORD error;
  } cases[] = {
      {"read a session", [&] { return InternetReadFile(session, buffer, sizeof buffer, &got) != FALSE; },
       ERROR_INTERNET_INCORRECT_HANDLE_TYPE},
      {"query a session", [&] { return HttpQueryInfoA(session, HTTP_QUERY_STATUS_CODE, buffer, &size, nullptr) != FALSE; },
       ERROR_INTERNET_INCORRECT_HANDLE_TYPE},
      {"open a URL on a request", [&] { return InternetOpenUrlA(request, origin_->Url("small.txt").c_str(), nullptr, 0, 0, 0) != nullptr; },
       ERROR_INTERNET_INCORRECT_HANDLE_TYPE},
      {"read a made-up handle", [&] { return InternetReadFile(madeUp, buffer, sizeof buffer, &got) != FALSE; },
       ERROR_INVALID_HANDLE},
      {"read no handle", [&] { return InternetReadFile(nullptr, buffer, sizeof buffer, &got) != FALSE; },
       ERROR_INVALID_HANDLE},
      {"close a made-up handle", [&] { return InternetCloseHandle(madeUp) != FALSE; }, ERROR_INVALID_HANDLE},
      {"close no handle", [&] { return InternetCloseHandle(nullptr) != FALSE; }, ERROR_INVALID_HANDLE},
      {"CloseHandle on a session", [&] { return CloseHandle(session) != FALSE; }, ERROR_INVALID_HANDLE},
      {"read into no buffer", [&] { return InternetReadFile(request, nullptr, 16, &got) != FALSE; },
       ERROR_INVALID_PARAMETER},
      {"read without a count", [&] { return InternetReadFile(request, buffer, sizeof buffer, nullptr) != FALSE; },
       ERROR_INVALID_PARAMETER},
      {"open with an unknown access type", [&] { return InternetOpenA("x", 2, nullptr, nullptr, 0) != nullptr; },
       ERROR_INVALID_PARAMETER},
      {"open a proxy session without a proxy",
       [&] { return InternetOpenA("x", INTERNET_OPEN_TYPE_PROXY, nullptr, nullptr, 0) != nullptr; },
       ERROR_INVALID_PARAMETER},
      {"open no URL", [&] { return InternetOpenUrlA(session, nullptr, nullptr, 0, 0, 0) != nullptr; },
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), c.error);
  }

  // The session still works after the misuse; closing it closes its requests.
  HINTERNET second = Open(session, origin_->Url("small.txt"));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(InternetReadFile(request, buffer, sizeof buffer, &got));
  EXPECT_TRUE(InternetCloseHandle(request));
  EXPECT_FALSE(InternetCloseHandle(request));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &got));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(InternetCloseHandle(session));
  EXPECT_FALSE(InternetReadFile(second, buffer, sizeof buffer, &got));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(InternetCloseHandle(second));
  handles_.clear();
}

}  // namespace
