// The module's exports as an in-process server: the class object, whether it may be unloaded,
// and its registration under the web browser's class id.
#include <dlfcn.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "PageActions.h"
#include "WebBrowserObject.h"
#include "win32personality.h"

namespace {

// Counts LockServer calls; DllCanUnloadNow answers S_FALSE unless it is back at zero.
LONG g_locks = 0;

class Factory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      // No AddRef is needed here because the factory is a static object whose reference counts are
      // fixed numbers.
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The factory lives as long as the module.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  // A constant 1 tells callers that the object still exists, and nothing is ever deleted.
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // `*ppv` is cleared before this and the later exits, so a caller never finds a stale pointer
    // after a failure.
    if (outer) return CLASS_E_NOAGGREGATION;
    // The page engine needs a display, even for an offscreen page. Said once, since the dialog
    // itself only shows an empty page area.
    if (!browser::BrowserEngine::Available()) {
      static bool told = false;
      if (!told)
        std::fputs("WebBrowser.dll: no display for the page engine, so pages stay empty (where there is no "
                   "display, run under xvfb-run -a).\n",
                   stderr);
      told = true;
      return E_FAIL;
    }
    browser::AddPageActions();
    auto* object = new browser::WebBrowserObject;
    HRESULT hr = object->QueryInterface(riid, ppv);
    // The creator's reference is given up only after QueryInterface has taken one for the caller.
    // If the interface was refused, this release is what lets the object go.
    static_cast<IWebBrowser2*>(object)->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    g_locks += lock ? 1 : -1;
    return S_OK;
  }
};

Factory g_factory;

// The address of this very function leads dladdr to the module that contains it and not to the
// host program. An empty result means the path could not be found, and registration then fails.
std::string ThisModulePath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ThisModulePath), &info) || !info.dli_fname) return std::string();
  char resolved[4096];
  if (!realpath(info.dli_fname, resolved)) return std::string();
  return win32p::ToWindowsPath(resolved);
}

// Writing under HKEY_CURRENT_USER registers for this user only. A null `name` sets the key's
// default value.
LSTATUS SetText(const std::string& subKey, const char* name, const std::string& value) {
  HKEY key = nullptr;
  LSTATUS result = RegCreateKeyExA(HKEY_CURRENT_USER, ("Software\\Classes\\" + subKey).c_str(), 0, nullptr,
                                   REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return result;
  // The size of a REG_SZ value includes the terminating zero, hence the + 1.
  result = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
  RegFlushKey(key);
  RegCloseKey(key);
  return result;
}

std::string ClassKey() {
  // A GUID in braces takes 38 characters and its terminator one more, so 40 is enough.
  OLECHAR text[40];
  StringFromGUID2(CLSID_WebBrowser, text, 40);
  return "CLSID\\" + win32p::Utf8ToAnsi(win32p::WideToUtf8(reinterpret_cast<const char16_t*>(text)));
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (rclsid != CLSID_WebBrowser) return CLASS_E_CLASSNOTAVAILABLE;
  // The class object is the shared static factory, so repeated calls give the same pointer, and an
  // interface it lacks gives E_NOINTERFACE.
  return g_factory.QueryInterface(riid, ppv);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow(void) {
  // Both counts matter: a client may hold objects without a lock, or a lock without objects.
  return browser::LiveObjects() == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

// The writes stop at the first failure, and keys written before it stay. Running it again simply
// overwrites them.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer(void) {
  const std::string path = ThisModulePath();
  if (path.empty()) return E_FAIL;
  const std::string key = ClassKey();
  if (SetText(key, nullptr, "Web Browser") != ERROR_SUCCESS ||
      SetText(key + "\\InprocServer32", nullptr, path) != ERROR_SUCCESS ||
      SetText(key + "\\InprocServer32", "ThreadingModel", "Apartment") != ERROR_SUCCESS)
    return E_ACCESSDENIED;
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer(void) {
  // The whole tree goes, including InprocServer32. A key that is not there counts as success, so
  // unregistering twice gives S_OK both times.
  LSTATUS result = RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\Classes\\" + ClassKey()).c_str());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? S_OK : E_ACCESSDENIED;
}
