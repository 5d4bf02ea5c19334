// BSTR: the characters follow a 32-bit byte count, and a null character follows them. The block
// starts 8 bytes before the characters (4 bytes of padding, then the count), so that the
// characters are 8-byte aligned as on 64-bit Windows.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oleauto.h"

namespace {

constexpr size_t kHeader = 8;

char* BlockOf(BSTR bstr) { return reinterpret_cast<char*>(bstr) - kHeader; }

uint32_t ByteCountOf(BSTR bstr) {
  uint32_t count;
  std::memcpy(&count, reinterpret_cast<char*>(bstr) - sizeof count, sizeof count);
  return count;
}

// A string of `bytes` bytes, copied from `source` when given (else zeroed), always terminated.
BSTR Allocate(const void* source, uint32_t bytes) {
  if (bytes > UINT32_MAX - kHeader - sizeof(OLECHAR) * 2) return nullptr;
  // Room for an odd byte count plus a whole terminating character.
  const size_t size = kHeader + size_t(bytes) + sizeof(OLECHAR) + (bytes & 1);
  char* block = static_cast<char*>(std::malloc(size));
  if (!block) return nullptr;
  std::memset(block, 0, size);
  std::memcpy(block + kHeader - sizeof bytes, &bytes, sizeof bytes);
  if (source && bytes) std::memmove(block + kHeader, source, bytes);
  return reinterpret_cast<BSTR>(block + kHeader);
}

}  // namespace

WIN32API BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  if (ui > (UINT32_MAX - kHeader) / sizeof(OLECHAR) - 2) return nullptr;
  return Allocate(strIn, uint32_t(ui * sizeof(OLECHAR)));
}

WIN32API BSTR WINAPI SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  return SysAllocStringLen(psz, UINT(std::char_traits<char16_t>::length(psz)));
}

WIN32API BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len) { return Allocate(psz, len); }

WIN32API INT WINAPI SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len) {
  if (!pbstr) return FALSE;
  BSTR fresh = SysAllocStringLen(psz, len);  // psz may point into the old string
  if (!fresh) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return TRUE;
}

WIN32API INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  if (!pbstr) return FALSE;
  return SysReAllocStringLen(pbstr, psz, psz ? UINT(std::char_traits<char16_t>::length(psz)) : 0);
}

WIN32API void WINAPI SysFreeString(BSTR bstrString) {
  if (bstrString) std::free(BlockOf(bstrString));
}

WIN32API UINT WINAPI SysStringLen(BSTR pbstr) { return pbstr ? ByteCountOf(pbstr) / sizeof(OLECHAR) : 0; }

WIN32API UINT WINAPI SysStringByteLen(BSTR bstr) { return bstr ? ByteCountOf(bstr) : 0; }
