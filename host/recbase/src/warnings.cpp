// Warning mode of the record-database library; warnings go to the debugger's output.
#include <windows.h>

#include <atomic>

#include "library.h"
#include "recbase.h"

namespace {
std::atomic<int> g_warningMode{1};
}

namespace recbase {

void Warn(const std::string& sentence) {
  if (g_warningMode.load() == 0) return;
  OutputDebugStringA(("Recbase640: " + sentence + "\n").c_str());
}

}  // namespace recbase

int rbsetwarningmode(int mode) { return g_warningMode.exchange(mode != 0 ? 1 : 0); }
