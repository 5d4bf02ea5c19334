// URL requests: opening one, reading its body and querying its response.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "faults.h"
#include "errhandlingapi.h"
#include "internet_handles.h"
#include "internet_settings.h"
#include "wininet.h"

using namespace win32p;

namespace {

// The scheme in front of the first ':', lower-cased; empty when the text does not start with one.
std::string SchemeOf(const char* url) {
  std::string scheme;
  for (const char* p = url; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == ':') return scheme;
    bool allowed = std::isalpha(c) || (!scheme.empty() && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!allowed) break;
    scheme += char(std::tolower(c));
  }
  return {};
}

// "Name: value" lines of the caller's header block; empty lines are dropped.
std::vector<std::string> HeaderLines(LPCSTR headers, DWORD length) {
  std::vector<std::string> lines;
  if (!headers) return lines;
  size_t size = length == DWORD(-1) ? std::strlen(headers) : strnlen(headers, length);
  std::string block(headers, size);
  size_t pos = 0;
  while (pos < block.size()) {
    size_t end = block.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = block.size();
    std::string line = block.substr(pos, end - pos);
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

HINTERNET OpenUrl(const std::shared_ptr<InternetSession>& session, LPCSTR url, LPCSTR headers, DWORD headersLength,
                  DWORD flags) {
  std::string scheme = SchemeOf(url);
  if (scheme != "http" && scheme != "https") return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME, nullptr);
  if (InternetOffline()) return Fail(ERROR_INTERNET_DISCONNECTED, nullptr);

  TransferSetup setup;
  setup.url = url;
  setup.headers = HeaderLines(headers, headersLength);
  // There is no cache to skip, but the server and the proxies on the way are told so.
  if (flags & (INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE)) {
    setup.headers.push_back("Pragma: no-cache");
    setup.headers.push_back("Cache-Control: no-cache");
  }
  setup.agent = session->agent;
  setup.proxy = session->proxy;
  setup.followRedirects = !(flags & INTERNET_FLAG_NO_AUTO_REDIRECT);
  setup.connectTimeout = session->timeouts.connect;
  setup.lowSpeedLimit = session->lowSpeedLimit;

  auto request = std::make_shared<InternetRequest>();
  request->timeouts.CopyFrom(session->timeouts);
  {
    std::lock_guard<std::mutex> lock(session->childrenMutex);
    if (session->closed) return Fail(ERROR_INTERNET_OPERATION_CANCELLED, nullptr);
    auto& children = session->children;
    for (auto it = children.begin(); it != children.end();) it = it->request.expired() ? children.erase(it) : it + 1;
    children.push_back({nullptr, request});
  }
  DWORD error;
  {
    std::lock_guard<std::mutex> lock(request->mutex);
    error = request->transfer.Open(setup, request->timeouts.receive);
  }
  if (error != ERROR_SUCCESS) return Fail(error, nullptr);
  HINTERNET handle = AddHandle(request);
  std::lock_guard<std::mutex> lock(session->childrenMutex);
  if (session->closed) {  // closed while the request was on its way
    RemoveHandle(handle, false);
    return Fail(ERROR_INTERNET_OPERATION_CANCELLED, nullptr);
  }
  for (auto& child : session->children) {
    if (child.request.lock() == request) child.handle = handle;
  }
  return handle;
}

// Reading a body in small pieces calls InternetReadFile very often, so the request that this
// thread read last is found without the handle table. Handle values are never reused: the same
// value with its object alive and not closed is what the table would answer.
std::shared_ptr<InternetRequest> FindReadRequest(HINTERNET handle) {
  thread_local HINTERNET lastHandle = nullptr;
  thread_local std::weak_ptr<InternetRequest> last;
  if (handle && handle == lastHandle) {
    std::shared_ptr<InternetRequest> request = last.lock();
    if (request && !request->closed) return request;
  }
  auto request = FindInternetHandle<InternetRequest>(handle, InternetObject::Kind::Request);
  if (request) {
    lastHandle = handle;
    last = request;
  }
  return request;
}

// The text of a query: the status code or a header's value. False when the response has none.
bool QueryText(const InternetRequest& request, DWORD level, std::string& text) {
  switch (level) {
    case HTTP_QUERY_STATUS_CODE:
      text = std::to_string(request.transfer.Status());
      return true;
    case HTTP_QUERY_CONTENT_LENGTH:
      return request.transfer.Header("Content-Length", text);
    default:
      return false;
  }
}

}  // namespace

