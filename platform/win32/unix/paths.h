// Path helpers shared inside the personality.
#pragma once

#include <string>

namespace win32p {

// The process's current directory as a Unix path; empty when it cannot be read.
std::string CurrentUnixDirectory();

}  // namespace win32p
