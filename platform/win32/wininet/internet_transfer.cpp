// The transfer engine: one easy handle in a multi handle of its own, driven with curl_multi_poll
// so that the waits have millisecond precision. Redirects are followed here rather than by curl,
// so each hop gets its own proxy decision and the final response is known when its headers end.
#include "internet_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "internet_certificates.h"
#include "socketwake.h"
#include "wininet.h"
#include "winerror.h"

namespace win32p {

namespace {

// What curl reads from the socket at once, and the body bytes held for the reader at most. Few
// large reads matter most for speed; the buffer holds two of them, so that one more always fits
// beside what the reader left and curl is not paused while the reader keeps up.
constexpr long kCurlReadSize = 1024 * 1024;
constexpr size_t kBufferSize = 2 * kCurlReadSize;
constexpr int kMaxRedirects = 20;
constexpr int kConnectPhaseWait = 1000;        // curl keeps the connect time-out itself
// A fast body is received in batches of this size: a reader woken for every segment that
// arrives contends with the sender for the socket and ends up slower for it. A wait for a batch
// is cut short after kBatchWait; the body is then taken as slow and read as it comes, for
// kSlowSpell, so that a slow server's bytes are seen (and its speed measured) as they arrive.
constexpr int kBatchSize = 512 * 1024;
constexpr int kBatchWait = 20;
constexpr auto kSlowSpell = std::chrono::seconds(1);

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

long CurlTimeout(DWORD milliseconds) {
  // curl takes 0 as its own default; a very long time stands for "for ever".
  return milliseconds == 0 || milliseconds == kNoTimeout ? 0x7FFFFFFFL : long(milliseconds);
}

// Scheme and host of an absolute URL through curl's parser. ERROR_SUCCESS, or the error that a
// request for it gives.
DWORD SplitUrl(const char* url, std::string& scheme, std::string& host, std::string& normalized) {
  CURLU* parsed = curl_url();
  if (!parsed) return ERROR_NOT_ENOUGH_MEMORY;
  DWORD error = ERROR_SUCCESS;
  char* part = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    error = ERROR_INTERNET_INVALID_URL;
  } else if (curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) != CURLUE_OK) {
    error = ERROR_INTERNET_UNRECOGNIZED_SCHEME;
  } else {
    scheme = part;
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    curl_free(part);
    part = nullptr;
    if (scheme != "http" && scheme != "https") {
      error = ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    } else if (curl_url_get(parsed, CURLUPART_HOST, &part, 0) != CURLUE_OK || !*part) {
      error = ERROR_INTERNET_INVALID_URL;
    } else {
      host = part;
      curl_free(part);
      part = nullptr;
      if (curl_url_get(parsed, CURLUPART_URL, &part, 0) != CURLUE_OK) {
        error = ERROR_INTERNET_INVALID_URL;
      } else {
        normalized = part;
      }
    }
  }
  curl_free(part);
  curl_url_cleanup(parsed);
  return error;
}

}  // namespace

// The multi handle exists from the start, so Cancel() from another thread always finds it.
Transfer::Transfer() : multi_(curl_multi_init()), easy_(curl_easy_init()), buffer_(new char[kBufferSize]) {}

Transfer::~Transfer() {
  if (added_) curl_multi_remove_handle(multi_, easy_);
  if (easy_) curl_easy_cleanup(easy_);
  if (multi_) curl_multi_cleanup(multi_);
  curl_slist_free_all(headerList_);
}

