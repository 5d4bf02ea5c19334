// Folders that the personality creates for its own state.
#pragma once

#include <sys/types.h>

#include <string>

namespace win32p {

// Creates a Unix folder and its missing parents; the new ones get `mode`. True when the folder
// exists afterwards.
bool MakeUnixFolders(const std::string& unixPath, mode_t mode);

}  // namespace win32p
