// Internet sessions: the connected state, opening a session with its proxy choice, options
// (the time-outs) and closing handles.
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

#include "faults.h"
#include "errhandlingapi.h"
#include "internet_handles.h"
#include "internet_settings.h"
#include "wininet.h"

using namespace win32p;

namespace {

// Time-outs set with InternetSetOptionA on no handle: they override Internet Settings for the
// sessions opened afterwards.
struct ProcessTimeouts {
  std::mutex mutex;
  std::optional<DWORD> connect, send, receive;

  std::optional<DWORD>* Option(DWORD option) {
    switch (option) {
      case INTERNET_OPTION_CONNECT_TIMEOUT: return &connect;
      case INTERNET_OPTION_SEND_TIMEOUT: return &send;
      case INTERNET_OPTION_RECEIVE_TIMEOUT: return &receive;
      default: return nullptr;
    }
  }
};

ProcessTimeouts& Process() {
  static ProcessTimeouts* timeouts = new ProcessTimeouts;  // outlives every static destructor
  return *timeouts;
}

// What a new session starts with: WinINet's defaults, then Internet Settings, then the
// process-wide options.
void NewSessionTimeouts(const InternetSettings& settings, InternetTimeouts& timeouts) {
  if (settings.connectTimeout) timeouts.connect = *settings.connectTimeout;
  if (settings.sendTimeout) timeouts.send = *settings.sendTimeout;
  if (settings.receiveTimeout) timeouts.receive = *settings.receiveTimeout;
  ProcessTimeouts& process = Process();
  std::lock_guard<std::mutex> lock(process.mutex);
  if (process.connect) timeouts.connect = *process.connect;
  if (process.send) timeouts.send = *process.send;
  if (process.receive) timeouts.receive = *process.receive;
}

bool KnownOption(DWORD option) {
  return option == INTERNET_OPTION_CONNECT_TIMEOUT || option == INTERNET_OPTION_SEND_TIMEOUT ||
         option == INTERNET_OPTION_RECEIVE_TIMEOUT;
}

}  // namespace

WIN32API BOOL WINAPI InternetGetConnectedState(LPDWORD lpdwFlags, DWORD dwReserved) {
  InternetSettings settings;
  try {
    settings = ReadInternetSettings();
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
  }
  if (settings.offline) {
    if (lpdwFlags) *lpdwFlags = INTERNET_CONNECTION_OFFLINE;
    return FALSE;
  }
  if (lpdwFlags) {
    *lpdwFlags = INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_CONFIGURED;
    if (settings.proxyEnabled || EnvironmentNamesProxy()) *lpdwFlags |= INTERNET_CONNECTION_PROXY;
  }
  return TRUE;
}

WIN32API HINTERNET WINAPI InternetOpenA(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR lpszProxy,
                                        LPCSTR lpszProxyBypass, DWORD dwFlags) {
  if (dwAccessType != INTERNET_OPEN_TYPE_PRECONFIG && dwAccessType != INTERNET_OPEN_TYPE_DIRECT &&
      dwAccessType != INTERNET_OPEN_TYPE_PROXY && dwAccessType != INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY)
    return Fail(ERROR_INVALID_PARAMETER, nullptr);
  if (!InternetCurlReady()) return Fail(ERROR_INTERNET_INTERNAL_ERROR, nullptr);
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::InternetOpen, &fault)) return Fail(fault, nullptr);
  try {
    auto session = std::make_shared<InternetSession>();
    if (lpszAgent) session->agent = lpszAgent;
    InternetSettings settings = ReadInternetSettings();
    if (dwAccessType == INTERNET_OPEN_TYPE_DIRECT) {
      session->proxy.source = ProxyConfig::Source::Direct;
    } else if (dwAccessType == INTERNET_OPEN_TYPE_PROXY) {
      if (!lpszProxy || !ParseProxyList(lpszProxy, lpszProxyBypass ? lpszProxyBypass : "", session->proxy))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    } else if (!settings.proxyEnabled ||
               !ParseProxyList(settings.proxyServer, settings.proxyOverride, session->proxy)) {
      session->proxy = ProxyConfig();  // the environment's proxies, as curl reads them
    }
    NewSessionTimeouts(settings, session->timeouts);
    if (settings.lowSpeedLimit) session->lowSpeedLimit = *settings.lowSpeedLimit;
    return AddHandle(session);
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  }
}

WIN32API BOOL WINAPI InternetCloseHandle(HINTERNET hInternet) {
  std::shared_ptr<InternetObject> object = hInternet ? FindHandleOf<InternetObject>(hInternet) : nullptr;
  if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (object->kind == InternetObject::Kind::Session) {
    auto session = std::static_pointer_cast<InternetSession>(object);
    std::vector<InternetSession::Child> children;
    {
      std::lock_guard<std::mutex> lock(session->childrenMutex);
      session->closed = true;
      children.swap(session->children);
    }
    for (const auto& child : children) {
      if (auto request = child.request.lock()) {
        request->closed = true;
        request->transfer.Cancel();
      }
      if (child.handle) RemoveHandle(child.handle, false);
    }
  } else {
    std::static_pointer_cast<InternetRequest>(object)->transfer.Cancel();  // ends a wait elsewhere
  }
  object->closed = true;
  if (!RemoveHandle(hInternet, false)) return Fail(ERROR_INVALID_HANDLE, FALSE);
  return TRUE;
}

WIN32API BOOL WINAPI InternetSetOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength) {
  std::shared_ptr<InternetObject> object;
  if (hInternet) {
    object = FindHandleOf<InternetObject>(hInternet);
    if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  }
  if (!KnownOption(dwOption)) return Fail(ERROR_INTERNET_INVALID_OPTION, FALSE);
  if (!lpBuffer) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (dwBufferLength < sizeof(DWORD)) return Fail(ERROR_INTERNET_BAD_OPTION_LENGTH, FALSE);
  DWORD value = 0;
  std::memcpy(&value, lpBuffer, sizeof value);
  if (object) {
    *object->timeouts.Option(dwOption) = value;
  } else {
    ProcessTimeouts& process = Process();
    std::lock_guard<std::mutex> lock(process.mutex);
    *process.Option(dwOption) = value;
  }
  return TRUE;
}

WIN32API BOOL WINAPI InternetQueryOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer,
                                          LPDWORD lpdwBufferLength) {
  std::shared_ptr<InternetObject> object;
  if (hInternet) {
    object = FindHandleOf<InternetObject>(hInternet);
    if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
  }
  if (!KnownOption(dwOption)) return Fail(ERROR_INTERNET_INVALID_OPTION, FALSE);
  if (!lpdwBufferLength) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (!lpBuffer || *lpdwBufferLength < sizeof(DWORD)) {
    *lpdwBufferLength = sizeof(DWORD);
    return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  }
  DWORD value = 0;
  if (object) {
    value = object->timeouts.Option(dwOption)->load();
  } else {
    InternetTimeouts fresh;
    try {
      NewSessionTimeouts(ReadInternetSettings(), fresh);
    } catch (const std::bad_alloc&) {
      return Fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
    }
    value = fresh.Option(dwOption)->load();
  }
  std::memcpy(lpBuffer, &value, sizeof value);
  *lpdwBufferLength = sizeof(DWORD);
  return TRUE;
}
