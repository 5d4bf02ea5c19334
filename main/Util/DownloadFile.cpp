// Fetching a resource by its address into a file, through the Windows Internet functions.
#include "Util/FileUtils.h"

#include <windows.h>
#include <wininet.h>

#include <string.h>

#include <vector>

#include "Util/TextConv.h"
#include "VornTitle.h"

namespace {

const char kAgent[] = "http generic";
// Always from the server, never into the cache, never with a dialog.
const DWORD kOpenFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI;
const DWORD kReadSize = 1024;
const size_t kWriteSize = 256 * 1024;  // a multiple of kReadSize
const DWORD kFirstErrorStatus = 400;

// Only web addresses are fetched: other schemes could read local files or other services.
bool IsWebAddress(const char* url) { return _strnicmp(url, "http://", 7) == 0 || _strnicmp(url, "https://", 8) == 0; }

// What a transfer opened; closed on every path.
struct Transfer {
  HANDLE file = INVALID_HANDLE_VALUE;
  HINTERNET session = nullptr;
  HINTERNET request = nullptr;

  ~Transfer() {
    if (request != nullptr) InternetCloseHandle(request);
    if (session != nullptr) InternetCloseHandle(session);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

// The transfer's steps; `failure` receives the message of a failure that has one.
int Run(const char* url, const char* saveFileName, Transfer& transfer, const char*& failure) {
  if (url == nullptr) {
    failure = "Wrong parameter Url == NULL\n";
    return -1;
  }
  if (saveFileName == nullptr) {
    failure = "Wrong parameter SaveFileName == NULL\n";
    return -1;
  }
  transfer.file = CreateFileA(saveFileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (transfer.file == INVALID_HANDLE_VALUE) {
    failure = "Can't create file";
    return -1;
  }
  DWORD connection = 0;
  if (!InternetGetConnectedState(&connection, 0)) {
    failure = "There is no connection to internet";
    return -2;
  }
  transfer.session = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (transfer.session == nullptr) {
    failure = "Can't establish connection to internet";
    return -3;
  }
  if (IsWebAddress(url)) transfer.request = InternetOpenUrlA(transfer.session, url, nullptr, 0, kOpenFlags, 0);
  if (transfer.request == nullptr) {
    failure = "Can't open file from internet";
    return -4;
  }
  // An error page is no resource: it must not be taken for a result or a database.
  DWORD status = 0;
  DWORD size = sizeof status;
  if (HttpQueryInfoA(transfer.request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) &&
      status >= kFirstErrorStatus) {
    failure = "Can't open file from internet";
    return -4;
  }
  // The reads are small; the writes are gathered into larger ones. Whatever was read is written
  // before the transfer ends, so the file holds the same bytes at every outcome.
  std::vector<char> pending(kWriteSize);
  size_t have = 0;
  for (;;) {
    DWORD got = 0;
    const bool read = InternetReadFile(transfer.request, pending.data() + have, kReadSize, &got) != FALSE;
    have += read ? got : 0;
    const bool end = !read || got == 0;
    if (end || have + kReadSize > pending.size()) {
      DWORD written = 0;
      if (have > 0 && !WriteFile(transfer.file, pending.data(), static_cast<DWORD>(have), &written, nullptr)) {
        failure = "Can't write to file";
        return -5;
      }
      if (written < have) {
        failure = "Can't write to file";
        return -6;
      }
      have = 0;
    }
    if (end) return read ? 1 : 0;  // a failed read ends the transfer without a message
  }
}

}  // namespace

int DownloadFile(const char* Url, const char* SaveFileName) {
  const char* failure = nullptr;
  int result;
  try {
    Transfer transfer;
    result = Run(Url, SaveFileName, transfer, failure);
  } catch (...) {
    CmdPrintf("%s: Error downloading file\n", VORN_TITLE);
    return -100;
  }
  if (failure != nullptr) CmdPrintf("%s: Error DownloadFile: %s\n", VORN_TITLE, failure);
  return result;
}
