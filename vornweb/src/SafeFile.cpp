#include "SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vornweb {

FileRead ReadRegularFile(int folderFd, const std::string& folder, const std::string& name, size_t limit,
                         std::string& content, std::time_t* modified) {
  content.clear();
  // O_NONBLOCK: opening a FIFO does not wait for a writer; it is refused below as not regular.
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  const int fd = folderFd >= 0 ? openat(folderFd, name.c_str(), flags) : open((folder + "/" + name).c_str(), flags);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Refused;
  struct stat info{};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) > limit) {
    close(fd);
    return FileRead::Refused;
  }
  if (modified) *modified = info.st_mtime;
  // The file may grow while it is read: a byte past the bound refuses it.
  content.resize(size_t(info.st_size) + 1);
  size_t got = 0;
  bool failed = false;
  for (;;) {
    if (got == content.size()) {
      if (got > limit) break;
      content.resize(std::min(limit + 1, got + 4096));
    }
    const ssize_t n = read(fd, &content[got], content.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = n < 0;
      break;
    }
    got += size_t(n);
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
