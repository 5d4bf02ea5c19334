// The choice of the user-interface back end.
#include "uibackend.h"

#include <atomic>
#include <strings.h>

#include "win32personality.h"

namespace win32p {

namespace {

// Holds one process-wide choice of back end, which CurrentUiBackend reads afresh on each call and
// SetUiBackend replaces after looking a name up in a fixed table. Until a choice succeeds, the
// console back end answers.
struct BackendEntry {
  const char* name;
  UiBackend& (*get)();
  bool (*available)();  // null: always
};

// The back ends this build provides.
const BackendEntry kBackends[] = {
    {"console", &ConsoleUiBackend, nullptr},
    {"gtk", &GtkUiBackend, &GtkUiAvailable},
};

std::atomic<UiBackend*> g_current{nullptr};

}  // namespace

UiBackend& CurrentUiBackend() {
  UiBackend* backend = g_current.load(std::memory_order_acquire);
  return backend ? *backend : ConsoleUiBackend();
}

bool SetUiBackend(const char* name) {
  if (!name) return false;
  for (const BackendEntry& entry : kBackends) {
    if (strcasecmp(entry.name, name) == 0) {
      // A back end that is unavailable is refused, and the earlier choice stays in force.
      if (entry.available && !entry.available()) return false;
      g_current.store(&entry.get(), std::memory_order_release);
      return true;
    }
  }
  return false;
}

void* NativeContainerOfWindow(HWND hwnd) { return CurrentUiBackend().NativeContainer(hwnd); }

}  // namespace win32p
