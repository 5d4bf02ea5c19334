// What the file functions share with the folder and C run-time functions: the process-wide
// table of open files with their share modes, and file attributes.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "windef.h"

namespace win32p {

// Kinds of access that share modes govern; the values equal FILE_SHARE_READ/WRITE/DELETE.
constexpr DWORD kShareRead = 1, kShareWrite = 2, kShareDelete = 4;

// One open of a file, registered in the table until destroyed.
class OpenFile {
 public:
  OpenFile(dev_t device, ino_t inode, DWORD access, DWORD shareMode);
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

 private:
  dev_t device_;
  ino_t inode_;
};

// Registers an open of the file `st` with `access` (kShare* bits) and `shareMode`; null when an
// earlier open of the same file (device and inode) forbids it or this open's share mode
// forbids an earlier open, as on Windows.
std::unique_ptr<OpenFile> OpenWithSharing(const struct stat& st, DWORD access, DWORD shareMode);

// Whether every open of the file allows deleting or renaming it.
bool OpensAllowDelete(const struct stat& st);

// Whether the file counts as read-only: no write permission for its owner.
bool IsReadOnly(const struct stat& st);

// The Windows attributes of the file (`st` from stat) at `unixPath`.
DWORD AttributesOf(const std::string& unixPath, const struct stat& st);

// Sets the Windows attributes of an existing file or folder; gives the Windows error.
DWORD SetAttributes(const std::string& unixPath, DWORD attributes);

// A duplicate of the descriptor of the open file `handle` (the caller closes it) with the access
// the handle was opened for; -1 with the Windows error set when `handle` is no open file or
// names a folder.
int DuplicateFileDescriptor(HANDLE handle, bool* canRead, bool* canWrite);

// Marks the file as changed since the last backup (FILE_ATTRIBUTE_ARCHIVE).
void MarkArchive(int fd);

// A Unix time as a FILETIME (100-nanosecond intervals since 1601).
FILETIME ToFileTime(const struct timespec& time);

// The creation time of a file, or its last change of contents where the file system keeps none.
struct timespec CreationTimeOf(const std::string& unixPath, const struct stat& st);

}  // namespace win32p