DWORD Transfer::Open(const TransferSetup& setup, DWORD receiveTimeout) {
  setup_ = setup;
  if (!multi_ || !easy_) return ERROR_NOT_ENOUGH_MEMORY;
  for (const std::string& line : setup_.headers) {
    curl_slist* grown = curl_slist_append(headerList_, line.c_str());
    if (!grown) return ERROR_NOT_ENOUGH_MEMORY;
    headerList_ = grown;
  }
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy_, CURLOPT_HTTP_CONTENT_DECODING, 0L);  // the bytes as the server sent them
  curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kCurlReadSize);
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, CurlTimeout(setup_.connectTimeout));
  curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &Transfer::OnConnected);
  curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this);
  curl_sockopt_callback opened = [](void* self, curl_socket_t socket, curlsocktype purpose) {
    if (purpose == CURLSOCKTYPE_IPCXN) OnSocket(self, socket);
    return int(CURL_SOCKOPT_OK);
  };
  curl_closesocket_callback closing = [](void* self, curl_socket_t socket) { return OnCloseSocket(self, socket); };
  curl_easy_setopt(easy_, CURLOPT_SOCKOPTFUNCTION, opened);
  curl_easy_setopt(easy_, CURLOPT_SOCKOPTDATA, this);
  curl_easy_setopt(easy_, CURLOPT_CLOSESOCKETFUNCTION, closing);
  curl_easy_setopt(easy_, CURLOPT_CLOSESOCKETDATA, this);
  TrustPrefixAuthorities(easy_);
  if (!setup_.agent.empty()) curl_easy_setopt(easy_, CURLOPT_USERAGENT, setup_.agent.c_str());
  if (headerList_) curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
  DWORD error = StartHop(setup_.url);
  if (error == ERROR_SUCCESS) error = Drive(Goal::Headers, receiveTimeout);
  return error;
}

DWORD Transfer::StartHop(const std::string& url) {
  std::string scheme, host, normalized;
  DWORD error = SplitUrl(url.c_str(), scheme, host, normalized);
  if (error != ERROR_SUCCESS) return error;
  if (added_) curl_multi_remove_handle(multi_, easy_);
  added_ = false;
  hopUrl_ = normalized;
  curl_easy_setopt(easy_, CURLOPT_URL, hopUrl_.c_str());
  std::optional<std::string> proxy = ProxyFor(setup_.proxy, scheme, host);
  // Null leaves curl to http_proxy and no_proxy; otherwise those variables must not interfere.
  curl_easy_setopt(easy_, CURLOPT_PROXY, proxy ? proxy->c_str() : nullptr);
  curl_easy_setopt(easy_, CURLOPT_NOPROXY, proxy ? "" : nullptr);
  status_ = 0;
  headers_.clear();
  location_.clear();
  headersDone_ = redirectPending_ = connected_ = measuring_ = malformed_ = false;
  head_ = tail_ = 0;
  bodyLength_ = -1;
  bodyTaken_ = 0;
  batchingAgain_ = {};
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return ERROR_INTERNET_INTERNAL_ERROR;
  added_ = true;
  return ERROR_SUCCESS;
}

