// The clipboard: registered formats, opening, and the data it owns. On the console back end it
// is process-wide and in memory; the back end hears of each change when the clipboard closes.
// CF_TEXT and CF_UNICODETEXT are each offered from the other, converted on first request.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ansicase.h"
#include "uibackend.h"
#include "windows.h"

namespace {

// Implements the clipboard as one shared object behind a mutex. A thread opens it, empties it or
// sets and gets data, then closes it; the calls that read or change data fail on a thread that has
// not opened it. Stored handles belong to the clipboard and are freed when replaced, emptied or
// destroyed. Text converted on request is kept as a further entry, so a second request finds it
// ready. Changes are only noted while it is open and reported to the back end once, on closing.
constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;
constexpr size_t kMaxFormatName = 255;

struct Entry {
  UINT format;
  HGLOBAL data;
  bool synthesized;  // converted from the other text format
};

// The methods take no lock themselves: callers hold the mutex, which is not recursive, so locking
// here would hang.
struct Clipboard {
  std::mutex mutex;
  bool open = false;
  HWND openWindow = nullptr;
  std::thread::id openThread;
  // Set by EmptyClipboard, not by opening, and kept after the clipboard closes.
  HWND owner = nullptr;
  bool changed = false;
  std::vector<Entry> entries;  // in the order they were set
  // Runs in parallel with keys: index i in both belongs to format 0xC000 + i. Removing or
  // reordering elements would change the meaning of numbers already handed out.
  std::vector<std::string> names;
  std::vector<std::string> keys;

  // Hands the data back at unload (the global-memory table outlives static destructors).
  ~Clipboard() {
    for (const Entry& e : entries) {
      if (e.data) GlobalFree(e.data);
    }
  }

  // Ownership goes by thread, because the opening window may be NULL.
  bool OpenedByCaller() const { return open && openThread == std::this_thread::get_id(); }

  Entry* Find(UINT format) {
    for (Entry& e : entries) {
      if (e.format == format) return &e;
    }
    return nullptr;
  }

  void Remove(UINT format) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it->format == format) {
        if (it->data) GlobalFree(it->data);
        entries.erase(it);
        return;
      }
    }
  }

  // The text format that can stand in for the one asked for, if any.
  const Entry* TextSource(UINT format) {
    // Other formats map to 0 and have no source. A source needs real data, and a format with an
    // entry of its own is never converted.
    UINT other = format == CF_TEXT ? CF_UNICODETEXT : format == CF_UNICODETEXT ? CF_TEXT : 0;
    const Entry* source = other ? Find(other) : nullptr;
    return source && source->data && !Find(format) ? source : nullptr;
  }

  bool Available(UINT format) { return Find(format) || TextSource(format); }
};

Clipboard& C() {
  static Clipboard clipboard;
  return clipboard;
}

using Lock = std::lock_guard<std::mutex>;

bool FailNotOpen() {
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

// Converts one text format into the other; NULL when the source cannot be read.
HGLOBAL ConvertText(const Entry& source, UINT format) {
  const void* p = GlobalLock(source.data);
  if (!p) return nullptr;
  SIZE_T bytes = GlobalSize(source.data);
  HGLOBAL result = nullptr;
  if (format == CF_UNICODETEXT) {
    auto* ansi = static_cast<const char*>(p);
    // The block's size bounds the search, so text without a terminator is not read past its end.
    int length = static_cast<int>(strnlen(ansi, bytes));
    int n = length ? MultiByteToWideChar(CP_ACP, 0, ansi, length, nullptr, 0) : 0;
    // The conversion got an explicit length, so n leaves out the terminator; one more unit is
    // reserved and written by hand. Empty text skips the conversion and yields just the
    // terminator.
    result = GlobalAlloc(GMEM_MOVEABLE, (static_cast<SIZE_T>(n) + 1) * sizeof(WCHAR));
    if (auto* wide = static_cast<WCHAR*>(result ? GlobalLock(result) : nullptr)) {
      if (n) MultiByteToWideChar(CP_ACP, 0, ansi, length, wide, n);
      wide[n] = 0;
      GlobalUnlock(result);
    }
  } else {
    auto* wide = static_cast<const WCHAR*>(p);
    // Counts only units that fit wholly in the block: 5 bytes without a terminator give length 2,
    // as a third unit would end at byte 6.
    int length = 0;
    while (static_cast<SIZE_T>(length + 1) * sizeof(WCHAR) <= bytes && wide[length]) ++length;
    int n = length ? WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr) : 0;
    result = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(n) + 1);
    if (auto* ansi = static_cast<char*>(result ? GlobalLock(result) : nullptr)) {
      if (n) WideCharToMultiByte(CP_ACP, 0, wide, length, ansi, n, nullptr, nullptr);
      ansi[n] = '\0';
      GlobalUnlock(result);
    }
  }
  GlobalUnlock(source.data);
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Formats
// ---------------------------------------------------------------------------------------------

UINT WINAPI RegisterClipboardFormatA(LPCSTR lpszFormat) {
  if (!lpszFormat || std::strlen(lpszFormat) > kMaxFormatName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!*lpszFormat) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  Clipboard& c = C();
  Lock lock(c.mutex);
  std::string key = win32p::AnsiFoldKey(lpszFormat);
  // Registering a known name again, also under another spelling with the same folded key, returns
  // its first number.
  for (size_t i = 0; i < c.keys.size(); ++i) {
    if (c.keys[i] == key) return kFirstRegistered + static_cast<UINT>(i);
  }
  // The range holds 0x4000 names; with that many stored, the next number would be 0x10000.
  if (kFirstRegistered + c.keys.size() > kLastRegistered) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  c.names.push_back(lpszFormat);
  c.keys.push_back(key);
  return kFirstRegistered + static_cast<UINT>(c.keys.size() - 1);
}

