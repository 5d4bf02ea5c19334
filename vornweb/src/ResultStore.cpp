#include "ResultStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vornweb {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool Expired(const fs::path& path) {
  std::error_code failure;
  const auto written = fs::last_write_time(path, failure);
  if (failure) return false;
  return fs::file_time_type::clock::now() - written > ResultStore::kLifetime;
}

std::atomic<unsigned> tempCounter{0};

}  // namespace

ResultStore::ResultStore(std::string folder) : folder_(std::move(folder)) {
  std::error_code failure;
  fs::create_directories(folder_, failure);
}

bool ResultStore::Ready(std::string& error) const {
  std::error_code failure;
  if (!fs::is_directory(folder_, failure)) {
    error = "The results folder " + folder_ + " cannot be made.";
    return false;
  }
  if (access(folder_.c_str(), W_OK) != 0) {
    error = "The results folder " + folder_ + " is not writable: " + std::strerror(errno) + ".";
    return false;
  }
  return true;
}

// The same session id in either letter case names one result.
std::string ResultStore::PathOf(const std::string& sessionId) const { return folder_ + "/" + Upper(sessionId) + ".xml"; }

bool ResultStore::Publish(const std::string& sessionId, const std::string& content, std::string& error) {
  const std::string target = PathOf(sessionId);
  // Unique among the processes and threads that share the folder; a leading dot keeps it from
  // ever being read as a result.
  const std::string temp = folder_ + "/." + Upper(sessionId) + "." + std::to_string(getpid()) + "." +
                           std::to_string(tempCounter.fetch_add(1)) + ".tmp";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "The result cannot be written into " + folder_ + ": " + std::strerror(errno) + ".";
    return false;
  }
  size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += size_t(n);
  }
  // No fsync: the rename alone makes the result appear whole or not at all to every reader, and
  // a result lives for minutes, not across a power cut.
  const bool ok = written == content.size();
  const int savedErrno = errno;
  close(fd);
  if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
    error = "The result cannot be written into " + folder_ + ": " + std::strerror(ok ? errno : savedErrno) + ".";
    unlink(temp.c_str());
    return false;
  }
  Sweep();
  return true;
}

bool ResultStore::Read(const std::string& sessionId, std::string& content) {
  const std::string path = PathOf(sessionId);
  if (Expired(path)) {
    std::error_code failure;
    fs::remove(path, failure);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void ResultStore::Sweep(bool force) {
  std::unique_lock<std::mutex> lock(sweepMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && lastSweep_ != std::chrono::steady_clock::time_point{} && now - lastSweep_ < std::chrono::hours(1))
    return;
  lastSweep_ = now;
  std::error_code failure;
  for (fs::directory_iterator it(folder_, failure), end; !failure && it != end; it.increment(failure)) {
    const std::string name = it->path().filename().string();
    const bool ours = (name.size() == 36 && name.compare(32, 4, ".xml") == 0) ||
                      (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0);
    if (ours && Expired(it->path())) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace vornweb
