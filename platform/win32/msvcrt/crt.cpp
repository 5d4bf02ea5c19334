// The C run-time functions under their Windows names, over Windows paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "faults.h"
#include "codepages.h"
#include "files.h"
#include "win32crt.h"
#include "win32personality.h"
#include "winnt.h"
#include "winerror.h"

namespace win32p {

namespace {

// The errno that the Windows CRT gives for a Windows error of a path.
int ErrnoFromPathError(DWORD error) {
  switch (error) {
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME: return EINVAL;
    case ERROR_ACCESS_DENIED: return EACCES;
    default: return ENOENT;
  }
}

bool ResolveForCrt(const char* windowsPath, std::string& unixPath) {
  if (!windowsPath) {
    errno = EINVAL;
    return false;
  }
  DWORD error;
  if (ToUnixPath(windowsPath, unixPath, &error)) return true;
  errno = ErrnoFromPathError(error);
  return false;
}

template <typename T>
T CrtFail(int posixErrno, T result) {
  errno = posixErrno;
  return result;
}

// The C run-time's errno for a fault made with a Windows error.
int ErrnoFromFault(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY: return ENOMEM;
    case ERROR_SHARING_VIOLATION:
    case ERROR_ACCESS_DENIED: return EACCES;
    default: return EIO;
  }
}

bool ShareModeOf(int shflag, int accessMode, DWORD* shareMode) {
  switch (shflag) {
    case _SH_DENYRW: *shareMode = 0; return true;
    case _SH_DENYWR: *shareMode = FILE_SHARE_READ; return true;
    case _SH_DENYRD: *shareMode = FILE_SHARE_WRITE; return true;
    case _SH_DENYNO: *shareMode = FILE_SHARE_READ | FILE_SHARE_WRITE; return true;
    // Shared reading, exclusive writing.
    case _SH_SECURE: *shareMode = accessMode == O_RDONLY ? FILE_SHARE_READ : 0; return true;
    default: return false;
  }
}

// What an open file descriptor of the CRT keeps besides the descriptor.
struct CrtFile {
  std::unique_ptr<OpenFile> share;
  std::string deleteOnClose;  // a Unix path, or empty
};

std::mutex crtFilesMutex;
std::map<int, std::shared_ptr<CrtFile>>& CrtFiles() {
  static auto* files = new std::map<int, std::shared_ptr<CrtFile>>;  // outlives every static destructor
  return *files;
}

// Opens like CreateFile would for the CRT: sharing is checked before an existing file is
// truncated, read-only files refuse writing, folders refuse opening. Gives the descriptor or -1.
int OpenShared(const char* windowsPath, int unixFlags, bool truncate, DWORD shareMode, mode_t createMode,
               std::unique_ptr<OpenFile>* share, std::string* unixPathOut) {
  std::string path;
  if (!ResolveForCrt(windowsPath, path)) return -1;
  const int accessMode = unixFlags & O_ACCMODE;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return CrtFail(EACCES, -1);
    if (IsReadOnly(st) && (accessMode != O_RDONLY || truncate)) return CrtFail(EACCES, -1);
  }
  int fd = open(path.c_str(), unixFlags | O_CLOEXEC, createMode);
  if (fd < 0) return -1;
  struct stat opened;
  if (fstat(fd, &opened) != 0) {
    int saved = errno;
    close(fd);
    return CrtFail(saved, -1);
  }
  DWORD access = (accessMode != O_WRONLY ? kShareRead : 0) | (accessMode != O_RDONLY ? kShareWrite : 0);
  *share = OpenWithSharing(opened, access, shareMode);
  if (!*share) {
    close(fd);
    return CrtFail(EACCES, -1);
  }
  if (truncate && ftruncate(fd, 0) != 0) {
    int saved = errno;
    close(fd);
    return CrtFail(saved, -1);
  }
  *unixPathOut = path;
  return fd;
}

int SopenImpl(const char* path, int oflag, int shflag, int pmode) {
  const int access = oflag & 3;
  if (access == 3) return CrtFail(EINVAL, -1);
  int flags = access == _O_RDONLY ? O_RDONLY : access == _O_WRONLY ? O_WRONLY : O_RDWR;
  if (oflag & _O_APPEND) flags |= O_APPEND;
  if (oflag & _O_CREAT) {
    flags |= O_CREAT;
    if (oflag & _O_EXCL) flags |= O_EXCL;
  }
  DWORD shareMode;
  if (!ShareModeOf(shflag, flags & O_ACCMODE, &shareMode)) return CrtFail(EINVAL, -1);
  if (DWORD fault; (flags & O_CREAT) && win32p::FaultHere(win32p::FaultKind::FileCreate, &fault)) {
    return CrtFail(ErrnoFromFault(fault), -1);
  }
  const mode_t mode = (pmode & _S_IWRITE) ? 0666 : 0444;
  auto file = std::make_shared<CrtFile>();
  std::string unixPath;
  int fd = OpenShared(path, flags, oflag & _O_TRUNC, shareMode, mode, &file->share, &unixPath);
  if (fd < 0) return -1;
  if (oflag & _O_TEMPORARY) file->deleteOnClose = unixPath;
  std::lock_guard<std::mutex> lock(crtFilesMutex);
  CrtFiles()[fd] = file;
  return fd;
}

