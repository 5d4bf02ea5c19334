/*
 * Provides memory from the CAD application's heap, splitting of separated text, a private
 * clipboard block, a module's version text and window centring. gwGmalloc reports a failure
 * through the Diag error level and still returns null, so callers must check. gwclip_copy and
 * gwclip_paste have to agree on one byte layout: 16-bit text length, text, 32-bit data size, data.
 * The data that gwclip_paste returns comes from gwGmalloc and is released with gwGfree.
 */
#include "DlgFunc.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <acutmem.h>

#include "Diag.h"
#include "ModuleInfo.h"

namespace {
const char kSource[] = "Util\\DlgFunc";
const char kNoMemory[] = "Can not allocate memory.";
const size_t kClipHeader = 6;  // 16-bit text length + 32-bit data size

// Reports, for example, "(!ret) Can not allocate memory." and breaks into the debugger when the
// error level's word has DIAG_BREAK, as the default has.
void ReportAssert(const char* condition, int line, const char* function) {
  DIAG_ASSERT_REPORT(condition, kNoMemory, kSource, line, function);
}
}  // namespace

extern "C" {
const unsigned char NULLBYTE = 0x80;
const short NULLSHORT = -32768;
const int NULLLONG = 0x08000000;
const float NULLFLOAT = -3.4e38f;
const double NULLDOUBLE = -1.7e38;

void* gwGmalloc(unsigned int size, int tag) {
  void* ret = acad_malloc(size);
  if (ret == nullptr) ReportAssert("!ret", 29, "gwGmalloc");
  return ret;
}

void* gwGrealloc(void* block, unsigned int size, int tag) {
  if (block == nullptr) return acad_malloc(size);
  void* ret = acad_realloc(block, size);
  if (ret == nullptr) ReportAssert("!ret", 41, "gwGrealloc");
  return ret;
}

int gwGfree(void* block) {
  if (block != nullptr) acad_free(block);
  return 0;
}

// On success the memory is zeroed and still locked: the caller unlocks the handle, then frees it
// or hands it to the clipboard, which needs movable memory.
void* gwGmallocH(unsigned int size, HGLOBAL* handleOut) {
  if (handleOut == nullptr) {
    ReportAssert("!lphg", 56, "gwGmallocH");
    return nullptr;
  }
  *handleOut = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  void* p = *handleOut != nullptr ? GlobalLock(*handleOut) : nullptr;
  if (p != nullptr) return p;
  if (*handleOut != nullptr) GlobalFree(*handleOut);
  if (DiagError(kNoMemory, kSource, 62, "gwGmallocH") & DIAG_BREAK) DebugBreak();
  return nullptr;
}

// Copies the field at the zero-based index and returns where the next one starts, so a caller can
// go on from there with index 0. For "a;b;c" and index 1, out is "b" and the result points at "c".
// An empty field between separators gives empty text; one at the very end gives null, like a
// missing field.
const char* gwgetsubstring(char* out, const char* text, char separator, int index, int outSize) {
  if (out != nullptr && outSize >= 1) out[0] = '\0';
  if (out == nullptr || text == nullptr || index < 0 || outSize <= 0) return nullptr;
  const char* p = text;
  for (int skipped = 0; skipped < index; ++skipped) {
    p = strchr(p, separator);
    // strchr finds the terminator when asked for it, and the step past it would leave the text.
    if (p == nullptr || separator == '\0') return nullptr;
    ++p;
  }
  if (*p == '\0') return nullptr;
  int n = 0;
  while (*p != '\0' && *p != separator && n < outSize - 1) out[n++] = *p++;
  out[n] = '\0';
  while (*p != '\0' && *p != separator) ++p;  // the part of the field that did not fit
  if (*p == separator) ++p;
  return p;
}

int gwclip_has_data(const char* formatName) {
  if (formatName == nullptr) return 0;
  const UINT format = RegisterClipboardFormatA(formatName);
  if (format == 0) return 0;
  return IsClipboardFormatAvailable(format) ? 1 : 0;
}

int gwclip_copy(HWND owner, const char* formatName, const char* text, const void* data,
                int dataSize, int emptyFirst) {
  const UINT format = formatName != nullptr ? RegisterClipboardFormatA(formatName) : 0;
  if (format == 0) return -1;
  // The stored text length is 16 bits: a longer text or a missing one cannot make a block.
  const size_t n = text != nullptr ? strlen(text) : SIZE_MAX;
  if (n >= 32768) return -2;
  const size_t m = (dataSize > 0 && data != nullptr) ? static_cast<size_t>(dataSize) : 0;
  HGLOBAL memory = nullptr;
  // Text "AB" with 3 data bytes takes 6 + 2 + 3 = 11 bytes: text length at offset 0, text at 2,
  // data size at 4, data at 8.
  unsigned char* block =
      static_cast<unsigned char*>(gwGmallocH(static_cast<unsigned int>(kClipHeader + n + m), &memory));
  if (block == nullptr) return -2;
  const uint16_t textLength = static_cast<uint16_t>(n);
  const uint32_t dataLength = static_cast<uint32_t>(m);
  block[0] = static_cast<unsigned char>(textLength & 0xFF);
  block[1] = static_cast<unsigned char>(textLength >> 8);
  memcpy(block + 2, text, n);
  // Lowest byte first, and byte by byte because 2 + n may be an odd offset: 300 is stored as 2C 01
  // 00 00.
  for (int i = 0; i < 4; ++i) block[2 + n + i] = static_cast<unsigned char>(dataLength >> (8 * i));
  if (m > 0) memcpy(block + kClipHeader + n, data, m);
  GlobalUnlock(memory);
  if (!OpenClipboard(owner)) {
    GlobalFree(memory);
    return -3;
  }
  if (emptyFirst && !EmptyClipboard()) {
    CloseClipboard();
    GlobalFree(memory);
    return -3;
  }
  // Once this succeeds the system owns the memory and it must not be freed here; on failure it is
  // still ours.
  if (SetClipboardData(format, memory) == nullptr) {
    CloseClipboard();
    GlobalFree(memory);
    return -3;
  }
  CloseClipboard();
  return 0;
}

// Null is also the result for a block that holds text alone: textOut is then filled and the data
// size is 0.
void* gwclip_paste(HWND owner, const char* formatName, char* textOut, int textOutSize,
                   int* dataSizeOut) {
  if (textOut != nullptr && textOutSize >= 1) textOut[0] = '\0';
  if (dataSizeOut != nullptr) *dataSizeOut = 0;
  const UINT format = formatName != nullptr ? RegisterClipboardFormatA(formatName) : 0;
  if (format == 0 || !IsClipboardFormatAvailable(format)) return nullptr;
  if (!OpenClipboard(owner)) return nullptr;
  HGLOBAL memory = GetClipboardData(format);
  if (memory == nullptr) {
    CloseClipboard();
    return nullptr;
  }
  const unsigned char* block = static_cast<const unsigned char*>(GlobalLock(memory));
  if (block == nullptr) {
    CloseClipboard();
    return nullptr;
  }
  const size_t size = GlobalSize(memory);
  void* copy = nullptr;
  // Another program may place any block under this name: refuse lengths that leave the block.
  size_t n = 0;
  uint32_t m = 0;
  bool fits = size >= kClipHeader;
  if (fits) {
    n = static_cast<size_t>(block[0]) | (static_cast<size_t>(block[1]) << 8);
    // The sizes are unsigned, so each subtraction relies on the check before it; with fewer than 6
    // bytes this one would wrap to a huge number. Spare bytes are accepted because GlobalSize may
    // exceed the size asked for.
    fits = n <= size - kClipHeader;
  }
  if (fits) {
    for (int i = 0; i < 4; ++i) m |= static_cast<uint32_t>(block[2 + n + i]) << (8 * i);
    fits = m <= size - kClipHeader - n;
  }
  if (fits) {
    if (textOut != nullptr && textOutSize >= 1) {
      const size_t keep = n < static_cast<size_t>(textOutSize - 1) ? n : static_cast<size_t>(textOutSize - 1);
      memcpy(textOut, block + 2, keep);
      textOut[keep] = '\0';
    }
    if (dataSizeOut != nullptr) *dataSizeOut = static_cast<int>(m);
    if (m >= 1) {
      copy = gwGmalloc(m, 0);
      if (copy != nullptr) memcpy(copy, block + kClipHeader + n, m);
    }
  }
  // The handle still belongs to the clipboard, so it is unlocked but not freed, and the data had
  // to be copied before the close.
  GlobalUnlock(memory);
  CloseClipboard();
  return copy;
}
}  // extern "C"

