// Internet handles: sessions and requests in the process's handle table, so that freed and
// made-up values are refused. CloseHandle does not close them; InternetCloseHandle does.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "handles.h"
#include "internet_proxy.h"
#include "internet_transfer.h"
#include "lasterror.h"
#include "wininet.h"
#include "winerror.h"

namespace win32p {

struct InternetTimeouts {
  std::atomic<DWORD> connect{60000};
  std::atomic<DWORD> send{30000};
  std::atomic<DWORD> receive{30000};

  std::atomic<DWORD>* Option(DWORD option) {
    switch (option) {
      case INTERNET_OPTION_CONNECT_TIMEOUT: return &connect;
      case INTERNET_OPTION_SEND_TIMEOUT: return &send;
      case INTERNET_OPTION_RECEIVE_TIMEOUT: return &receive;
      default: return nullptr;
    }
  }
  void CopyFrom(const InternetTimeouts& other) {
    connect = other.connect.load();
    send = other.send.load();
    receive = other.receive.load();
  }
};

struct InternetObject : KernelObject {
  enum class Kind { Session, Request };
  explicit InternetObject(Kind k) : kind(k) {}
  bool ClosedByCloseHandle() const override { return false; }

  const Kind kind;
  InternetTimeouts timeouts;
  std::atomic<bool> closed{false};  // set by InternetCloseHandle before the handle goes
};

struct InternetRequest;

struct InternetSession : InternetObject {
  InternetSession() : InternetObject(Kind::Session) {}

  std::string agent;
  ProxyConfig proxy;
  DWORD lowSpeedLimit = kDefaultLowSpeedLimit;

  // Requests opened through the session, closed with it. `handle` is null while the request is
  // still being opened.
  struct Child {
    HINTERNET handle;
    std::weak_ptr<InternetRequest> request;
  };
  std::mutex childrenMutex;
  std::vector<Child> children;
  bool closed = false;  // guarded by childrenMutex
};

struct InternetRequest : InternetObject {
  InternetRequest() : InternetObject(Kind::Request) {}

  std::mutex mutex;  // one call at a time drives the transfer
  Transfer transfer;
};

// The Internet object of a handle of the wanted kind; null with ERROR_INVALID_HANDLE for a value
// that names none, ERROR_INTERNET_INCORRECT_HANDLE_TYPE for the other kind.
template <typename T>
std::shared_ptr<T> FindInternetHandle(HINTERNET handle, InternetObject::Kind kind) {
  std::shared_ptr<InternetObject> object = handle ? FindHandleOf<InternetObject>(handle) : nullptr;
  if (!object) return Fail(ERROR_INVALID_HANDLE, nullptr);
  if (object->kind != kind) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE, nullptr);
  return std::static_pointer_cast<T>(object);
}

}  // namespace win32p