WIN32API HINTERNET WINAPI InternetOpenUrlA(HINTERNET hInternet, LPCSTR lpszUrl, LPCSTR lpszHeaders,
                                           DWORD dwHeadersLength, DWORD dwFlags, DWORD_PTR dwContext) {
  auto session = FindInternetHandle<InternetSession>(hInternet, InternetObject::Kind::Session);
  if (!session) return nullptr;
  if (!lpszUrl) return Fail(ERROR_INVALID_PARAMETER, nullptr);
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::InternetOpen, &fault)) return Fail(fault, nullptr);
  try {
    return OpenUrl(session, lpszUrl, lpszHeaders, dwHeadersLength, dwFlags);
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  }
}

WIN32API BOOL WINAPI InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                                      LPDWORD lpdwNumberOfBytesRead) {
  auto request = FindReadRequest(hFile);
  if (!request) return FALSE;
  if (!lpdwNumberOfBytesRead || (!lpBuffer && dwNumberOfBytesToRead)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  *lpdwNumberOfBytesRead = 0;
  if (dwNumberOfBytesToRead == 0) return TRUE;
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::InternetRead, &fault)) return Fail(fault, FALSE);
  std::lock_guard<std::mutex> lock(request->mutex);
  DWORD error = request->transfer.Read(static_cast<char*>(lpBuffer), dwNumberOfBytesToRead, lpdwNumberOfBytesRead,
                                       request->timeouts.receive);
  if (error != ERROR_SUCCESS) return Fail(error, FALSE);
  return TRUE;
}

WIN32API BOOL WINAPI HttpQueryInfoA(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer, LPDWORD lpdwBufferLength,
                                    LPDWORD lpdwIndex) {
  auto request = FindInternetHandle<InternetRequest>(hRequest, InternetObject::Kind::Request);
  if (!request) return FALSE;
  if (!lpdwBufferLength) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const DWORD level = dwInfoLevel & 0xFFFF;
  const DWORD modifiers = dwInfoLevel & ~DWORD(0xFFFF);
  if (modifiers & ~DWORD(HTTP_QUERY_FLAG_NUMBER)) return Fail(ERROR_HTTP_INVALID_QUERY_REQUEST, FALSE);
  // The response's headers are fixed once its handle exists, so no lock is needed to read them.
  std::string text;
  if ((lpdwIndex && *lpdwIndex > 0) || !QueryText(*request, level, text))
    return Fail(ERROR_HTTP_HEADER_NOT_FOUND, FALSE);

  if (modifiers & HTTP_QUERY_FLAG_NUMBER) {
    char* end = nullptr;
    errno = 0;
    unsigned long long number = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || *end || errno || number > 0xFFFFFFFFull)
      return Fail(ERROR_HTTP_INVALID_HEADER, FALSE);
    if (!lpBuffer || *lpdwBufferLength < sizeof(DWORD)) {
      *lpdwBufferLength = sizeof(DWORD);
      return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    }
    DWORD value = DWORD(number);
    std::memcpy(lpBuffer, &value, sizeof value);
    *lpdwBufferLength = sizeof(DWORD);
  } else {
    if (!lpBuffer || *lpdwBufferLength < text.size() + 1) {
      *lpdwBufferLength = DWORD(text.size() + 1);
      return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    }
    std::memcpy(lpBuffer, text.c_str(), text.size() + 1);
    *lpdwBufferLength = DWORD(text.size());
  }
  if (lpdwIndex) ++*lpdwIndex;
  return TRUE;
}
