// The blocks go round a ring: the caller fills block n while the helper writes block n-1 (and
// those before it, up to the ring's size). The counters say which blocks are whose; the events
// only wake the other side, which looks at the counters again, so a wake-up is never lost.
#include "Util/BlockWriter.h"

#include <new>

BlockWriter::BlockWriter(HANDLE file) : file_(file), blocks_(new (std::nothrow) char[kBlocks * kBlockSize]) {}

BlockWriter::~BlockWriter() {
  Stop();
  delete[] blocks_;
}

char* BlockWriter::Block() {
  const unsigned next = submitted_.load(std::memory_order_relaxed);
  while (next - written_.load(std::memory_order_acquire) >= kBlocks) WaitForSingleObject(writtenOut_, INFINITE);
  return blocks_ + (next % kBlocks) * kBlockSize;
}

void BlockWriter::Submit(size_t size, bool last) {
  const unsigned next = submitted_.load(std::memory_order_relaxed);
  char* block = blocks_ + (next % kBlocks) * kBlockSize;
  if (thread_ == nullptr && next == 0 && last) {
    // A small file: all of it in one write, as without a helper.
    failure_ = Write(block, size);
    return;
  }
  if (thread_ == nullptr && !helperTried_) {
    helperTried_ = true;
    handedOver_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    writtenOut_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (handedOver_ != nullptr && writtenOut_ != nullptr) {
      thread_ = CreateThread(nullptr, 0, &BlockWriter::Run, this, 0, nullptr);
    }
  }
  if (thread_ == nullptr) {
    // No helper to be had: written here, which is only slower.
    if (failure_ == Written) failure_ = Write(block, size);
    written_.store(next + 1, std::memory_order_release);
    submitted_.store(next + 1, std::memory_order_release);
    return;
  }
  sizes_[next % kBlocks] = size;
  submitted_.store(next + 1, std::memory_order_release);
  SetEvent(handedOver_);
}

BlockWriter::Outcome BlockWriter::Finish() {
  const unsigned all = submitted_.load(std::memory_order_relaxed);
  while (thread_ != nullptr && written_.load(std::memory_order_acquire) != all) {
    WaitForSingleObject(writtenOut_, INFINITE);
  }
  return Failure();
}

BlockWriter::Outcome BlockWriter::Failure() const { return static_cast<Outcome>(failure_.load()); }

DWORD WINAPI BlockWriter::Run(LPVOID self) {
  static_cast<BlockWriter*>(self)->WriteBlocks();
  return 0;
}

void BlockWriter::WriteBlocks() {
  for (;;) {
    const unsigned next = written_.load(std::memory_order_relaxed);
    if (next == submitted_.load(std::memory_order_acquire)) {
      if (stop_) return;
      WaitForSingleObject(handedOver_, INFINITE);
      continue;
    }
    // After a failure the file is of no use: the rest is counted, not written.
    if (failure_ == Written) {
      const Outcome outcome = Write(blocks_ + (next % kBlocks) * kBlockSize, sizes_[next % kBlocks]);
      if (outcome != Written) failure_ = outcome;
    }
    written_.store(next + 1, std::memory_order_release);
    SetEvent(writtenOut_);
  }
}

BlockWriter::Outcome BlockWriter::Write(const char* data, size_t size) const {
  if (size == 0) return Written;
  DWORD written = 0;
  if (!WriteFile(file_, data, static_cast<DWORD>(size), &written, nullptr)) return WriteFailed;
  return written < size ? WriteShort : Written;
}

// The helper writes what was handed over, then ends; it is gone before the blocks are.
void BlockWriter::Stop() {
  if (thread_ != nullptr) {
    stop_ = true;
    SetEvent(handedOver_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  if (handedOver_ != nullptr) CloseHandle(handedOver_);
  if (writtenOut_ != nullptr) CloseHandle(writtenOut_);
  handedOver_ = writtenOut_ = nullptr;
}