DWORD Transfer::FollowRedirect() {
  if (++redirects_ > kMaxRedirects) return ERROR_HTTP_REDIRECT_FAILED;
  CURLU* resolver = curl_url();
  if (!resolver) return ERROR_NOT_ENOUGH_MEMORY;
  char* target = nullptr;
  DWORD error = ERROR_SUCCESS;
  // The Location may be relative; curl resolves it against the URL of this hop.
  if (curl_url_set(resolver, CURLUPART_URL, hopUrl_.c_str(), 0) != CURLUE_OK ||
      curl_url_set(resolver, CURLUPART_URL, location_.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      curl_url_get(resolver, CURLUPART_URL, &target, 0) != CURLUE_OK) {
    error = ERROR_INTERNET_INVALID_URL;
  }
  std::string next = target ? target : "";
  curl_free(target);
  curl_url_cleanup(resolver);
  return error == ERROR_SUCCESS ? StartHop(next) : error;
}

void Transfer::End(DWORD error) {
  ended_ = true;
  endError_ = error;
  paused_ = false;
  if (added_) curl_multi_remove_handle(multi_, easy_);  // closes the connection
  added_ = false;
}

DWORD Transfer::Drive(Goal goal, DWORD receiveTimeout) {
  using Clock = std::chrono::steady_clock;
  const bool limited = receiveTimeout != 0 && receiveTimeout != kNoTimeout;
  const auto limit = std::chrono::milliseconds(limited ? receiveTimeout : 0);
  // In the body, the silence that counts starts when the reader starts waiting; before the
  // headers, it starts when the connection is made.
  if (goal == Goal::Data) lastActivity_ = Clock::now();
  auto tick = Clock::now();
  if (paused_) {
    paused_ = false;
    curl_easy_pause(easy_, CURLPAUSE_CONT);  // may hand over held bytes at once
  }
  for (;;) {
    if (cancelled_) return ERROR_INTERNET_OPERATION_CANCELLED;
    int running = 0;
    const bool wasMeasuring = measuring_;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) {
      End(ERROR_INTERNET_INTERNAL_ERROR);
      return endError_;
    }
    // The wait that ended with the first byte is not counted.
    const auto now = Clock::now();
    if (wasMeasuring) spanWaited_ += now - tick;
    tick = now;
    bool done = false;
    CURLcode result = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg == CURLMSG_DONE) {
        done = true;
        result = message->data.result;
      }
    }
    if (redirectPending_) {  // whatever became of the redirect's own body does not matter
      DWORD error = FollowRedirect();
      if (error != ERROR_SUCCESS) {
        End(error);
        return error;
      }
      continue;
    }
    if (done) {  // the buffered bytes stay readable; the end comes after them
      DWORD error = malformed_                                   ? ERROR_HTTP_INVALID_SERVER_RESPONSE
                    : result == CURLE_PEER_FAILED_VERIFICATION ? InternetCertificateError(easy_)
                                                               : InternetErrorFromCurl(result);
      if (error == ERROR_SUCCESS && !headersDone_) error = ERROR_HTTP_INVALID_SERVER_RESPONSE;
      End(error);
      return goal == Goal::Headers && !headersDone_ ? error : ERROR_SUCCESS;
    }
    if (goal == Goal::Headers ? headersDone_ : Buffered() > 0 || delivered_ > 0) return ERROR_SUCCESS;
    int wait = kConnectPhaseWait;
    if (limited && (connected_ || goal == Goal::Data)) {
      auto silence = now - lastActivity_;
      if (silence >= limit) {
        End(ERROR_INTERNET_TIMEOUT);
        return ERROR_INTERNET_TIMEOUT;
      }
      auto left = limit - silence;
      if (measuring_ && setup_.lowSpeedLimit != 0) {
        if (spanWaited_ >= limit) {
          // Less than the limit's bytes per second over the whole span: too slow to go on.
          if (spanBytes_ * 1000 < static_cast<unsigned long long>(setup_.lowSpeedLimit) * receiveTimeout) {
            End(ERROR_INTERNET_TIMEOUT);
            return ERROR_INTERNET_TIMEOUT;
          }
          spanWaited_ = Clock::duration::zero();
          spanBytes_ = 0;
        }
        left = std::min<Clock::duration>(left, limit - spanWaited_);
      }
      auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1;
      wait = int(std::min<long long>(milliseconds, 0x7FFFFFFF));
    }
    const int batch = BatchedWake();
    if (batch > 1) wait = std::min(wait, kBatchWait);
    int ready = 0;
    curl_multi_poll(multi_, nullptr, 0, wait, &ready);
    if (batch > 1 && ready == 0) {
      batchingAgain_ = Clock::now() + kSlowSpell;
      SetLowWater(1);
    }
  }
}

// Sets how many queued bytes wake the reader, and gives it: a batch while the body comes fast and
// its end is further off than a batch; otherwise (headers, length not announced, slow body) 1,
// the system's default.
int Transfer::BatchedWake() {
  int bytes = 1;
  if (headersDone_ && !redirectPending_ && bodyLength_ >= 0 && std::chrono::steady_clock::now() >= batchingAgain_) {
    const unsigned long long left =
        static_cast<unsigned long long>(bodyLength_) > bodyTaken_ ? static_cast<unsigned long long>(bodyLength_) - bodyTaken_ : 0;
    bytes = int(std::min<unsigned long long>(left, kBatchSize));
    if (bytes < 1) bytes = 1;
  }
  SetLowWater(bytes);
  return lowWater_;
}

