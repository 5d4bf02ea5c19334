// Files: opening with share modes, reading, writing, deleting, attributes, copying and moving.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "faults.h"
#include "errhandlingapi.h"
#include "fileapi.h"
#include "files.h"
#include "handles.h"
#include "lasterror.h"
#include "win32personality.h"
#include "winbase.h"
#include "winerror.h"

namespace win32p {

// ---- the table of open files ----

namespace {

struct ShareEntry {
  DWORD access;
  DWORD shareMode;
};

struct ShareTable {
  std::mutex mutex;
  std::multimap<std::pair<dev_t, ino_t>, std::pair<const OpenFile*, ShareEntry>> opens;
};

ShareTable& Shares() {
  static ShareTable* table = new ShareTable;  // outlives every static destructor
  return *table;
}

// Attributes that only Windows knows of are kept in an extended attribute; without one a file
// is ARCHIVE and a folder has none.
const char kAttributeName[] = "user.win32.attributes";
constexpr DWORD kStoredAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                    FILE_ATTRIBUTE_OFFLINE;

bool ParseStored(const char* text, ssize_t length, DWORD* attributes) {
  if (length <= 0 || length >= 16) return false;
  std::string value(text, size_t(length));
  char* end = nullptr;
  unsigned long parsed = std::strtoul(value.c_str(), &end, 16);
  if (!end || *end) return false;
  *attributes = DWORD(parsed);
  return true;
}

}  // namespace

// Constructed by OpenWithSharing only, under the table's lock.
OpenFile::OpenFile(dev_t device, ino_t inode, DWORD access, DWORD shareMode) : device_(device), inode_(inode) {
  Shares().opens.emplace(std::make_pair(device, inode), std::make_pair(this, ShareEntry{access, shareMode}));
}

OpenFile::~OpenFile() {
  ShareTable& table = Shares();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto range = table.opens.equal_range({device_, inode_});
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.first == this) {
      table.opens.erase(it);
      break;
    }
  }
}

std::unique_ptr<OpenFile> OpenWithSharing(const struct stat& st, DWORD access, DWORD shareMode) {
  access &= kShareRead | kShareWrite | kShareDelete;
  shareMode &= kShareRead | kShareWrite | kShareDelete;
  ShareTable& table = Shares();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto range = table.opens.equal_range({st.st_dev, st.st_ino});
  for (auto it = range.first; access && it != range.second; ++it) {
    const ShareEntry& earlier = it->second.second;
    // An open for the attributes alone neither restricts others nor is restricted.
    if (earlier.access && ((access & ~earlier.shareMode) || (earlier.access & ~shareMode))) return nullptr;
  }
  return std::make_unique<OpenFile>(st.st_dev, st.st_ino, access, shareMode);  // registers itself
}

bool OpensAllowDelete(const struct stat& st) {
  ShareTable& table = Shares();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto range = table.opens.equal_range({st.st_dev, st.st_ino});
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.second.access && !(it->second.second.shareMode & kShareDelete)) return false;
  }
  return true;
}

// Makes a rename durable: the folder's entry reaches the disk.
void SyncFolderOf(const std::string& unixPath) {
  const std::string folder = unixPath.substr(0, unixPath.find_last_of('/') + 1);
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// ---- attributes and times ----

bool IsReadOnly(const struct stat& st) { return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR); }

