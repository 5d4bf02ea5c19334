// What the module tests share: the built Zentivo.arx and a BSTR owned by the test.
#pragma once

#include <stdlib.h>

#include <windows.h>

#include <string>

#include <win32personality.h>

inline std::string BuildDir() {
  const char* build = getenv("VORN_BUILD_DIR");
  return build != nullptr ? build : ".";
}

inline std::string ModulePath() { return BuildDir() + "/host/Zentivo.arx"; }

// A BSTR made from UTF-8 (or a wide literal), freed with the object; `value` also serves as an
// out-parameter.
struct Bstr {
  explicit Bstr(const std::string& text)
      : value(SysAllocString(reinterpret_cast<const OLECHAR*>(win32p::Utf8ToWide(text).c_str()))) {}
  explicit Bstr(const char16_t* text) : value(SysAllocString(reinterpret_cast<const OLECHAR*>(text))) {}
  Bstr() = default;
  ~Bstr() { SysFreeString(value); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  std::string Text() const {
    return value != nullptr ? win32p::WideToUtf8(reinterpret_cast<const char16_t*>(value)) : "";
  }
  BSTR value = nullptr;
};
