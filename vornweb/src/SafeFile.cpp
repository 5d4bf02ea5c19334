#include "SafeFile.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vornweb {

namespace {

// O_NONBLOCK: opening a FIFO does not wait for a writer; it is refused as not regular.
constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// `path` below the folder, no link anywhere on the way: in one call where the kernel can, else a
// folder at a time.
int OpenBelow(int folderFd, const std::string& path) {
  open_how how{};
  how.flags = kReadFlags;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
  const long fd = syscall(SYS_openat2, folderFd, path.c_str(), &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return int(fd);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return openat(folderFd, path.c_str(), kReadFlags);
  const int inner = OpenFolder(folderFd, path.substr(0, slash));
  if (inner < 0) return -1;
  const int file = openat(inner, path.c_str() + slash + 1, kReadFlags);
  const int saved = errno;
  close(inner);
  errno = saved;
  return file;
}

}  // namespace

FileRead ReadRegularFile(int folderFd, const std::string& folder, const std::string& name, size_t limit,
                         std::string& content, std::time_t* modified) {
  content.clear();
  const int fd = folderFd >= 0 ? OpenBelow(folderFd, name) : open((folder + "/" + name).c_str(), kReadFlags);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Refused;
  struct stat info{};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) > limit) {
    close(fd);
    return FileRead::Refused;
  }
  if (modified) *modified = info.st_mtime;
  // A byte more than the file holds is asked for, so a short read is its end. The file may grow
  // meanwhile: a byte past the bound refuses it.
  content.resize(size_t(info.st_size) + 1);
  size_t got = 0;
  bool failed = false;
  for (;;) {
    if (got == content.size()) {
      if (got > limit) break;
      content.resize(std::min(limit + 1, got + 4096));
    }
    const size_t wanted = content.size() - got;
    const ssize_t n = read(fd, &content[got], wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = n < 0;
      break;
    }
    got += size_t(n);
    if (size_t(n) < wanted) break;
  }
  close(fd);
  if (failed || got > limit) {
    content.clear();
    return FileRead::Refused;
  }
  content.resize(got);
  return FileRead::Ok;
}

int OpenFolder(int parentFd, const std::string& path) {
  const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  return parentFd >= 0 ? openat(parentFd, path.c_str(), flags) : open(path.c_str(), flags);
}

}  // namespace vornweb