DWORD AttributesOf(const std::string& unixPath, const struct stat& st) {
  const bool folder = S_ISDIR(st.st_mode);
  DWORD attributes = folder ? 0 : FILE_ATTRIBUTE_ARCHIVE;
  char text[16];
  DWORD stored;
  if (ParseStored(text, getxattr(unixPath.c_str(), kAttributeName, text, sizeof text), &stored)) {
    attributes = stored & (kStoredAttributes | (folder ? FILE_ATTRIBUTE_READONLY : 0));
  }
  if (folder) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (IsReadOnly(st)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

DWORD SetAttributes(const std::string& unixPath, DWORD attributes) {
  struct stat st;
  if (stat(unixPath.c_str(), &st) != 0) return ErrorFromErrno(errno);
  const bool folder = S_ISDIR(st.st_mode);
  // Read-only is the missing write permission, so that every program sees it. Extended
  // attributes need that permission, so they are written while the file is still writable.
  const mode_t oldMode = st.st_mode & 07777;
  const mode_t newMode = (attributes & FILE_ATTRIBUTE_READONLY) ? oldMode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)
                                                                 : oldMode | S_IWUSR;
  const bool chmodFirst = !folder && newMode != oldMode && (newMode & S_IWUSR);
  const bool chmodAfter = !folder && newMode != oldMode && !(newMode & S_IWUSR);
  if (chmodFirst && chmod(unixPath.c_str(), newMode) != 0) return ErrorFromErrno(errno);
  DWORD stored = attributes & (kStoredAttributes | (folder ? FILE_ATTRIBUTE_READONLY : 0));
  DWORD byDefault = folder ? 0 : FILE_ATTRIBUTE_ARCHIVE;
  if (stored == byDefault) {
    removexattr(unixPath.c_str(), kAttributeName);
  } else {
    char text[16];
    int length = std::snprintf(text, sizeof text, "%x", unsigned(stored));
    setxattr(unixPath.c_str(), kAttributeName, text, size_t(length), 0);  // best effort
  }
  if (chmodAfter && chmod(unixPath.c_str(), newMode) != 0) return ErrorFromErrno(errno);
  return ERROR_SUCCESS;
}

void MarkArchive(int fd) {
  char text[16];
  DWORD stored;
  if (!ParseStored(text, fgetxattr(fd, kAttributeName, text, sizeof text), &stored) ||
      (stored & FILE_ATTRIBUTE_ARCHIVE)) {
    return;
  }
  stored |= FILE_ATTRIBUTE_ARCHIVE;
  if (stored == FILE_ATTRIBUTE_ARCHIVE) {
    fremovexattr(fd, kAttributeName);
  } else {
    int length = std::snprintf(text, sizeof text, "%x", unsigned(stored));
    fsetxattr(fd, kAttributeName, text, size_t(length), 0);
  }
}

FILETIME ToFileTime(const struct timespec& time) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
  int64_t ticks = (int64_t(time.tv_sec) + kSecondsFrom1601To1970) * 10000000LL + time.tv_nsec / 100;
  if (ticks < 0) ticks = 0;
  FILETIME result;
  result.dwLowDateTime = DWORD(uint64_t(ticks) & 0xFFFFFFFFu);
  result.dwHighDateTime = DWORD(uint64_t(ticks) >> 32);
  return result;
}

struct timespec CreationTimeOf(const std::string& unixPath, const struct stat& st) {
  struct statx sx;
  if (statx(AT_FDCWD, unixPath.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    struct timespec result;
    result.tv_sec = sx.stx_btime.tv_sec;
    result.tv_nsec = sx.stx_btime.tv_nsec;
    return result;
  }
  return st.st_mtim;
}

// ---- file handles ----

namespace {

class FileObject : public KernelObject {
 public:
  FileObject(int fd, std::string unixPath) : fd(fd), unixPath(std::move(unixPath)) {}
  ~FileObject() override {
    if (deleteOnClose) (folder ? rmdir : unlink)(unixPath.c_str());
    close(fd);
  }

  const int fd;
  const std::string unixPath;
  bool canRead = false;
  bool canWrite = false;
  bool folder = false;
  bool deleteOnClose = false;
  std::unique_ptr<OpenFile> share;
  std::mutex writeMutex;
  bool written = false;
};

std::shared_ptr<FileObject> FileOf(HANDLE handle) { return FindHandleOf<FileObject>(handle); }

}  // namespace

int DuplicateFileDescriptor(HANDLE handle, bool* canRead, bool* canWrite) {
  auto file = FileOf(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE, -1);
  if (file->folder) return Fail(ERROR_ACCESS_DENIED, -1);
  int fd = fcntl(file->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    SetLastErrorFromErrno(errno);
    return -1;
  }
  *canRead = file->canRead;
  *canWrite = file->canWrite;
  return fd;
}

namespace {

bool Resolve(LPCSTR windowsPath, std::string& unixPath) {
  DWORD error;
  if (ToUnixPath(windowsPath, unixPath, &error)) return true;
  SetLastError(error);
  return false;
}

// Sets the Windows error of a failed POSIX call; gives FALSE.
BOOL FailFromErrno(int posixErrno) {
  SetLastErrorFromErrno(posixErrno);
  return FALSE;
}

}  // namespace

}  // namespace win32p