// ---- streams of _fsopen ----

struct Stream {
  int fd = -1;
  bool commit = false;  // every flush reaches the disk
  std::unique_ptr<OpenFile> share;
  std::string deleteOnClose;
};

ssize_t StreamRead(void* cookie, char* buffer, size_t size) {
  auto* stream = static_cast<Stream*>(cookie);
  for (;;) {
    ssize_t n = read(stream->fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// stdio hands over its buffer when the stream is flushed, so a commit stream syncs here. A
// failure gives 0 with errno set, never a negative count: stdio takes a negative one for a count
// and overruns its buffer (a disk that fills up would end the process).
ssize_t StreamWrite(void* cookie, const char* buffer, size_t size) {
  auto* stream = static_cast<Stream*>(cookie);
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::FileWrite, &fault)) {
    return CrtFail(ErrnoFromFault(fault), ssize_t(0));
  }
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(stream->fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ssize_t(done);
    if (n == 0) return done ? ssize_t(done) : CrtFail(EIO, ssize_t(0));
    done += size_t(n);
  }
  if (stream->commit && fsync(stream->fd) != 0) return 0;
  return ssize_t(done);
}

int StreamSeek(void* cookie, off64_t* offset, int whence) {
  auto* stream = static_cast<Stream*>(cookie);
  off_t result = lseek(stream->fd, *offset, whence);
  if (result < 0) return -1;
  *offset = result;
  return 0;
}

int StreamClose(void* cookie) {
  auto* stream = static_cast<Stream*>(cookie);
  int result = close(stream->fd);
  if (!stream->deleteOnClose.empty()) unlink(stream->deleteOnClose.c_str());
  delete stream;
  return result;
}

}  // namespace

}  // namespace win32p

using namespace win32p;

extern "C" {

int _access(const char* path, int mode) {
  if (mode & ~6) return CrtFail(EINVAL, -1);
  std::string unixPath;
  if (!ResolveForCrt(path, unixPath)) return -1;
  struct stat st;
  if (stat(unixPath.c_str(), &st) != 0) return -1;
  // Windows decides writing by the read-only attribute, whoever asks.
  if ((mode & 2) && IsReadOnly(st)) return CrtFail(EACCES, -1);
  if (mode && geteuid() != 0 && access(unixPath.c_str(), ((mode & 2) ? W_OK : 0) | ((mode & 4) ? R_OK : 0)) != 0) {
    return -1;
  }
  return 0;
}

int _chmod(const char* path, int pmode) {
  std::string unixPath;
  if (!ResolveForCrt(path, unixPath)) return -1;
  struct stat st;
  if (stat(unixPath.c_str(), &st) != 0) return -1;
  DWORD attributes = AttributesOf(unixPath, st) & ~DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_NORMAL);
  if (!(pmode & _S_IWRITE)) attributes |= FILE_ATTRIBUTE_READONLY;
  DWORD error = SetAttributes(unixPath, attributes);
  if (error != ERROR_SUCCESS) return CrtFail(error == ERROR_ACCESS_DENIED ? EACCES : ENOENT, -1);
  return 0;
}

int _open(const char* path, int oflag, ...) {
  int pmode = 0;
  if (oflag & _O_CREAT) {
    va_list args;
    va_start(args, oflag);
    pmode = va_arg(args, int);
    va_end(args);
  }
  return SopenImpl(path, oflag, _SH_DENYNO, pmode);
}

int _sopen(const char* path, int oflag, int shflag, ...) {
  int pmode = 0;
  if (oflag & _O_CREAT) {
    va_list args;
    va_start(args, shflag);
    pmode = va_arg(args, int);
    va_end(args);
  }
  return SopenImpl(path, oflag, shflag, pmode);
}

int _close(int fd) {
  std::shared_ptr<CrtFile> file;
  {
    std::lock_guard<std::mutex> lock(crtFilesMutex);
    auto it = CrtFiles().find(fd);
    if (it != CrtFiles().end()) {
      file = it->second;
      CrtFiles().erase(it);
    }
  }
  int result = close(fd);
  if (file && !file->deleteOnClose.empty()) unlink(file->deleteOnClose.c_str());
  return result == 0 ? 0 : -1;
}

int _read(int fd, void* buffer, unsigned int count) {
  if (!buffer && count) return CrtFail(EINVAL, -1);
  if (count > INT_MAX) return CrtFail(EINVAL, -1);
  ssize_t n;
  do {
    n = read(fd, buffer, count);
  } while (n < 0 && errno == EINTR);
  return int(n);
}

