// Internet Settings values read through the registry API, as the Windows side sees them.
#include "internet_settings.h"

#include <vector>

#include "winreg.h"

namespace win32p {

namespace {

const char kSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

std::optional<DWORD> ReadDword(HKEY key, const char* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueA(key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) return {};
  return value;
}

std::string ReadString(HKEY key, const char* name) {
  DWORD size = 0;
  if (RegGetValueA(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0) return {};
  std::vector<char> data(size + 1, '\0');
  if (RegGetValueA(key, nullptr, name, RRF_RT_REG_SZ, nullptr, data.data(), &size) != ERROR_SUCCESS) return {};
  return std::string(data.data());
}

}  // namespace

InternetSettings ReadInternetSettings() {
  InternetSettings settings;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return settings;
  settings.offline = ReadDword(key, "GlobalUserOffline").value_or(0) != 0;
  settings.proxyServer = ReadString(key, "ProxyServer");
  settings.proxyOverride = ReadString(key, "ProxyOverride");
  settings.proxyEnabled = ReadDword(key, "ProxyEnable").value_or(0) != 0 &&
                          settings.proxyServer.find_first_not_of(" \t;") != std::string::npos;
  settings.connectTimeout = ReadDword(key, "ConnectTimeout");
  settings.sendTimeout = ReadDword(key, "SendTimeout");
  settings.receiveTimeout = ReadDword(key, "ReceiveTimeout");
  settings.lowSpeedLimit = ReadDword(key, "LowSpeedLimit");
  RegCloseKey(key);
  return settings;
}

bool InternetOffline() { return ReadInternetSettings().offline; }

}  // namespace win32p
