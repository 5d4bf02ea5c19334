// Narrow/wide text conversions at the CAD, browser and COM boundaries, and command-line output.
#pragma once

#include <windows.h>

#include <dbhandle.h>

// A new BSTR holding `text` converted from `codePage`, its terminator inside the recorded
// length; null for a null text or when memory runs out. The caller frees it with SysFreeString.
BSTR AnsiToBstr(const char* text, UINT codePage);

// Holds the wide form of a narrow text (system ANSI code page) for as long as it lives.
class ScopedBstr {
 public:
  explicit ScopedBstr(const char* text);
  ~ScopedBstr();
  ScopedBstr(const ScopedBstr&) = delete;
  ScopedBstr& operator=(const ScopedBstr&) = delete;

  BSTR Get() const { return m_bstr; }
  operator const OLECHAR*() const { return m_bstr; }

 private:
  BSTR m_bstr;
};

// Converts a wide text into `out` (at most `size` bytes, always terminated when size > 0);
// characters the code page lacks become its default character. Null when a pointer is null.
char* WideToMultiByte(const WCHAR* wide, char* out, DWORD size, UINT codePage);

// WideToMultiByte in the system ANSI code page.
char* BstrToAnsi(const WCHAR* wide, char* out, DWORD size);

// The handle's hexadecimal text.
void HandleToText(const AcDbHandle& handle, char* out, DWORD size);

// printf-style output to the CAD command line (at most 8191 characters).
int CmdPrintf(const char* format, ...);
