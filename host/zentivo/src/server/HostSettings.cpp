// The server's settings in the registry.
#include "HostSettings.h"

#include <windows.h>

namespace zent {

namespace {
// Starts from the defaults and lets each registry value replace its own setting, so a key that
// cannot be opened or an unusable value leaves defaults standing.
bool ReadDword(HKEY key, const char* name, DWORD& value) {
  DWORD type = 0, data = 0, size = sizeof data;
  // The type is tested too, because a value of another type can also be four bytes long.
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof data)
    return false;
  value = data;
  return true;
}
}  // namespace

HostSettings ReadHostSettings() {
  HostSettings settings;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return settings;
  DWORD value = 0;
  if (ReadDword(key, "Version", value)) settings.version = static_cast<long>(value);
  if (ReadDword(key, "OfferIZentivo201011", value)) settings.offer201011 = value != 0;
  if (ReadDword(key, "OfferIZentivoLatest", value)) settings.offerLatest = value != 0;
  RegCloseKey(key);
  return settings;
}

}  // namespace zent
