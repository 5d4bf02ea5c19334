// Settings of the server, read from HKEY_CURRENT_USER\Software\Zentivo\ComServer when it loads:
// the version it reports and which application interfaces it offers.
#pragma once

namespace zent {

struct HostSettings {
  long version = 20130500;
  bool offer201011 = true;
  bool offerLatest = true;
};

constexpr const char kSettingsKey[] = "Software\\Zentivo\\ComServer";

// Values missing or not DWORDs keep their defaults.
HostSettings ReadHostSettings();

}  // namespace zent
