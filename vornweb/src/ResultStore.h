// The published results: one file a session in a folder that several server processes may share.
// A file is written whole or not at all (a temporary file renamed into place), so a reader never
// sees half a result, and a result older than a day counts as gone.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

namespace vornweb {

class ResultStore {
 public:
  static constexpr std::chrono::hours kLifetime{24};

  // `folder` is made when missing.
  explicit ResultStore(std::string folder);

  bool Ready(std::string& error) const;

  // Writes `content` as the result of `sessionId` (checked by the caller to be a session id).
  bool Publish(const std::string& sessionId, const std::string& content, std::string& error);

  // The result of `sessionId` when one has been published within its lifetime; an expired one is
  // removed.
  bool Read(const std::string& sessionId, std::string& content);

  // Removes expired results and temporary files that a crashed writer left, at most once an hour.
  void Sweep(bool force = false);

  const std::string& Folder() const { return folder_; }

 private:
  std::string PathOf(const std::string& sessionId) const;

  std::string folder_;
  std::mutex sweepMutex_;  // one sweep at a time; the handlers run on many threads
  std::chrono::steady_clock::time_point lastSweep_{};
};

}  // namespace vornweb
