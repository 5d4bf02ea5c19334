// Apartments and OLE initialisation, counted per thread.
#include <mutex>

#include "com_apartment.h"
#include "objbase.h"
#include "ole2.h"
#include "winerror.h"

namespace win32p {

namespace {

constexpr DWORD kKnownInitFlags = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

// Threads inside an apartment, and those of them in the multithreaded one.
std::mutex gApartmentMutex;
int gApartmentThreads = 0;
int gMultithreadedThreads = 0;

bool LeaveProcessCount(DWORD model) {
  std::lock_guard<std::mutex> lock(gApartmentMutex);
  --gApartmentThreads;
  if (model == COINIT_MULTITHREADED) --gMultithreadedThreads;
  return gApartmentThreads == 0;
}

// Trivially destructible, so that it stays readable by destructors that run at process end.
struct ThreadCom {
  int comInits;         // successful CoInitializeEx calls not yet matched by CoUninitialize
  DWORD model;          // COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED while comInits > 0
  int oleInits;         // successful OleInitialize calls not yet matched
  bool processCounted;  // the thread is counted in the process's apartment counts
};

thread_local ThreadCom tlsCom{};

// A thread that ends inside its apartment leaves the process counts, so they stay true.
struct ThreadExit {
  ~ThreadExit() {
    if (!tlsCom.processCounted) return;
    tlsCom.processCounted = false;
    LeaveProcessCount(tlsCom.model);
  }
};

thread_local ThreadExit tlsExit;

}  // namespace

bool ComThreadInApartment() {
  if (tlsCom.comInits > 0) return true;
  std::lock_guard<std::mutex> lock(gApartmentMutex);
  return gMultithreadedThreads > 0;
}

}  // namespace win32p

using win32p::tlsCom;

WIN32API HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit) {
  if (pvReserved != nullptr || (dwCoInit & ~win32p::kKnownInitFlags) != 0) return E_INVALIDARG;
  const DWORD model = dwCoInit & COINIT_APARTMENTTHREADED;
  if (tlsCom.comInits > 0) {
    if (tlsCom.model != model) return RPC_E_CHANGED_MODE;
    ++tlsCom.comInits;
    return S_FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(win32p::gApartmentMutex);
    ++win32p::gApartmentThreads;
    if (model == COINIT_MULTITHREADED) ++win32p::gMultithreadedThreads;
  }
  (void)&win32p::tlsExit;  // registers its destructor for this thread
  tlsCom.comInits = 1;
  tlsCom.model = model;
  tlsCom.processCounted = true;
  return S_OK;
}

WIN32API HRESULT WINAPI CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

WIN32API void WINAPI CoUninitialize(void) {
  if (tlsCom.comInits == 0) return;
  if (--tlsCom.comInits > 0 || !tlsCom.processCounted) return;
  tlsCom.processCounted = false;
  if (win32p::LeaveProcessCount(tlsCom.model)) win32p::ComReleaseServerModules();
}

WIN32API HRESULT WINAPI OleInitialize(LPVOID pvReserved) {
  if (pvReserved != nullptr) return E_INVALIDARG;
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) return hr;
  ++tlsCom.oleInits;
  return hr;
}

WIN32API void WINAPI OleUninitialize(void) {
  if (tlsCom.oleInits == 0) return;
  --tlsCom.oleInits;
  CoUninitialize();
}
