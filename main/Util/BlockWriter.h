// Writing a file in large blocks on a helper thread while the caller fills the next ones, so that
// receiving and writing overlap. One caller thread fills and hands over blocks in turn.
#pragma once

#include <windows.h>

#include <stddef.h>

#include <atomic>

class BlockWriter {
 public:
  static const size_t kBlockSize = 1024 * 1024;
  enum Outcome { Written = 0, WriteFailed, WriteShort };

  // Writes to `file`, which must stay open until the writer is gone.
  explicit BlockWriter(HANDLE file);
  // Waits for the blocks handed over; blocks not yet begun are dropped once a write failed.
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // False when there was no memory for the blocks.
  bool Ready() const { return blocks_ != nullptr; }

  // The block to fill next, kBlockSize bytes; waits until the helper has written it out.
  char* Block();
  // Hands over the first `size` bytes of Block() to be written. The last block of a file that
  // fitted in one is written here and now, and no thread is started for it.
  void Submit(size_t size, bool last);
  // Waits until every block handed over is written; the first failure, or Written.
  Outcome Finish();
  // The first failure known so far, without waiting.
  Outcome Failure() const;

 private:
  static const unsigned kBlocks = 4;

  static DWORD WINAPI Run(LPVOID self);
  void WriteBlocks();
  Outcome Write(const char* data, size_t size) const;
  void Stop();

  HANDLE file_;
  char* blocks_;
  size_t sizes_[kBlocks];
  HANDLE thread_ = nullptr;
  bool helperTried_ = false;
  HANDLE handedOver_ = nullptr;  // auto-reset: a block was handed over, or the helper is to stop
  HANDLE writtenOut_ = nullptr;  // auto-reset: a block was written
  // Blocks handed over and written, counted since the start; each counted by one thread only.
  std::atomic<unsigned> submitted_{0};
  std::atomic<unsigned> written_{0};
  std::atomic<int> failure_{Written};
  std::atomic<bool> stop_{false};
};
