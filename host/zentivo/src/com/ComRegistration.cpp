// Writing the class registration.
#include <windows.h>

#include "ComRegistration.h"

#include "ComClasses.h"
#include "ComText.h"

namespace zent {

std::string GuidText(const GUID& guid) {
  OLECHAR text[40];
  if (StringFromGUID2(guid, text, 40) == 0) return "";
  return WideToAnsi(text);
}

namespace {
bool SetText(const std::string& subKey, const char* name, const std::string& value, std::string& error) {
  HKEY key = nullptr;
  const std::string path = "Software\\Classes\\" + subKey;
  LSTATUS result = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_WRITE, nullptr, &key, nullptr);
  if (result == ERROR_SUCCESS) {
    result = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
    RegFlushKey(key);
    RegCloseKey(key);
  }
  if (result != ERROR_SUCCESS) {
    error = "HKEY_CURRENT_USER\\" + path + " cannot be written (Windows error " + std::to_string(result) + ")";
    return false;
  }
  return true;
}
}  // namespace

bool RegisterComClasses(const std::string& modulePath, std::string& error) {
  for (const ComClass& c : kComClasses) {
    const std::string clsid = GuidText(*c.clsid);
    const std::string classKey = "CLSID\\" + clsid;
    if (!SetText(c.progId, nullptr, c.description, error) ||
        !SetText(std::string(c.progId) + "\\CLSID", nullptr, clsid, error) ||
        !SetText(classKey, nullptr, c.description, error) ||
        !SetText(classKey + "\\ProgID", nullptr, c.progId, error) ||
        !SetText(classKey + "\\InprocServer32", nullptr, modulePath, error) ||
        !SetText(classKey + "\\InprocServer32", "ThreadingModel", "Apartment", error))
      return false;
  }
  return true;
}

}  // namespace zent
