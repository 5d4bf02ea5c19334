// File mappings over mmap: a section is a descriptor of the file (or of anonymous memory) and a
// size; a view is a mapping of part of it, remembered by its base address for UnmapViewOfFile.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "errhandlingapi.h"
#include "files.h"
#include "handles.h"
#include "lasterror.h"
#include "memoryapi.h"
#include "win32personality.h"
#include "winerror.h"

namespace win32p {

namespace {

// Views start at multiples of this, as on Windows.
constexpr uint64_t kAllocationGranularity = 64 * 1024;

class SectionObject : public KernelObject {
 public:
  SectionObject(int fd, uint64_t size, bool writable, bool copyable)
      : fd(fd), size(size), writable(writable), copyable(copyable) {}
  ~SectionObject() override { close(fd); }

  const int fd;
  const uint64_t size;
  const bool writable;  // views may write through to the file
  const bool copyable;  // views may be copy-on-write
};

struct ViewTable {
  std::mutex mutex;
  std::map<uintptr_t, size_t> lengths;  // base address -> length of the view
};

ViewTable& Views() {
  static ViewTable* table = new ViewTable;  // outlives every static destructor
  return *table;
}

HANDLE FailWithErrno(int posixErrno) {
  SetLastErrorFromErrno(posixErrno);
  return nullptr;
}

}  // namespace

}  // namespace win32p

using namespace win32p;

WIN32API HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                          DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                          LPCSTR lpName) {
  const DWORD protection = flProtect & 0xFF;
  if (protection != PAGE_READONLY && protection != PAGE_READWRITE && protection != PAGE_WRITECOPY) {
    return Fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
  }
  if (lpName) return Fail(ERROR_NOT_SUPPORTED, HANDLE(nullptr));  // sections shared by name
  const uint64_t requested = uint64_t(dwMaximumSizeHigh) << 32 | dwMaximumSizeLow;
  const bool writable = protection == PAGE_READWRITE;
  const bool copyable = protection != PAGE_READONLY;

  if (hFile == INVALID_HANDLE_VALUE) {  // backed by memory alone: the size must be given
    if (requested == 0) return Fail(ERROR_INVALID_PARAMETER, HANDLE(nullptr));
    int fd = memfd_create("section", MFD_CLOEXEC);
    if (fd < 0) return FailWithErrno(errno);
    if (ftruncate(fd, off_t(requested)) != 0) {
      int error = errno;
      close(fd);
      return Fail(error == EFBIG || error == EINVAL ? DWORD(ERROR_NOT_ENOUGH_MEMORY) : ErrorFromErrno(error),
                  HANDLE(nullptr));
    }
    return AddHandle(std::make_shared<SectionObject>(fd, requested, writable, copyable));
  }

  bool canRead = false, canWrite = false;
  int fd = DuplicateFileDescriptor(hFile, &canRead, &canWrite);
  if (fd < 0) return nullptr;
  auto section = [&](uint64_t size) { return std::make_shared<SectionObject>(fd, size, writable, copyable); };
  auto fail = [&](DWORD error) {
    close(fd);
    return Fail(error, HANDLE(nullptr));
  };
  if (!canRead || (writable && !canWrite)) return fail(ERROR_ACCESS_DENIED);
  struct stat st;
  if (fstat(fd, &st) != 0) return fail(ErrorFromErrno(errno));
  const uint64_t fileSize = uint64_t(st.st_size);
  if (requested == 0) {
    if (fileSize == 0) return fail(ERROR_FILE_INVALID);  // nothing to map
    return AddHandle(section(fileSize));
  }
  if (requested > fileSize) {
    // Only a section that may write grows its file; a read-only one cannot reach past the end.
    if (!writable) return fail(ERROR_NOT_ENOUGH_MEMORY);
    if (ftruncate(fd, off_t(requested)) != 0) return fail(errno == EFBIG ? DWORD(ERROR_DISK_FULL) : ErrorFromErrno(errno));
  }
  return AddHandle(section(requested));
}

WIN32API LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  auto section = FindHandleOf<SectionObject>(hFileMappingObject);
  if (!section) return Fail(ERROR_INVALID_HANDLE, LPVOID(nullptr));
  const bool copy = dwDesiredAccess == FILE_MAP_COPY;  // FILE_MAP_ALL_ACCESS includes the bit too
  const bool write = !copy && (dwDesiredAccess & FILE_MAP_WRITE);
  const bool read = copy || write || (dwDesiredAccess & FILE_MAP_READ);
  if (!read) return Fail(ERROR_INVALID_PARAMETER, LPVOID(nullptr));
  if ((write && !section->writable) || (copy && !section->copyable)) {
    return Fail(ERROR_ACCESS_DENIED, LPVOID(nullptr));
  }
  const uint64_t offset = uint64_t(dwFileOffsetHigh) << 32 | dwFileOffsetLow;
  if (offset % kAllocationGranularity != 0) return Fail(ERROR_MAPPED_ALIGNMENT, LPVOID(nullptr));
  if (offset >= section->size) return Fail(ERROR_ACCESS_DENIED, LPVOID(nullptr));
  const uint64_t length = dwNumberOfBytesToMap ? uint64_t(dwNumberOfBytesToMap) : section->size - offset;
  if (length > section->size - offset) return Fail(ERROR_ACCESS_DENIED, LPVOID(nullptr));

  void* base = mmap(nullptr, size_t(length), PROT_READ | (write || copy ? PROT_WRITE : 0),
                    copy ? MAP_PRIVATE : MAP_SHARED, section->fd, off_t(offset));
  if (base == MAP_FAILED) {
    return Fail(errno == ENOMEM ? DWORD(ERROR_NOT_ENOUGH_MEMORY) : ErrorFromErrno(errno), LPVOID(nullptr));
  }
  ViewTable& views = Views();
  std::lock_guard<std::mutex> lock(views.mutex);
  views.lengths[reinterpret_cast<uintptr_t>(base)] = size_t(length);
  return base;
}

WIN32API BOOL WINAPI FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush) {
  const auto address = reinterpret_cast<uintptr_t>(lpBaseAddress);
  ViewTable& views = Views();
  std::lock_guard<std::mutex> lock(views.mutex);
  auto it = views.lengths.upper_bound(address);
  if (it == views.lengths.begin()) return Fail(ERROR_INVALID_ADDRESS, FALSE);
  --it;
  const uintptr_t end = it->first + it->second;
  if (address >= end) return Fail(ERROR_INVALID_ADDRESS, FALSE);
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t start = address - (address - it->first) % page;
  const uintptr_t stop = dwNumberOfBytesToFlush && dwNumberOfBytesToFlush < end - address
                             ? address + dwNumberOfBytesToFlush
                             : end;
  if (msync(reinterpret_cast<void*>(start), stop - start, MS_SYNC) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

WIN32API BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
  ViewTable& views = Views();
  std::lock_guard<std::mutex> lock(views.mutex);
  auto it = views.lengths.find(reinterpret_cast<uintptr_t>(lpBaseAddress));
  if (it == views.lengths.end()) return Fail(ERROR_INVALID_ADDRESS, FALSE);
  munmap(reinterpret_cast<void*>(it->first), it->second);
  views.lengths.erase(it);
  return TRUE;
}