using namespace win32p;

WIN32API HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
  if (!lpFileName || dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING) {
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  }
  if (dwCreationDisposition == CREATE_NEW || dwCreationDisposition == CREATE_ALWAYS ||
      dwCreationDisposition == OPEN_ALWAYS) {
    if (DWORD fault; win32p::FaultHere(win32p::FaultKind::FileCreate, &fault)) return Fail(fault, INVALID_HANDLE_VALUE);
  }
  std::string path;
  if (!Resolve(lpFileName, path)) return INVALID_HANDLE_VALUE;

  const DWORD writeRights = GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_WRITE_DATA | FILE_APPEND_DATA;
  const bool wantRead = dwDesiredAccess & (GENERIC_READ | GENERIC_ALL | MAXIMUM_ALLOWED | FILE_READ_DATA);
  const bool wantWrite = dwDesiredAccess & writeRights;
  const bool appendOnly = (dwDesiredAccess & writeRights) == FILE_APPEND_DATA;
  const bool wantDelete = dwDesiredAccess & (DELETE | GENERIC_ALL);
  const DWORD disposition = dwCreationDisposition;
  const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  if (disposition == TRUNCATE_EXISTING && !wantWrite) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);

  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat st;
    const bool exists = stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
      SetLastErrorFromErrno(errno);
      return INVALID_HANDLE_VALUE;
    }
    const bool folder = exists && S_ISDIR(st.st_mode);
    if (exists) {
      if (disposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
      if (folder && (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || wantWrite || truncates)) {
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
      }
      if (IsReadOnly(st) && (wantWrite || wantDelete || truncates)) {
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
      }
      // Overwriting a hidden or system file must ask for those attributes again.
      const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
      if (disposition == CREATE_ALWAYS && (AttributesOf(path, st) & kept & ~dwFlagsAndAttributes)) {
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
      }
    } else if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
      return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    }

    int flags = O_CLOEXEC;
    if (folder) {
      flags |= O_RDONLY | O_DIRECTORY;
    } else if (wantRead && wantWrite) {
      flags |= O_RDWR;
    } else if (wantWrite) {
      flags |= O_WRONLY;
    } else if (exists && !wantRead) {
      flags |= O_PATH;  // attributes only
    } else {
      flags |= O_RDONLY;
    }
    if (appendOnly) flags |= O_APPEND;
    if (dwFlagsAndAttributes & FILE_FLAG_WRITE_THROUGH) flags |= O_DSYNC;

    int fd;
    if (exists) {
      fd = open(path.c_str(), flags);
      if (fd < 0 && errno == ENOENT) continue;  // removed meanwhile: decide again
    } else {
      // FILE_ATTRIBUTE_READONLY is applied below with the other attributes.
      fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
      // Something is there after all (created meanwhile, or a link to nowhere, which is never
      // followed here): a new file cannot be made, anything else decides again.
      if (fd < 0 && errno == EEXIST && disposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
      if (fd < 0 && errno == EEXIST) continue;
    }
    if (fd < 0) {
      // A missing folder on the way, or a name that is a file where a folder is needed.
      if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
      SetLastErrorFromErrno(errno);
      return INVALID_HANDLE_VALUE;
    }

    auto file = std::make_shared<FileObject>(fd, path);
    struct stat opened;
    if (fstat(fd, &opened) != 0) {
      SetLastErrorFromErrno(errno);
      return INVALID_HANDLE_VALUE;
    }
    DWORD access = (wantRead ? kShareRead : 0) | (wantWrite ? kShareWrite : 0) | (wantDelete ? kShareDelete : 0);
    file->share = OpenWithSharing(opened, access, dwShareMode);
    if (!file->share) {
      if (!exists) unlink(path.c_str());
      return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
    }
    // Only now that sharing allows it may an existing file lose its contents.
    if (exists && truncates) {
      if ((wantWrite ? ftruncate(fd, 0) : truncate(path.c_str(), 0)) != 0) {
        SetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
      }
    }
    // A new or replaced file takes the attributes asked for; a truncated one keeps its own. Either
    // has changed since the last backup.
    if (!exists || disposition == CREATE_ALWAYS) {
      SetAttributes(path, (dwFlagsAndAttributes & 0xFFFF & ~DWORD(FILE_ATTRIBUTE_NORMAL)) | FILE_ATTRIBUTE_ARCHIVE);
    } else if (disposition == TRUNCATE_EXISTING) {
      SetAttributes(path, (AttributesOf(path, opened) & ~DWORD(FILE_ATTRIBUTE_NORMAL)) | FILE_ATTRIBUTE_ARCHIVE);
    }
    file->canRead = wantRead;
    file->canWrite = wantWrite;
    file->folder = folder;
    file->deleteOnClose = dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
    HANDLE handle = AddHandle(file);
    SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                          : ERROR_SUCCESS);
    return handle;
  }
  return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
}

