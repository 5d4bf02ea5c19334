// Reading a file that clients name: only a regular file, no link followed on the way, and no
// more than a bound, so whatever a folder holds (a link, a FIFO, a device) can neither show a
// file from elsewhere, hold a thread nor fill the memory.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>

namespace vornweb {

enum class FileRead { Ok, Missing, Refused };

// `name` in the folder open as `folderFd` (a path below it, no link on the way), or a plain name
// in `folder` when `folderFd` is -1. `modified` receives the file's time of last change.
FileRead ReadRegularFile(int folderFd, const std::string& folder, const std::string& name, size_t limit,
                         std::string& content, std::time_t* modified = nullptr);

// Opens a folder for reading the files in it, not through a link; -1 when it is not one.
int OpenFolder(int parentFd, const std::string& path);

}  // namespace vornweb
