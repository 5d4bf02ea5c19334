#include "FolderResults.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "SafeFile.h"

namespace vornweb {

namespace {

std::atomic<unsigned> tempCounter{0};

bool Expired(std::time_t modified) {
  return std::time(nullptr) - modified > std::chrono::duration_cast<std::chrono::seconds>(ResultStore::kLifetime).count();
}

// A name this store writes: a result or a temporary file.
bool Ours(const std::string& name) {
  return (name.size() == 36 && name.compare(32, 4, ".xml") == 0) ||
         (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0);
}

bool IsShardName(const char* name) {
  return std::isxdigit(static_cast<unsigned char>(name[0])) && std::isxdigit(static_cast<unsigned char>(name[1])) &&
         name[2] == '\0';
}

}  // namespace

FolderResults::FolderResults(std::string folder) : folder_(std::move(folder)) {
  std::error_code failure;
  std::filesystem::create_directories(folder_, failure);
  // The folder itself is the administrator's choice and may be a link; what is in it is not
  // followed.
  folderFd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FolderResults::~FolderResults() {
  if (folderFd_ >= 0) close(folderFd_);
}

bool FolderResults::Ready(std::string& error) {
  if (folderFd_ < 0) {
    error = "The results folder " + folder_ + " cannot be made.";
    return false;
  }
  if (faccessat(folderFd_, ".", W_OK, 0) != 0) {
    error = "The results folder " + folder_ + " is not writable: " + std::strerror(errno) + ".";
    return false;
  }
  return true;
}

std::string FolderResults::FileOf(const std::string& sessionId) {
  const std::string id = UpperId(sessionId);
  return id.substr(0, 2) + "/" + id + ".xml";
}

bool FolderResults::Publish(const std::string& sessionId, const std::string& content, std::string& error) {
  const std::string id = UpperId(sessionId);
  const std::string shard = id.substr(0, 2);
  auto failed = [&](int code) {
    error = "The result cannot be written into " + folder_ + ": " + std::strerror(code) + ".";
    return false;
  };
  if (mkdirat(folderFd_, shard.c_str(), 0755) != 0 && errno != EEXIST) return failed(errno);
  const int shardFd = OpenFolder(folderFd_, shard);
  if (shardFd < 0) return failed(errno);
  // Unique among the processes and threads that share the folder; a leading dot keeps it from
  // ever being read as a result.
  const std::string temp = "." + id + "." + std::to_string(getpid()) + "." + std::to_string(tempCounter.fetch_add(1)) + ".tmp";
  const int fd = openat(shardFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    const int code = errno;
    close(shardFd);
    return failed(code);
  }
  size_t written = 0;
  int code = 0;
  while (written < content.size()) {
    const ssize_t n = write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      code = n < 0 ? errno : EIO;
      break;
    }
    written += size_t(n);
  }
  // No fsync: the rename alone makes the result appear whole or not at all to every reader, and
  // a result lives for minutes, not across a power cut.
  if (close(fd) != 0 && code == 0) code = errno;
  if (code == 0 && renameat(shardFd, temp.c_str(), shardFd, (id + ".xml").c_str()) != 0) code = errno;
  if (code != 0) unlinkat(shardFd, temp.c_str(), 0);
  close(shardFd);
  if (code != 0) return failed(code);
  Sweep();
  return true;
}

Lookup FolderResults::Read(const std::string& sessionId, std::string& content) {
  const std::string id = UpperId(sessionId);
  const std::string name = id + ".xml";
  const std::string sharded = id.substr(0, 2) + "/" + name;
  std::time_t modified = 0;
  FileRead read = ReadRegularFile(folderFd_, "", sharded, kSizeLimit, content, &modified);
  // A result written before the folder had its sub-folders lies in the folder itself.
  bool flat = false;
  if (read == FileRead::Missing) {
    read = ReadRegularFile(folderFd_, "", name, kSizeLimit, content, &modified);
    flat = true;
  }
  if (read != FileRead::Ok) return Lookup::Missing;
  if (Expired(modified)) {
    content.clear();
    unlinkat(folderFd_, (flat ? name : sharded).c_str(), 0);
    return Lookup::Missing;
  }
  return Lookup::Found;
}

namespace {

// Calls `each` with the name of every entry of the folder open as `folderFd`.
template <typename Each>
void ForEachEntry(int folderFd, Each each) {
  const int listFd = dup(folderFd);
  DIR* listing = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!listing) {
    if (listFd >= 0) close(listFd);
    return;
  }
  rewinddir(listing);
  while (dirent* entry = readdir(listing)) each(entry->d_name);
  closedir(listing);
}

}  // namespace

void FolderResults::SweepFolder(int folderFd) {
  ForEachEntry(folderFd, [folderFd](const char* name) {
    struct stat info{};
    if (Ours(name) && fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && Expired(info.st_mtime))
      unlinkat(folderFd, name, 0);
  });
}

void FolderResults::Sweep(bool force) {
  std::unique_lock<std::mutex> lock(sweepMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && lastSweep_ != std::chrono::steady_clock::time_point{} && now - lastSweep_ < std::chrono::hours(1))
    return;
  lastSweep_ = now;
  SweepFolder(folderFd_);  // what the folder held before it had sub-folders
  ForEachEntry(folderFd_, [this](const char* name) {
    if (!IsShardName(name)) return;
    const int shardFd = OpenFolder(folderFd_, name);
    if (shardFd < 0) return;
    SweepFolder(shardFd);
    close(shardFd);
  });
}

}  // namespace vornweb