void Transfer::SetLowWater(int bytes) {
  if (bytes == lowWater_) return;
  if (socket_ >= 0 && SetReceiveLowWater(socket_, bytes)) lowWater_ = bytes;
}

DWORD Transfer::Read(char* buffer, DWORD size, DWORD* read, DWORD receiveTimeout) {
  *read = 0;
  if (cancelled_) return ERROR_INTERNET_OPERATION_CANCELLED;
  if (Buffered() == 0 && !ended_) {
    // While the reader waits, the bytes that arrive go straight into its buffer as far as they fit.
    reader_ = buffer;
    readerSize_ = size;
    delivered_ = 0;
    DWORD error = Drive(Goal::Data, receiveTimeout);
    const size_t delivered = delivered_;
    reader_ = nullptr;
    delivered_ = 0;
    if (delivered > 0) {
      *read = DWORD(delivered);  // what came after them waits in the buffer for the next read
      return ERROR_SUCCESS;
    }
    if (error != ERROR_SUCCESS) return error;
  }
  size_t available = Buffered();
  if (available == 0) return endError_;
  size_t count = std::min<size_t>(available, size);
  std::memcpy(buffer, buffer_.get() + head_, count);
  head_ += count;
  if (head_ == tail_) head_ = tail_ = 0;
  *read = DWORD(count);
  return ERROR_SUCCESS;
}

void Transfer::Cancel() {
  cancelled_ = true;
  if (multi_) curl_multi_wakeup(multi_);
}

bool Transfer::Header(const std::string& name, std::string& value) const {
  for (const auto& header : headers_) {
    if (SameNoCase(header.first, name)) {
      value = header.second;
      return true;
    }
  }
  return false;
}

namespace {

// Whether the response announces more than one body length: Content-Length given twice, or as a
// list, with values that differ. Which one frames the body is then anybody's guess, so the
// answer is no answer (repeats of one value are allowed, as HTTP allows them).
bool LengthsDisagree(const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string first;
  for (const auto& header : headers) {
    if (!SameNoCase(header.first, "Content-Length")) continue;
    size_t at = 0;
    const std::string& value = header.second;
    do {
      size_t comma = value.find(',', at);
      std::string item = Trimmed(value.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (first.empty()) {
        first = item;
      } else if (item != first) {
        return true;
      }
      at = comma == std::string::npos ? comma : comma + 1;
    } while (at != std::string::npos);
  }
  return false;
}

// The body's length when the response announces it plainly: not under a transfer coding, whose
// framing adds bytes of its own. -1 otherwise.
long long AnnouncedBodyLength(const Transfer& transfer) {
  std::string value;
  if (transfer.Header("Transfer-Encoding", value) || !transfer.Header("Content-Length", value) || value.empty()) {
    return -1;
  }
  long long length = 0;
  for (char c : value) {
    if (c < '0' || c > '9' || length > (0x7FFFFFFFFFFFFFFFLL - 9) / 10) return -1;
    length = length * 10 + (c - '0');
  }
  return length;
}

}  // namespace

size_t Transfer::OnHeader(char* data, size_t size, size_t count, void* self) {
  Transfer& transfer = *static_cast<Transfer*>(self);
  size_t length = size * count;
  transfer.lastActivity_ = std::chrono::steady_clock::now();
  transfer.Arrived(length);
  if (transfer.headersDone_ || transfer.redirectPending_) return length;  // trailers
  std::string line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.compare(0, 5, "HTTP/") == 0) {  // a new response: an interim one or a redirect went before
    size_t space = line.find(' ');
    transfer.status_ = space == std::string::npos ? 0 : std::strtol(line.c_str() + space + 1, nullptr, 10);
    transfer.headers_.clear();
    transfer.location_.clear();
  } else if (line.empty()) {
    if (transfer.status_ < 200) return length;  // 1xx: the real response follows
    if (transfer.setup_.followRedirects && IsRedirect(transfer.status_) && !transfer.location_.empty()) {
      transfer.redirectPending_ = true;
    } else {
      if (LengthsDisagree(transfer.headers_)) {
        transfer.malformed_ = true;
        return 0;  // curl ends the transfer here
      }
      transfer.headersDone_ = true;
      transfer.bodyLength_ = AnnouncedBodyLength(transfer);
    }
  } else {
    size_t colon = line.find(':');
    if (colon == std::string::npos) return length;
    std::string name = Trimmed(line.substr(0, colon));
    std::string value = Trimmed(line.substr(colon + 1));
    if (SameNoCase(name, "Location")) transfer.location_ = value;
    transfer.headers_.emplace_back(std::move(name), std::move(value));
  }
  return length;
}