WIN32API BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                              LPOVERLAPPED lpOverlapped) {
  auto file = FileOf(hFile);
  if (!file) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  if ((!lpNumberOfBytesRead && !lpOverlapped) || (!lpBuffer && nNumberOfBytesToRead)) {
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  if (file->folder) return Fail(ERROR_INVALID_FUNCTION, FALSE);
  if (!file->canRead) return Fail(ERROR_ACCESS_DENIED, FALSE);

  off_t offset = lpOverlapped ? off_t(uint64_t(lpOverlapped->u.s.OffsetHigh) << 32 | lpOverlapped->u.s.Offset) : 0;
  DWORD total = 0;
  auto* bytes = static_cast<char*>(lpBuffer);
  while (total < nNumberOfBytesToRead) {
    ssize_t n = lpOverlapped ? pread(file->fd, bytes + total, nNumberOfBytesToRead - total, offset + total)
                             : read(file->fd, bytes + total, nNumberOfBytesToRead - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
      return FailFromErrno(errno);
    }
    if (n == 0) break;
    total += DWORD(n);
  }
  if (lpOverlapped) {
    lseek(file->fd, offset + total, SEEK_SET);  // synchronous handles move their file pointer too
    lpOverlapped->Internal = 0;
    lpOverlapped->InternalHigh = total;
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
  return TRUE;
}

WIN32API BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  auto file = FileOf(hFile);
  if (!file) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  if ((!lpNumberOfBytesWritten && !lpOverlapped) || (!lpBuffer && nNumberOfBytesToWrite)) {
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  }
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::FileWrite, &fault)) return Fail(fault, FALSE);
  if (file->folder) return Fail(ERROR_INVALID_FUNCTION, FALSE);
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED, FALSE);

  off_t offset = lpOverlapped ? off_t(uint64_t(lpOverlapped->u.s.OffsetHigh) << 32 | lpOverlapped->u.s.Offset) : 0;
  DWORD total = 0;
  const auto* bytes = static_cast<const char*>(lpBuffer);
  while (total < nNumberOfBytesToWrite) {
    ssize_t n = lpOverlapped ? pwrite(file->fd, bytes + total, nNumberOfBytesToWrite - total, offset + total)
                             : write(file->fd, bytes + total, nNumberOfBytesToWrite - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
      return FailFromErrno(n < 0 ? errno : ENOSPC);
    }
    total += DWORD(n);
  }
  if (lpOverlapped) {
    lseek(file->fd, offset + total, SEEK_SET);
    lpOverlapped->Internal = 0;
    lpOverlapped->InternalHigh = total;
  }
  if (total) {
    std::lock_guard<std::mutex> lock(file->writeMutex);
    if (!file->written) MarkArchive(file->fd);
    file->written = true;
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
  return TRUE;
}

