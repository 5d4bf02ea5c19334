// What the resource functions need to know of a module handle.
#pragma once

#include <cstddef>

#include "windef.h"

namespace win32p {

// Where the resource section of `module` lies (null: the executable): in the loaded image for a
// loaded module, in a private copy for one loaded as a data file. A module without resource
// section gives data null and size 0. False, with `error` set, for a handle that is no module.
bool ModuleResourceSection(HMODULE module, const unsigned char*& data, size_t& size, DWORD& error);

}  // namespace win32p
