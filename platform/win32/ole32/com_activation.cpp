// Activation: programmatic identifiers and classes resolved through HKEY_CLASSES_ROOT, and the
// in-process server modules that implement the classes.
#include <mutex>
#include <string>
#include <vector>

#include "com_apartment.h"
#include "com_guid.h"
#include "errhandlingapi.h"
#include "libloaderapi.h"
#include "objbase.h"
#include "stringapiset.h"
#include "winerror.h"
#include "winreg.h"

namespace win32p {

namespace {

// ---- the registry ----

// The default value of HKEY_CLASSES_ROOT\<subkey> as text. False when the key or the value is
// missing or the value is not a string.
bool ReadClassesDefault(const std::string& subkey, std::string& text) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  DWORD size = 0;
  bool found = false;
  if (RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::string data(size, '\0');
    if (size == 0 || RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(&data[0]), &size) ==
                         ERROR_SUCCESS) {
      data.resize(size);
      while (!data.empty() && data.back() == '\0') data.pop_back();
      text = data;
      found = true;
    }
  }
  RegCloseKey(key);
  return found;
}

// A ProgID in the ANSI code page, as the registry keeps key names. False for a text that cannot
// name a key of its own.
bool ProgIdKeyName(LPCOLESTR progId, std::string& name) {
  if (progId[0] == u'\0') return false;
  int size = WideCharToMultiByte(CP_ACP, 0, progId, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return false;
  std::string text(size_t(size), '\0');
  BOOL usedDefault = FALSE;
  if (WideCharToMultiByte(CP_ACP, 0, progId, -1, &text[0], size, nullptr, &usedDefault) != size || usedDefault)
    return false;
  text.resize(size_t(size - 1));
  if (text.find('\\') != std::string::npos) return false;
  name = text;
  return true;
}

// The module that implements a class for the allowed contexts, as its registration names it.
HRESULT FindServerModule(REFCLSID rclsid, DWORD context, std::string& path) {
  const std::string classKey = "CLSID\\" + GuidText(rclsid);
  const struct {
    DWORD context;
    const char* subkey;
  } servers[] = {{CLSCTX_INPROC_SERVER, "\\InprocServer32"}, {CLSCTX_INPROC_HANDLER, "\\InprocHandler32"}};
  for (const auto& server : servers) {
    if ((context & server.context) == 0) continue;
    std::string value;
    if (!ReadClassesDefault(classKey + server.subkey, value)) continue;
    // Registrations may quote the path.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.empty()) continue;
    path = value;
    return S_OK;
  }
  return REGDB_E_CLASSNOTREG;
}

// ---- server modules ----

// Modules loaded for COM stay loaded until the last apartment closes and they agree to go.
struct ServerModule {
  HMODULE module;
  LPFNCANUNLOADNOW canUnloadNow;
};

struct ServerTable {
  std::mutex mutex;
  std::vector<ServerModule> modules;
};

ServerTable& Servers() {
  static ServerTable* table = new ServerTable;  // outlives the objects that servers made
  return *table;
}

template <typename Function>
Function ExportOf(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Keeps one reference of the module in the table (drops `module`'s extra one when it is there).
void KeepServer(HMODULE module) {
  ServerTable& table = Servers();
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const auto& entry : table.modules) known = known || entry.module == module;
    if (!known) table.modules.push_back({module, ExportOf<LPFNCANUNLOADNOW>(module, "DllCanUnloadNow")});
  }
  if (known) FreeLibrary(module);
}

HRESULT LoadServerClassObject(const std::string& path, REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  SetLastError(ERROR_SUCCESS);
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : CO_E_DLLNOTFOUND;
  }
  auto getClassObject = ExportOf<LPFNGETCLASSOBJECT>(module, "DllGetClassObject");
  if (getClassObject == nullptr) {
    FreeLibrary(module);
    return CO_E_ERRORINDLL;
  }
  KeepServer(module);
  HRESULT hr = getClassObject(rclsid, riid, ppv);
  if (FAILED(hr)) *ppv = nullptr;
  return hr;
}

}  // namespace

void ComReleaseServerModules() {
  ServerTable& table = Servers();
  std::vector<ServerModule> modules;
  {
    std::lock_guard<std::mutex> lock(table.mutex);
    modules.swap(table.modules);
  }
  // Ask outside the lock: a server may use COM while it answers.
  std::vector<ServerModule> kept;
  for (const auto& entry : modules) {
    if (entry.canUnloadNow != nullptr && entry.canUnloadNow() == S_OK) FreeLibrary(entry.module);
    else kept.push_back(entry);
  }
  for (const auto& entry : kept) KeepServer(entry.module);
}

}  // namespace win32p

WIN32API HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
  if (lpszProgID == nullptr || lpclsid == nullptr) return E_INVALIDARG;
  *lpclsid = CLSID_NULL;
  std::string name, text;
  if (!win32p::ProgIdKeyName(lpszProgID, name) || !win32p::ReadClassesDefault(name + "\\CLSID", text))
    return CO_E_CLASSSTRING;
  if (!win32p::ParseGuidText(text.c_str(), *lpclsid)) {
    *lpclsid = CLSID_NULL;
    return CO_E_CLASSSTRING;
  }
  return S_OK;
}

WIN32API HRESULT WINAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
  if (lplpszProgID == nullptr) return E_INVALIDARG;
  *lplpszProgID = nullptr;
  std::string name;
  if (!win32p::ReadClassesDefault("CLSID\\" + win32p::GuidText(clsid) + "\\ProgID", name) || name.empty())
    return REGDB_E_CLASSNOTREG;
  int length = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
  if (length <= 0) return REGDB_E_CLASSNOTREG;
  auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc(size_t(length) * sizeof(OLECHAR)));
  if (text == nullptr) return E_OUTOFMEMORY;
  MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, text, length);
  *lplpszProgID = text;
  return S_OK;
}

WIN32API HRESULT WINAPI CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid,
                                         LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (!win32p::ComThreadInApartment()) return CO_E_NOTINITIALIZED;
  std::string path;
  HRESULT hr = win32p::FindServerModule(rclsid, dwClsContext, path);
  if (FAILED(hr)) return hr;
  return win32p::LoadServerClassObject(path, rclsid, riid, ppv);
}

WIN32API HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                         LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<LPVOID*>(&factory));
  if (FAILED(hr)) return hr;
  if (factory == nullptr) return E_NOINTERFACE;
  hr = factory->CreateInstance(pUnkOuter, riid, ppv);
  factory->Release();
  if (FAILED(hr)) *ppv = nullptr;
  else if (*ppv == nullptr) hr = E_NOINTERFACE;
  return hr;
}

WIN32API void WINAPI CoFreeUnusedLibraries(void) { win32p::ComReleaseServerModules(); }
