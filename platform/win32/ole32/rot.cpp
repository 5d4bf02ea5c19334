// The process-wide running object table behind RegisterActiveObject and GetActiveObject.
#include <mutex>
#include <vector>

#include "com_apartment.h"
#include "objbase.h"
#include "oleactive.h"
#include "winerror.h"

namespace win32p {

namespace {

struct ActiveObject {
  DWORD registration;
  CLSID clsid;
  IUnknown* object;
  bool strong;  // holds a reference
};

// Entries in the order of registration. The strong references still held when the process
// ends are released then.
class RunningObjectTable {
 public:
  ~RunningObjectTable() {
    std::vector<ActiveObject> left;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      left.swap(entries_);
    }
    for (const auto& entry : left)
      if (entry.strong) entry.object->Release();
  }

  HRESULT Register(IUnknown* object, REFCLSID clsid, bool strong, DWORD* registration) {
    if (strong) object->AddRef();
    std::lock_guard<std::mutex> lock(mutex_);
    bool duplicate = false;
    for (const auto& entry : entries_) duplicate = duplicate || entry.clsid == clsid;
    *registration = NextRegistration();
    entries_.push_back({*registration, clsid, object, strong});
    return duplicate ? MK_S_MONIKERALREADYREGISTERED : S_OK;
  }

  // The entry leaves the table at once; its reference is released outside the lock, because
  // the object may revoke other registrations while it goes away.
  HRESULT Revoke(DWORD registration) {
    ActiveObject removed{};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = entries_.begin();
      while (it != entries_.end() && it->registration != registration) ++it;
      if (it == entries_.end()) return E_INVALIDARG;
      removed = *it;
      entries_.erase(it);
    }
    if (removed.strong) removed.object->Release();
    return S_OK;
  }

  // The earliest registration of the class, with a reference for the caller.
  IUnknown* Find(REFCLSID clsid) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : entries_) {
      if (entry.clsid != clsid) continue;
      entry.object->AddRef();
      return entry.object;
    }
    return nullptr;
  }

 private:
  DWORD NextRegistration() {
    for (;;) {
      DWORD candidate = next_++;
      if (candidate == 0) continue;
      bool used = false;
      for (const auto& entry : entries_) used = used || entry.registration == candidate;
      if (!used) return candidate;
    }
  }

  std::mutex mutex_;
  std::vector<ActiveObject> entries_;
  DWORD next_ = 1;
};

RunningObjectTable gRunningObjects;

}  // namespace

}  // namespace win32p

WIN32API HRESULT WINAPI RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister) {
  if (pdwRegister != nullptr) *pdwRegister = 0;
  if (punk == nullptr || pdwRegister == nullptr) return E_INVALIDARG;
  if (dwFlags != ACTIVEOBJECT_STRONG && dwFlags != ACTIVEOBJECT_WEAK) return E_INVALIDARG;
  if (!win32p::ComThreadInApartment()) return CO_E_NOTINITIALIZED;
  return win32p::gRunningObjects.Register(punk, rclsid, dwFlags == ACTIVEOBJECT_STRONG, pdwRegister);
}

WIN32API HRESULT WINAPI RevokeActiveObject(DWORD dwRegister, void* pvReserved) {
  if (!win32p::ComThreadInApartment()) return CO_E_NOTINITIALIZED;
  return win32p::gRunningObjects.Revoke(dwRegister);
}

WIN32API HRESULT WINAPI GetActiveObject(REFCLSID rclsid, void* pvReserved, IUnknown** ppunk) {
  if (ppunk == nullptr) return E_POINTER;
  *ppunk = nullptr;
  if (!win32p::ComThreadInApartment()) return CO_E_NOTINITIALIZED;
  IUnknown* object = win32p::gRunningObjects.Find(rclsid);
  if (object == nullptr) return MK_E_UNAVAILABLE;
  *ppunk = object;
  return S_OK;
}
