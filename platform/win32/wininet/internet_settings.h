// The user's Internet Settings (HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings),
// read through the personality's own registry on every call, so a change shows at once.
#pragma once

#include <optional>
#include <string>

#include "windef.h"

namespace win32p {

struct InternetSettings {
  bool offline = false;         // GlobalUserOffline
  bool proxyEnabled = false;    // ProxyEnable, and ProxyServer not empty
  std::string proxyServer;      // ProxyServer: "host:port" or "http=host:port;https=..."
  std::string proxyOverride;    // ProxyOverride: ';'-separated patterns, "<local>"
  std::optional<DWORD> connectTimeout, sendTimeout, receiveTimeout;  // milliseconds
  std::optional<DWORD> lowSpeedLimit;  // LowSpeedLimit: bytes per second over the receive time-out
};

InternetSettings ReadInternetSettings();

// Whether the user works offline; the one value that every request checks.
bool InternetOffline();

}  // namespace win32p