WIN32API BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
  auto file = FileOf(hFile);
  if (!file) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!lpFileSize) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  struct stat st;
  if (fstat(file->fd, &st) != 0) return FailFromErrno(errno);
  lpFileSize->QuadPart = file->folder ? 0 : LONGLONG(st.st_size);
  return TRUE;
}

WIN32API DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh) *lpFileSizeHigh = DWORD(uint64_t(size.QuadPart) >> 32);
  DWORD low = DWORD(uint64_t(size.QuadPart) & 0xFFFFFFFFu);
  if (low == INVALID_FILE_SIZE) SetLastError(NO_ERROR);  // tells a real size from a failure
  return low;
}

WIN32API BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                                      DWORD dwMoveMethod) {
  auto file = FileOf(hFile);
  if (!file) return Fail(ERROR_INVALID_HANDLE, FALSE);
  int whence = dwMoveMethod == FILE_BEGIN ? SEEK_SET : dwMoveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  if (dwMoveMethod > FILE_END) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  off_t base = whence == SEEK_SET ? 0 : lseek(file->fd, 0, whence);
  if (base < 0) return FailFromErrno(errno);
  if (liDistanceToMove.QuadPart < 0 && base + liDistanceToMove.QuadPart < 0) return Fail(ERROR_NEGATIVE_SEEK, FALSE);
  off_t position = lseek(file->fd, base + liDistanceToMove.QuadPart, SEEK_SET);
  if (position < 0) return FailFromErrno(errno);
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = position;
  return TRUE;
}

WIN32API DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                     DWORD dwMoveMethod) {
  LARGE_INTEGER distance;
  distance.QuadPart = lpDistanceToMoveHigh
                          ? LONGLONG(uint64_t(uint32_t(*lpDistanceToMoveHigh)) << 32 | uint32_t(lDistanceToMove))
                          : LONGLONG(lDistanceToMove);
  LARGE_INTEGER position;
  if (!SetFilePointerEx(hFile, distance, &position, dwMoveMethod)) return INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = LONG(uint64_t(position.QuadPart) >> 32);
  SetLastError(NO_ERROR);
  return DWORD(uint64_t(position.QuadPart) & 0xFFFFFFFFu);
}

WIN32API BOOL WINAPI SetEndOfFile(HANDLE hFile) {
  auto file = FileOf(hFile);
  if (!file) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED, FALSE);
  off_t position = lseek(file->fd, 0, SEEK_CUR);
  if (position < 0 || ftruncate(file->fd, position) != 0) return FailFromErrno(errno);
  return TRUE;
}

WIN32API BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
  auto file = FileOf(hFile);
  if (!file) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (fsync(file->fd) != 0) return FailFromErrno(errno);
  return TRUE;
}

WIN32API BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::FileDelete, &fault)) return Fail(fault, FALSE);
  std::string path;
  if (!Resolve(lpFileName, path)) return FALSE;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return FailFromErrno(errno);
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && IsReadOnly(st))) return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (!OpensAllowDelete(st)) return Fail(ERROR_SHARING_VIOLATION, FALSE);
  if (unlink(path.c_str()) != 0) return FailFromErrno(errno);
  return TRUE;
}

WIN32API DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER, INVALID_FILE_ATTRIBUTES);
  std::string path;
  if (!Resolve(lpFileName, path)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (lstat(path.c_str(), &st) != 0) {  // a dangling link is still an entry
      SetLastErrorFromErrno(errno);
      return INVALID_FILE_ATTRIBUTES;
    }
    return FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT;
  }
  return AttributesOf(path, st);
}