int WINAPI GetClipboardFormatNameA(UINT format, LPSTR lpszFormatName, int cchMaxCount) {
  Clipboard& c = C();
  Lock lock(c.mutex);
  // The lower bound is tested first, as the unsigned subtraction would wrap for smaller formats.
  if (format < kFirstRegistered || format - kFirstRegistered >= c.names.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!lpszFormatName || cchMaxCount <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::string& name = c.names[format - kFirstRegistered];
  size_t n = std::min(name.size(), static_cast<size_t>(cchMaxCount - 1));
  std::memcpy(lpszFormatName, name.data(), n);
  lpszFormatName[n] = '\0';
  return static_cast<int>(n);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------------------------

BOOL WINAPI OpenClipboard(HWND hWndNewOwner) {
  if (hWndNewOwner && !IsWindow(hWndNewOwner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Clipboard& c = C();
  Lock lock(c.mutex);
  if (c.open) {
    // Opening again with the same window and thread succeeds but is not counted, so a single
    // CloseClipboard ends it.
    if (c.openWindow == hWndNewOwner && c.openThread == std::this_thread::get_id()) return TRUE;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open = true;
  c.openWindow = hWndNewOwner;
  c.openThread = std::this_thread::get_id();
  c.changed = false;
  return TRUE;
}

BOOL WINAPI CloseClipboard(void) {
  Clipboard& c = C();
  bool changed;
  {
    Lock lock(c.mutex);
    if (!c.OpenedByCaller()) return FailNotOpen();
    c.open = false;
    c.openWindow = nullptr;
    changed = c.changed;
    c.changed = false;
  }
  // Called after the lock is released, so that a back end can read the clipboard from here without
  // blocking on the mutex.
  if (changed) win32p::CurrentUiBackend().ClipboardChanged();
  return TRUE;
}

HWND WINAPI GetOpenClipboardWindow(void) {
  Clipboard& c = C();
  Lock lock(c.mutex);
  return c.open ? c.openWindow : nullptr;
}

HWND WINAPI GetClipboardOwner(void) {
  HWND owner;
  {
    Clipboard& c = C();
    Lock lock(c.mutex);
    owner = c.owner;
  }
  // An owner whose window has since been destroyed is reported as none.
  return IsWindow(owner) ? owner : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Data
// ---------------------------------------------------------------------------------------------

BOOL WINAPI EmptyClipboard(void) {
  Clipboard& c = C();
  HWND previousOwner;
  {
    Lock lock(c.mutex);
    if (!c.OpenedByCaller()) return FailNotOpen();
    for (const Entry& e : c.entries) {
      if (e.data) GlobalFree(e.data);
    }
    c.entries.clear();
    previousOwner = c.owner;
    // After OpenClipboard(NULL) this leaves the clipboard without an owner.
    c.owner = c.openWindow;
    c.changed = true;
  }
  // Sent without the lock, since the window procedure may call clipboard functions itself. The old
  // data is already gone by then.
  if (previousOwner && IsWindow(previousOwner)) {
    SendMessageA(previousOwner, WM_DESTROYCLIPBOARD, 0, 0);
  }
  return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
  Clipboard& c = C();
  Lock lock(c.mutex);
  if (!c.OpenedByCaller()) {
    FailNotOpen();
    return nullptr;
  }
  if (uFormat == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A new text replaces what was converted from the old one.
  if (uFormat == CF_TEXT || uFormat == CF_UNICODETEXT) {
    // Only a converted entry is dropped; text the program set itself in the other format stays.
    UINT other = uFormat == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
    if (const Entry* e = c.Find(other); e && e->synthesized) c.Remove(other);
  }
  if (Entry* e = c.Find(uFormat)) {
    // Setting the handle already stored must not free it, as it remains in use.
    if (e->data && e->data != hMem) GlobalFree(e->data);
    e->data = hMem;
    e->synthesized = false;
  } else {
    c.entries.push_back(Entry{uFormat, hMem, false});
  }
  c.changed = true;
  return hMem;
}

HANDLE WINAPI GetClipboardData(UINT uFormat) {
  Clipboard& c = C();
  Lock lock(c.mutex);
  if (!c.OpenedByCaller()) {
    FailNotOpen();
    return nullptr;
  }
  // An entry set with a NULL handle returns NULL here and is not replaced by a conversion.
  if (const Entry* e = c.Find(uFormat)) return e->data;
  const Entry* source = c.TextSource(uFormat);
  if (!source) return nullptr;
  HGLOBAL converted = ConvertText(*source, uFormat);
  // Stored so that the clipboard owns and later frees the handle. The changed flag stays as it
  // was, because a conversion adds no new content.
  if (converted) c.entries.push_back(Entry{uFormat, converted, true});
  return converted;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = C();
  Lock lock(c.mutex);
  return c.Available(format) ? TRUE : FALSE;
}

int WINAPI CountClipboardFormats(void) {
  Clipboard& c = C();
  Lock lock(c.mutex);
  int count = static_cast<int>(c.entries.size());
  // Counts the text format that could still be converted; at most one can be. With only CF_TEXT
  // set the result is 2, and it stays 2 once the conversion has become an entry.
  if (c.TextSource(CF_TEXT) || c.TextSource(CF_UNICODETEXT)) ++count;
  return count;
}