int _write(int fd, const void* buffer, unsigned int count) {
  if (!buffer && count) return CrtFail(EINVAL, -1);
  if (count > INT_MAX) return CrtFail(EINVAL, -1);
  if (DWORD fault; win32p::FaultHere(win32p::FaultKind::FileWrite, &fault)) return CrtFail(ErrnoFromFault(fault), -1);
  ssize_t n;
  do {
    n = write(fd, buffer, count);
  } while (n < 0 && errno == EINTR);
  return int(n);
}

long _lseek(int fd, long offset, int origin) {
  if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) return CrtFail(EINVAL, -1L);
  return long(lseek(fd, offset, origin));
}

FILE* _fsopen(const char* path, const char* mode, int shflag) {
  if (!path || !mode) return CrtFail(EINVAL, static_cast<FILE*>(nullptr));
  int flags;
  bool truncate = false;
  switch (mode[0]) {
    case 'r': flags = O_RDONLY; break;
    case 'w': flags = O_WRONLY | O_CREAT; truncate = true; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: return CrtFail(EINVAL, static_cast<FILE*>(nullptr));
  }
  bool plus = false, text = false, binary = false, commit = false, noCommit = false, temporary = false;
  for (const char* c = mode + 1; *c; ++c) {
    switch (*c) {
      case '+': plus = true; break;
      case 't': text = true; break;   // no line-end translation on this platform
      case 'b': binary = true; break;
      case 'c': commit = true; break;
      case 'n': noCommit = true; break;
      case 'x':
        if (mode[0] != 'w') return CrtFail(EINVAL, static_cast<FILE*>(nullptr));
        flags |= O_EXCL;
        break;
      case 'D': temporary = true; break;
      case 'N': case 'S': case 'R': case 'T': case ' ': break;  // hints without effect here
      default: return CrtFail(EINVAL, static_cast<FILE*>(nullptr));
    }
  }
  if ((text && binary) || (commit && noCommit)) return CrtFail(EINVAL, static_cast<FILE*>(nullptr));
  if (plus) flags = (flags & ~O_ACCMODE) | O_RDWR;
  DWORD shareMode;
  if (!ShareModeOf(shflag, flags & O_ACCMODE, &shareMode)) return CrtFail(EINVAL, static_cast<FILE*>(nullptr));

  if (DWORD fault; (flags & O_CREAT) && win32p::FaultHere(win32p::FaultKind::FileCreate, &fault)) {
    return CrtFail(ErrnoFromFault(fault), static_cast<FILE*>(nullptr));
  }
  auto stream = std::make_unique<Stream>();
  std::string unixPath;
  stream->fd = OpenShared(path, flags, truncate, shareMode, 0666, &stream->share, &unixPath);
  if (stream->fd < 0) return nullptr;
  stream->commit = commit;
  if (temporary) stream->deleteOnClose = unixPath;

  const char* streamMode = mode[0] == 'a' ? (plus ? "a+" : "a") : plus ? "r+" : mode[0] == 'r' ? "r" : "w";
  cookie_io_functions_t functions = {StreamRead, StreamWrite, StreamSeek, StreamClose};
  FILE* file = fopencookie(stream.get(), streamMode, functions);
  if (!file) {
    int saved = errno;
    close(stream->fd);
    return CrtFail(saved, static_cast<FILE*>(nullptr));
  }
  stream.release();  // owned by the stream now; freed by StreamClose
  return file;
}

char* _strdate(char* buffer) {
  if (!buffer) return CrtFail(EINVAL, static_cast<char*>(nullptr));
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  std::strftime(buffer, 9, "%m/%d/%y", &local);
  return buffer;
}

char* _strtime(char* buffer) {
  if (!buffer) return CrtFail(EINVAL, static_cast<char*>(nullptr));
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  std::strftime(buffer, 9, "%H:%M:%S", &local);
  return buffer;
}

int _strnicmp(const char* a, const char* b, size_t count) {
  if (!count) return 0;
  if (!a || !b) return CrtFail(EINVAL, _NLSCMPERROR);
  for (size_t i = 0; i < count; ++i) {
    int ca = AnsiCharLower((unsigned char)a[i]);
    int cb = AnsiCharLower((unsigned char)b[i]);
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

int _stricmp(const char* a, const char* b) {
  if (!a || !b) return CrtFail(EINVAL, _NLSCMPERROR);
  return _strnicmp(a, b, SIZE_MAX);
}

char* _strupr(char* s) {
  if (!s) return CrtFail(EINVAL, static_cast<char*>(nullptr));
  for (char* c = s; *c; ++c) *c = char(AnsiCharUpper((unsigned char)*c));
  return s;
}

char* _strlwr(char* s) {
  if (!s) return CrtFail(EINVAL, static_cast<char*>(nullptr));
  for (char* c = s; *c; ++c) *c = char(AnsiCharLower((unsigned char)*c));
  return s;
}

char* _strdup(const char* s) {
  if (!s) return nullptr;
  return strdup(s);
}

}  // extern "C"
