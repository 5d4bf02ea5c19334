// One HTTP GET over curl, driven from the calling thread: Open() waits for the final response's
// headers, Read() hands out the body as it arrives. The body passes through a bounded buffer;
// curl is paused while the buffer is full, so nothing ever holds the whole body.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internet_proxy.h"
#include "windef.h"

typedef void CURL;
typedef void CURLM;
struct curl_slist;

namespace win32p {

// Milliseconds; kNoTimeout (also 0) waits for ever.
constexpr DWORD kNoTimeout = 0xFFFFFFFF;
// Bytes per second: a response that brings less over a whole receive time-out has failed, so a
// server that trickles cannot hold a request open for ever.
constexpr DWORD kDefaultLowSpeedLimit = 1024;

struct TransferSetup {
  std::string url;                   // http or https, already checked
  std::vector<std::string> headers;  // "Name: value" lines sent with the request
  std::string agent;                 // User-Agent, none when empty
  ProxyConfig proxy;
  bool followRedirects = true;
  DWORD connectTimeout = 60000;
  DWORD lowSpeedLimit = kDefaultLowSpeedLimit;  // 0: none
};

class Transfer {
 public:
  Transfer();
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Sends the request and waits until the headers of the final response arrived.
  // ERROR_SUCCESS or the Windows error number.
  DWORD Open(const TransferSetup& setup, DWORD receiveTimeout);

  // Up to `size` bytes of the body into `buffer`; *read = 0 at its end. Waits for bytes only
  // when none are buffered, and fails with ERROR_INTERNET_TIMEOUT when none arrive within
  // `receiveTimeout`, or when the response brought less than the low-speed limit over that
  // time (counted from its first byte, in the time spent waiting for it, so a slow reader does
  // not count). Errors stay: every later read gives the same one.
  DWORD Read(char* buffer, DWORD size, DWORD* read, DWORD receiveTimeout);

  // From any thread: ends a waiting or later Open or Read with ERROR_INTERNET_OPERATION_CANCELLED.
  void Cancel();

  long Status() const { return status_; }
  // The value of a response header (case-insensitive name); false when absent.
  bool Header(const std::string& name, std::string& value) const;

 private:
  enum class Goal { Headers, Data };

  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static int OnConnected(void* self, char* primaryIp, char* localIp, int primaryPort, int localPort);
  static void OnSocket(void* self, int socket);
  static int OnCloseSocket(void* self, int socket);

  DWORD StartHop(const std::string& url);
  DWORD FollowRedirect();
  DWORD Drive(Goal goal, DWORD receiveTimeout);
  void End(DWORD error);
  size_t Buffered() const { return tail_ - head_; }
  void Arrived(size_t bytes);
  int BatchedWake();
  void SetLowWater(int bytes);

  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  curl_slist* headerList_ = nullptr;
  bool added_ = false;
  std::atomic<bool> cancelled_{false};
  TransferSetup setup_;
  std::string hopUrl_;
  int redirects_ = 0;

  // The response being received.
  long status_ = 0;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string location_;
  bool headersDone_ = false;
  bool redirectPending_ = false;
  bool malformed_ = false;  // the headers contradict themselves: the answer is refused
  bool connected_ = false;
  std::chrono::steady_clock::time_point lastActivity_;
  // The speed of the response: bytes and waiting time of the current span of one receive time-out.
  bool measuring_ = false;
  std::chrono::steady_clock::duration spanWaited_{};
  unsigned long long spanBytes_ = 0;

  // Its body: bytes [head_, tail_) of buffer_.
  std::unique_ptr<char[]> buffer_;
  size_t head_ = 0;
  size_t tail_ = 0;
  bool paused_ = false;
  // The buffer of a reader waiting in Read, and what went straight into it.
  char* reader_ = nullptr;
  size_t readerSize_ = 0;
  size_t delivered_ = 0;

  // Waking the reader for large batches of a fast body only (see BatchedWake).
  long long bodyLength_ = -1;         // announced by Content-Length; -1 when not known
  unsigned long long bodyTaken_ = 0;  // body bytes curl handed over
  int socket_ = -1;                   // the connection's socket, while curl has it open
  int lowWater_ = 1;                  // as last set on it
  std::chrono::steady_clock::time_point batchingAgain_{};

  bool ended_ = false;
  DWORD endError_ = 0;  // ERROR_SUCCESS at a clean end
};

// The Windows error number for a curl result.
DWORD InternetErrorFromCurl(int code);

// Initialises curl once per process; false when it cannot be.
bool InternetCurlReady();

}  // namespace win32p