std::string GetModuleVersionText(HMODULE module) {
  if (module == nullptr) module = GetModuleHandleA(MainModuleFileName());
  char fileName[261];
  if (module == nullptr || GetModuleFileNameA(module, fileName, sizeof fileName) == 0) return std::string();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(fileName, &ignored);
  if (size == 0) return std::string();
  void* block = gwGmalloc(size, 5332);
  if (block == nullptr) return std::string();
  std::string text;
  if (GetFileVersionInfoA(fileName, 0, size, block)) {
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block, "\\", reinterpret_cast<LPVOID*>(&info), &length) && info != nullptr &&
        length >= sizeof(VS_FIXEDFILEINFO)) {
      const unsigned parts[4] = {HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                                 HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
      for (unsigned part : parts) {
        if (part == 0) continue;
        char number[16];
        snprintf(number, sizeof number, text.empty() ? "%u" : ".%u", part);
        text += number;
      }
    }
  }
  gwGfree(block);
  return text;
}

void CenterWindowOnScreen(HWND window) {
  RECT rect;
  if (!GetWindowRect(window, &rect)) return;
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  // These are the primary display's sizes: a window 400 wide on a screen of 1920 starts at 760.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CenterWindowOnParent(HWND window) {
  HWND parent = GetParent(window);
  if (parent == nullptr) {
    CenterWindowOnScreen(window);
    return;
  }
  RECT parentRect, rect;
  if (!GetWindowRect(parent, &parentRect) || !GetWindowRect(window, &rect)) return;
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  // Both rectangles are in screen coordinates. A parent reaching from 100 to 900 has its middle at
  // 500, so a window 300 wide starts at 350.
  const int left = (parentRect.left + parentRect.right) / 2 - w / 2;
  const int top = (parentRect.top + parentRect.bottom) / 2 - h / 2;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
