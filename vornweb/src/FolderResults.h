// The results in a folder: one file a session, in one of 256 sub-folders named by the session
// id's first two hexadecimal digits, so that a busy day's results do not crowd one directory
// (whose lock every write would wait for). A file is written under a temporary name and renamed
// into place; a result older than a day counts as gone. Nothing in the folder is read through a
// link or unless it is a regular file of a result's size.
#pragma once

#include <mutex>

#include "ResultStore.h"

namespace vornweb {

class FolderResults : public ResultStore {
 public:
  // `folder` is made when missing.
  explicit FolderResults(std::string folder);
  ~FolderResults() override;

  bool Ready(std::string& error) override;
  bool Publish(const std::string& sessionId, const std::string& content, std::string& error) override;
  Lookup Read(const std::string& sessionId, std::string& content) override;
  std::string Describe() const override { return "folder " + folder_; }

  // Removes expired results and temporary files that a crashed writer left, at most once an hour.
  void Sweep(bool force = false);

  // The file of a session's result, relative to the folder ("AB/AB12....xml").
  static std::string FileOf(const std::string& sessionId);

 private:
  void SweepFolder(int folderFd);

  std::string folder_;
  int folderFd_ = -1;
  std::mutex sweepMutex_;  // one sweep at a time; the handlers run on many threads
  std::chrono::steady_clock::time_point lastSweep_{};
};

}  // namespace vornweb
