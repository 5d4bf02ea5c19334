// GUID texts: parsing and printing the braced form, and new GUIDs.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "com_guid.h"
#include "objbase.h"
#include "winerror.h"

namespace win32p {

namespace {

constexpr int kGuidTextLength = 38;  // {8-4-4-4-12}, without the terminator

int HexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return int(c - '0');
  if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
  return -1;
}

// Reads `count` hex digits at `text[*pos]`; every one must be a digit (no signs, no spaces).
template <typename Char>
bool ReadHex(const Char* text, int* pos, int count, uint64_t& value) {
  value = 0;
  for (int i = 0; i < count; ++i) {
    int digit = HexDigit(char32_t(text[*pos]));
    if (digit < 0) return false;
    value = value << 4 | uint64_t(digit);
    ++*pos;
  }
  return true;
}

template <typename Char>
bool Expect(const Char* text, int* pos, char c) {
  if (text[*pos] != Char(c)) return false;
  ++*pos;
  return true;
}

template <typename Char>
bool Parse(const Char* text, GUID& guid) {
  if (text == nullptr) return false;
  int pos = 0;
  uint64_t data1, data2, data3, clockSeq, node;
  if (!Expect(text, &pos, '{') || !ReadHex(text, &pos, 8, data1) || !Expect(text, &pos, '-') ||
      !ReadHex(text, &pos, 4, data2) || !Expect(text, &pos, '-') || !ReadHex(text, &pos, 4, data3) ||
      !Expect(text, &pos, '-') || !ReadHex(text, &pos, 4, clockSeq) || !Expect(text, &pos, '-') ||
      !ReadHex(text, &pos, 12, node) || !Expect(text, &pos, '}') || text[pos] != Char(0))
    return false;
  guid.Data1 = uint32_t(data1);
  guid.Data2 = uint16_t(data2);
  guid.Data3 = uint16_t(data3);
  guid.Data4[0] = uint8_t(clockSeq >> 8);
  guid.Data4[1] = uint8_t(clockSeq);
  for (int i = 0; i < 6; ++i) guid.Data4[2 + i] = uint8_t(node >> (8 * (5 - i)));
  return true;
}

}  // namespace

bool ParseGuidText(const char16_t* text, GUID& guid) { return Parse(text, guid); }
bool ParseGuidText(const char* text, GUID& guid) { return Parse(text, guid); }

std::string GuidText(const GUID& g) {
  char text[kGuidTextLength + 1];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

}  // namespace win32p

WIN32API int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  if (lpsz == nullptr || cchMax < win32p::kGuidTextLength + 1) return 0;
  const std::string text = win32p::GuidText(rguid);
  for (int i = 0; i <= win32p::kGuidTextLength; ++i) lpsz[i] = OLECHAR(text[size_t(i)]);
  return win32p::kGuidTextLength + 1;
}

WIN32API HRESULT WINAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
  if (lplpsz == nullptr) return E_INVALIDARG;
  *lplpsz = nullptr;
  auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc((win32p::kGuidTextLength + 1) * sizeof(OLECHAR)));
  if (text == nullptr) return E_OUTOFMEMORY;
  StringFromGUID2(rclsid, text, win32p::kGuidTextLength + 1);
  *lplpsz = text;
  return S_OK;
}

WIN32API HRESULT WINAPI StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) { return StringFromCLSID(rclsid, lplpsz); }

// A null text stands for the null class. A text that is not a braced GUID may be a ProgID.
WIN32API HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (pclsid == nullptr) return E_INVALIDARG;
  *pclsid = CLSID_NULL;
  if (lpsz == nullptr) return S_OK;
  if (win32p::ParseGuidText(lpsz, *pclsid)) return S_OK;
  *pclsid = CLSID_NULL;
  if (lpsz[0] != u'{' && SUCCEEDED(CLSIDFromProgID(lpsz, pclsid))) return S_OK;
  *pclsid = CLSID_NULL;
  return CO_E_CLASSSTRING;
}

WIN32API HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
  if (lpiid == nullptr) return E_INVALIDARG;
  *lpiid = IID_NULL;
  if (lpsz == nullptr) return S_OK;
  if (win32p::ParseGuidText(lpsz, *lpiid)) return S_OK;
  *lpiid = IID_NULL;
  return E_INVALIDARG;
}

// A random (version 4) GUID.
WIN32API HRESULT WINAPI CoCreateGuid(GUID* pguid) {
  if (pguid == nullptr) return E_INVALIDARG;
  unsigned char bytes[16];
  bool filled = false;
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    filled = read(fd, bytes, sizeof bytes) == ssize_t(sizeof bytes);
    close(fd);
  }
  if (!filled) {
    std::random_device device;
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  pguid->Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  pguid->Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
  pguid->Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
  std::memcpy(pguid->Data4, bytes + 8, 8);
  return S_OK;
}
