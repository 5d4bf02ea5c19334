// GUID texts in the registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, for the COM sources.
#pragma once

#include <string>

#include "windef.h"

namespace win32p {

// Parses exactly one braced GUID text (either letter case) and nothing after it.
bool ParseGuidText(const char16_t* text, GUID& guid);
bool ParseGuidText(const char* text, GUID& guid);

// The braced upper-case text of a GUID.
std::string GuidText(const GUID& guid);

}  // namespace win32p