WIN32API BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
  if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  std::string path;
  if (!Resolve(lpFileName, path)) return FALSE;
  DWORD error = SetAttributes(path, dwFileAttributes);
  if (error != ERROR_SUCCESS) return Fail(error, FALSE);
  return TRUE;
}

WIN32API BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  HANDLE source = CreateFileA(lpExistingFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (source == INVALID_HANDLE_VALUE) return FALSE;
  auto from = FileOf(source);
  struct stat st;
  fstat(from->fd, &st);
  DWORD attributes = AttributesOf(from->unixPath, st);
  // The copy is written first and made read-only afterwards.
  HANDLE target = CreateFileA(lpNewFileName, GENERIC_WRITE, 0, nullptr, bFailIfExists ? CREATE_NEW : CREATE_ALWAYS,
                              attributes & ~DWORD(FILE_ATTRIBUTE_READONLY), nullptr);
  if (target == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    CloseHandle(source);
    return Fail(error, FALSE);
  }
  auto to = FileOf(target);
  std::vector<char> buffer(1 << 16);
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    ssize_t n = read(from->fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error = ErrorFromErrno(errno);
      break;
    }
    for (ssize_t done = 0; done < n && error == ERROR_SUCCESS;) {
      ssize_t w = write(to->fd, buffer.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) error = ErrorFromErrno(w < 0 ? errno : ENOSPC);
      else done += w;
    }
    if (error != ERROR_SUCCESS) break;
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};  // the copy keeps the last write time
  futimens(to->fd, times);
  std::string copied = to->unixPath;
  CloseHandle(target);
  CloseHandle(source);
  if (error != ERROR_SUCCESS) return Fail(error, FALSE);
  if (attributes & FILE_ATTRIBUTE_READONLY) SetAttributes(copied, attributes);
  return TRUE;
}

WIN32API BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (dwFlags & ~DWORD(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::FileRename, &fault)) return Fail(fault, FALSE);
  std::string from, to;
  if (!Resolve(lpExistingFileName, from) || !Resolve(lpNewFileName, to)) return FALSE;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return FailFromErrno(errno);
  if (!OpensAllowDelete(st)) return Fail(ERROR_SHARING_VIOLATION, FALSE);
  struct stat existing;
  if (lstat(to.c_str(), &existing) == 0) {
    if (existing.st_dev == st.st_dev && existing.st_ino == st.st_ino) {
      // The new name found the file itself: a change of letter case, so take the spelling asked for.
      std::string newName = lpNewFileName;
      size_t cut = newName.find_last_of("\\/:");
      if (cut != std::string::npos) newName.erase(0, cut + 1);
      to = to.substr(0, to.find_last_of('/') + 1) + AnsiToUtf8(newName);
    } else if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
      return Fail(ERROR_ALREADY_EXISTS, FALSE);
    } else if (S_ISDIR(existing.st_mode) || S_ISDIR(st.st_mode) || IsReadOnly(existing)) {
      return Fail(ERROR_ACCESS_DENIED, FALSE);
    } else if (!OpensAllowDelete(existing)) {
      return Fail(ERROR_SHARING_VIOLATION, FALSE);
    }
  }
  if (rename(from.c_str(), to.c_str()) == 0) {
    if (dwFlags & MOVEFILE_WRITE_THROUGH) SyncFolderOf(to);
    return TRUE;
  }
  if (errno != EXDEV || S_ISDIR(st.st_mode) || !(dwFlags & MOVEFILE_COPY_ALLOWED)) {
    return Fail(errno == EXDEV ? DWORD(ERROR_NOT_SAME_DEVICE) : ErrorFromErrno(errno), FALSE);
  }
  // Across file systems a file is copied and the original deleted, as on Windows.
  if (!CopyFileA(lpExistingFileName, lpNewFileName, (dwFlags & MOVEFILE_REPLACE_EXISTING) ? FALSE : TRUE))
    return FALSE;
  if (unlink(from.c_str()) != 0) return FailFromErrno(errno);
  return TRUE;
}

WIN32API BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  return MoveFileExA(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}
