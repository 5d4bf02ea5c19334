// Registration of the server's classes for the current user (HKEY_CURRENT_USER\Software\Classes,
// which HKEY_CLASSES_ROOT shows): ProgID\CLSID, CLSID\{...}\ProgID and InprocServer32.
#pragma once

#include <string>

namespace zent {

// modulePath: the Windows path of this module. False with the reason in `error`.
bool RegisterComClasses(const std::string& modulePath, std::string& error);
// The class id as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string GuidText(const GUID& guid);

}  // namespace zent
