// The switch that makes one call fail on purpose. WIN32_FAULT is read once, when the library is
// loaded, so that every call of a run is counted from the same start; WIN32_FAULT_REPORT names a
// file that receives the counts when the process ends, so a test learns how many calls of each
// kind a whole run makes before it fails each of them in turn.
#include "faults.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>

#include "win32personality.h"
#include "winerror.h"

namespace win32p {

namespace {

struct KindInfo {
  const char* name;
  DWORD error;  // what the call fails with unless the switch names another error
};

const KindInfo kKinds[] = {
    {"file-create", ERROR_ACCESS_DENIED},      {"file-write", ERROR_DISK_FULL},
    {"file-rename", ERROR_ACCESS_DENIED},      {"file-delete", ERROR_SHARING_VIOLATION},
    {"registry-write", ERROR_ACCESS_DENIED},   {"heap-alloc", ERROR_NOT_ENOUGH_MEMORY},
    {"cotaskmem-alloc", ERROR_NOT_ENOUGH_MEMORY}, {"global-alloc", ERROR_NOT_ENOUGH_MEMORY},
    {"internet-open", 12029 /* ERROR_INTERNET_CANNOT_CONNECT */},
    {"internet-read", 12031 /* ERROR_INTERNET_CONNECTION_RESET */},
};
static_assert(sizeof kKinds / sizeof kKinds[0] == static_cast<size_t>(FaultKind::Count), "a name for every kind");

std::atomic<unsigned long> calls[static_cast<size_t>(FaultKind::Count)];
std::atomic<int> targetKind{-1};
std::atomic<unsigned long> targetCall{0};
std::atomic<DWORD> targetError{0};
std::atomic<bool> made{false};
std::string* reportPath = nullptr;

int KindIndex(const std::string& name) {
  for (size_t i = 0; i < static_cast<size_t>(FaultKind::Count); ++i) {
    if (name == kKinds[i].name) return static_cast<int>(i);
  }
  return -1;
}

void WriteReport() {
  if (reportPath == nullptr) return;
  FILE* out = fopen(reportPath->c_str(), "w");
  if (out == nullptr) return;
  for (size_t i = 0; i < static_cast<size_t>(FaultKind::Count); ++i) fprintf(out, "%s %lu\n", kKinds[i].name, calls[i].load());
  if (made) fprintf(out, "failed %s %lu\n", kKinds[targetKind.load()].name, targetCall.load());
  fclose(out);
}

// "KIND:N[:ERROR]"; a switch that does not read so is said on the standard error and ignored, so
// a mistyped test does not pass for a clean run.
__attribute__((constructor)) void ReadSwitch() {
  if (const char* report = getenv("WIN32_FAULT_REPORT")) {
    if (*report != '\0') {
      reportPath = new std::string(report);
      atexit(WriteReport);
    }
  }
  const char* value = getenv("WIN32_FAULT");
  if (value == nullptr || *value == '\0') return;
  std::string text = value;
  const size_t colon = text.find(':');
  const std::string kind = text.substr(0, colon);
  char* end = nullptr;
  const unsigned long n = colon == std::string::npos ? 0 : strtoul(text.c_str() + colon + 1, &end, 10);
  unsigned long error = 0;
  if (end != nullptr && *end == ':') error = strtoul(end + 1, &end, 10);
  if (KindIndex(kind) < 0 || end == nullptr || *end != '\0') {
    fprintf(stderr, "win32: WIN32_FAULT=%s is not KIND:N[:ERROR] with a known kind; no fault is made\n", value);
    return;
  }
  SetFault(kind, n, static_cast<DWORD>(error));
}

}  // namespace

bool FaultHere(FaultKind kind, DWORD* error) {
  const size_t index = static_cast<size_t>(kind);
  const unsigned long call = ++calls[index];
  if (targetKind.load(std::memory_order_relaxed) != static_cast<int>(index) || call != targetCall.load()) return false;
  made = true;
  *error = targetError.load() != 0 ? targetError.load() : kKinds[index].error;
  return true;
}

bool SetFault(const std::string& kind, unsigned long n, DWORD error) {
  const int index = KindIndex(kind);
  if (index < 0 && !kind.empty()) return false;
  for (auto& count : calls) count = 0;
  made = false;
  targetCall = n;
  targetError = error;
  targetKind = n == 0 ? -1 : index;
  return true;
}

unsigned long FaultCalls(const std::string& kind) {
  const int index = KindIndex(kind);
  return index < 0 ? 0 : calls[index].load();
}

}  // namespace win32p
