// The fake browser module in a test: loaded, its record reset, and registered in the test's
// registry as the web browser's in-process server.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include <win32personality.h>

#include "fakebrowser/FakeBrowser.h"

constexpr char kBrowserClassKey[] = "Software\\Classes\\CLSID\\{8856F961-340A-11D0-A96B-00C04FD705A2}";

// Names `unixPath` as the browser class's server module.
inline void RegisterBrowserModule(const std::string& unixPath) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kBrowserClassKey) + "\\InprocServer32").c_str(),
                                           0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
  const std::string path = win32p::ToWindowsPath(unixPath);
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
}

class FakeBrowserModule {
 public:
  // Loads the module and registers it; `state` is null when it cannot be loaded.
  FakeBrowserModule() {
    module = LoadLibraryA(win32p::ToWindowsPath(FAKE_BROWSER_MODULE).c_str());
    if (module == nullptr) return;
    auto control = reinterpret_cast<FakeBrowserControlFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "FakeBrowserControl")));
    if (control == nullptr) return;
    state = control();
    state->Reset();
    RegisterBrowserModule(FAKE_BROWSER_MODULE);
  }
  ~FakeBrowserModule() {
    if (module != nullptr) FreeLibrary(module);
  }
  FakeBrowserModule(const FakeBrowserModule&) = delete;
  FakeBrowserModule& operator=(const FakeBrowserModule&) = delete;

  HMODULE module = nullptr;
  FakeBrowserState* state = nullptr;
};