size_t Transfer::OnBody(char* data, size_t size, size_t count, void* self) {
  Transfer& transfer = *static_cast<Transfer*>(self);
  size_t length = size * count;
  transfer.lastActivity_ = std::chrono::steady_clock::now();
  if (transfer.redirectPending_ || !transfer.headersDone_) {
    transfer.Arrived(length);
    return length;
  }
  // Straight to a waiting reader as far as its buffer holds them, while nothing is buffered
  // before these bytes; the rest waits in the (then empty) buffer, which holds two of curl's reads.
  if (transfer.reader_ && transfer.Buffered() == 0 && transfer.delivered_ < transfer.readerSize_) {
    const size_t direct = std::min(length, transfer.readerSize_ - transfer.delivered_);
    std::memcpy(transfer.reader_ + transfer.delivered_, data, direct);
    transfer.delivered_ += direct;
    transfer.head_ = 0;
    transfer.tail_ = length - direct;
    std::memcpy(transfer.buffer_.get(), data + direct, transfer.tail_);
    transfer.Arrived(length);
    transfer.bodyTaken_ += length;
    return length;
  }
  if (length > kBufferSize - transfer.tail_ && transfer.head_ > 0) {
    std::memmove(transfer.buffer_.get(), transfer.buffer_.get() + transfer.head_, transfer.Buffered());
    transfer.tail_ -= transfer.head_;
    transfer.head_ = 0;
  }
  if (length > kBufferSize - transfer.tail_) {
    transfer.paused_ = true;
    return CURL_WRITEFUNC_PAUSE;  // curl keeps the bytes and offers them again after the pause
  }
  std::memcpy(transfer.buffer_.get() + transfer.tail_, data, length);
  transfer.tail_ += length;
  transfer.Arrived(length);  // not before: paused bytes are offered again
  transfer.bodyTaken_ += length;
  return length;
}

// The speed is measured from the response's first byte on: how long the server thinks before it
// answers is the receive time-out's business alone.
void Transfer::Arrived(size_t bytes) {
  if (!measuring_) {
    measuring_ = true;
    spanWaited_ = std::chrono::steady_clock::duration::zero();
    spanBytes_ = 0;
  }
  spanBytes_ += bytes;
}

// The socket of a new connection: the one whose wake-ups BatchedWake sets. It starts with the
// system's default.
void Transfer::OnSocket(void* self, int socket) {
  Transfer& transfer = *static_cast<Transfer*>(self);
  transfer.socket_ = socket;
  transfer.lowWater_ = 1;
}

// Closing takes the socket out of the transfer's hands first, so that a number that the system
// hands out again is never mistaken for it.
int Transfer::OnCloseSocket(void* self, int socket) {
  Transfer& transfer = *static_cast<Transfer*>(self);
  if (transfer.socket_ == socket) transfer.socket_ = -1;
  return CloseSocket(socket) ? 0 : 1;
}

int Transfer::OnConnected(void* self, char*, char*, int, int) {
  Transfer& transfer = *static_cast<Transfer*>(self);
  transfer.connected_ = true;
  transfer.lastActivity_ = std::chrono::steady_clock::now();
  return CURL_PREREQFUNC_OK;
}

}  // namespace win32p
