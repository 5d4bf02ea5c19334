// Fetching a resource by its address into a file, through the Windows Internet functions.
#include "Util/FileUtils.h"

#include <windows.h>
#include <wininet.h>

#include <string.h>

#include <new>

#include "Util/BlockWriter.h"
#include "Util/TextConv.h"
#include "Util/TransferLimits.h"
#include "VornTitle.h"

namespace {

const char kAgent[] = "http generic";
// Always from the server, never into the cache, never with a dialog.
const DWORD kOpenFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI;

// Only web addresses are fetched: other schemes could read local files or other services.
bool IsWebAddress(const char* url) { return _strnicmp(url, "http://", 7) == 0 || _strnicmp(url, "https://", 8) == 0; }

// What a transfer opened; closed on every path.
struct Transfer {
  HANDLE file = INVALID_HANDLE_VALUE;
  HINTERNET session = nullptr;
  HINTERNET request = nullptr;
  bool created = false;  // the target was made: a failure from here on removes it

  ~Transfer() {
    if (request != nullptr) InternetCloseHandle(request);
    if (session != nullptr) InternetCloseHandle(session);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

bool Unbounded(DWORD milliseconds) { return milliseconds == 0 || milliseconds == 0xFFFFFFFF; }

// The end of the time that one file may take. The Internet functions wait no longer than their
// time-outs, so the time-outs of the handle are cut down to what is left: that also ends a wait
// on a server that never answers when no time-out is set at all.
class Deadline {
 public:
  explicit Deadline(DWORD limit) : limited(!Unbounded(limit)), end(GetTickCount64() + limit) {}

  // Milliseconds left, at least 1 while there are any; 0 once the time is up (never when unlimited).
  DWORD Left() const {
    if (!limited) return 0xFFFFFFFF;
    const ULONGLONG now = GetTickCount64();
    return now >= end ? 0 : static_cast<DWORD>(end - now);
  }
  bool Over() const { return Left() == 0; }

  // Shortens the time-out `option` of `handle` to what is left, when it would wait longer;
  // `current` is the time-out as last known (0 when not known yet).
  void Bound(HINTERNET handle, DWORD option, DWORD& current) const {
    if (!limited) return;
    if (current == 0) {
      DWORD size = sizeof current;
      if (!InternetQueryOptionA(handle, option, &current, &size)) current = 0;
    }
    DWORD left = Left();
    if (left != 0 && (Unbounded(current) || current > left) &&
        InternetSetOptionA(handle, option, &left, sizeof left)) {
      current = left;
    }
  }

 private:
  bool limited;
  ULONGLONG end;
};

// A successful answer carries the resource: 2xx, but not one of those that have no body.
bool CarriesTheResource(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) return false;
  return status >= 200 && status <= 299 && status != 204 && status != 205;
}

// The length that the server announces, when it announces one that reads as a number.
bool AnnouncedLength(HINTERNET request, ULONGLONG* length) {
  char text[32];
  DWORD size = sizeof text;
  if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr) || size == 0) return false;
  ULONGLONG value = 0;
  for (DWORD i = 0; i < size; ++i) {
    if (text[i] < '0' || text[i] > '9' || value > (~0ULL - 9) / 10) return false;
    value = value * 10 + static_cast<ULONGLONG>(text[i] - '0');
  }
  *length = value;
  return true;
}

// The transfer's steps; `failure` receives the message of a failure that has one.
int Run(const char* url, const char* saveFileName, ULONGLONG sizeLimit, DWORD timeLimit, Transfer& transfer,
        const char*& failure) {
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
  transfer.created = true;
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
  const Deadline deadline(timeLimit);
  DWORD connectTimeout = 0;
  DWORD receiveTimeout = 0;
  deadline.Bound(transfer.session, INTERNET_OPTION_CONNECT_TIMEOUT, connectTimeout);
  deadline.Bound(transfer.session, INTERNET_OPTION_RECEIVE_TIMEOUT, receiveTimeout);
  if (IsWebAddress(url)) transfer.request = InternetOpenUrlA(transfer.session, url, nullptr, 0, kOpenFlags, 0);
  if (transfer.request == nullptr) {
    failure = "Can't open file from internet";
    return -4;
  }
  // An error page, a redirect that leads nowhere or an answer without a body is no resource: it
  // must not be taken for a result or a database.
  if (!CarriesTheResource(transfer.request)) {
    failure = "Can't open file from internet";
    return -4;
  }
  ULONGLONG announced = 0;
  if (sizeLimit != 0 && AnnouncedLength(transfer.request, &announced) && announced > sizeLimit) {
    failure = "Can't write to file";
    return -5;
  }
  // Reads fill what is left of the block being filled, which is written on a helper thread once
  // full while the next one fills. Whatever was read is written before the transfer ends.
  BlockWriter writer(transfer.file);
  if (!writer.Ready()) throw std::bad_alloc();
  char* block = writer.Block();
  size_t have = 0;
  ULONGLONG total = 0;
  for (;;) {
    // Out of time ends the transfer as a failed read does.
    if (deadline.Over()) return 0;
    deadline.Bound(transfer.request, INTERNET_OPTION_RECEIVE_TIMEOUT, receiveTimeout);
    DWORD got = 0;
    const bool read = InternetReadFile(transfer.request, block + have,
                                       static_cast<DWORD>(BlockWriter::kBlockSize - have), &got) != FALSE;
    have += read ? got : 0;
    total += read ? got : 0;
    if (sizeLimit != 0 && total > sizeLimit) {
      failure = "Can't write to file";
      return -5;
    }
    const bool end = !read || got == 0;
    if (end || have == BlockWriter::kBlockSize) {
      writer.Submit(have, end);
      const BlockWriter::Outcome outcome = end ? writer.Finish() : writer.Failure();
      if (outcome != BlockWriter::Written) {
        failure = "Can't write to file";
        return outcome == BlockWriter::WriteShort ? -6 : -5;
      }
      if (end) return read ? 1 : 0;  // a failed read ends the transfer without a message
      block = writer.Block();
      have = 0;
    }
  }
}

int Download(const char* url, const char* saveFileName, ULONGLONG sizeLimit, DWORD timeLimit) {
  const char* failure = nullptr;
  int result;
  bool removePart = false;
  try {
    Transfer transfer;
    result = Run(url, saveFileName, sizeLimit, timeLimit, transfer, failure);
    removePart = result <= 0 && transfer.created;
  } catch (...) {
    CmdPrintf("%s: Error downloading file\n", VORN_TITLE);
    return -100;
  }
  // Part of a file is no file, nor is the empty file of an answer that never came, and a
  // transfer stopped for its size must not leave the disk full.
  if (removePart) DeleteFileA(saveFileName);
  if (failure != nullptr) CmdPrintf("%s: Error DownloadFile: %s\n", VORN_TITLE, failure);
  return result;
}

}  // namespace

int DownloadFile(const char* Url, const char* SaveFileName) {
  const TransferLimits limits = ReadTransferLimits();
  return Download(Url, SaveFileName, limits.downloadSize, limits.downloadTime);
}

int DownloadFile(const char* Url, const char* SaveFileName, unsigned long long sizeLimit) {
  return Download(Url, SaveFileName, sizeLimit, ReadTransferLimits().downloadTime);
}
