// Cursors: the shared system cursors, the current cursor and its display counter.
//
// A system cursor's handle is the address of its entry in a fixed table, so it is the same for
// every load in the process and a foreign handle is recognised. Cursor resources of modules are
// not read yet: loading one is refused with ERROR_RESOURCE_TYPE_NOT_FOUND.
#include <atomic>
#include <mutex>

#include "lasterror.h"
#include "restable.h"
#include "uibackend.h"
#include "win32personality.h"
#include "windows.h"

namespace {

struct SystemCursor {
  WORD id;
};

// IDC_ARROW first: it shows until someone sets another cursor.
const SystemCursor kSystemCursors[] = {
    {32512}, {32513}, {32514}, {32515}, {32516}, {32640}, {32641}, {32642}, {32643},
    {32644}, {32645}, {32646}, {32648}, {32649}, {32650}, {32651}, {32671}, {32672},
};

HCURSOR HandleOf(const SystemCursor& cursor) {
  return reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&cursor));
}

bool IsSystemCursor(HCURSOR handle) {
  for (const SystemCursor& cursor : kSystemCursors) {
    if (HandleOf(cursor) == handle) return true;
  }
  return false;
}

std::atomic<HCURSOR> g_current{HandleOf(kSystemCursors[0])};
std::atomic<int> g_showCount{0};

}  // namespace

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  if (!lpCursorName) return win32p::Fail(ERROR_RESOURCE_NAME_NOT_FOUND, HCURSOR(nullptr));
  if (hInstance) {
    // The module must have the cursor; even when it does, its images cannot be made yet.
    if (!FindResourceA(reinterpret_cast<HMODULE>(hInstance), lpCursorName, RT_GROUP_CURSOR)) {
      return nullptr;
    }
    return win32p::Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, HCURSOR(nullptr));
  }
  win32p::ResourceKey key;
  if (win32p::ResourceKeyFromAnsi(lpCursorName, key) && key.isNumber) {
    for (const SystemCursor& cursor : kSystemCursors) {
      if (cursor.id == key.number) return HandleOf(cursor);
    }
  }
  return win32p::Fail(ERROR_RESOURCE_NAME_NOT_FOUND, HCURSOR(nullptr));
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  if (hCursor && !IsSystemCursor(hCursor)) {
    return win32p::Fail(ERROR_INVALID_CURSOR_HANDLE, HCURSOR(nullptr));
  }
  HCURSOR previous = g_current.exchange(hCursor);
  if (previous != hCursor) win32p::CurrentUiBackend().CursorChanged(hCursor);
  return previous;
}

HCURSOR WINAPI GetCursor(void) { return g_current.load(); }

// Shared cursors stay; destroying one succeeds and changes nothing.
BOOL WINAPI DestroyCursor(HCURSOR hCursor) {
  if (!IsSystemCursor(hCursor)) return win32p::Fail(ERROR_INVALID_CURSOR_HANDLE, FALSE);
  return TRUE;
}

int WINAPI ShowCursor(BOOL bShow) { return bShow ? ++g_showCount : --g_showCount; }

namespace win32p {

HCURSOR CurrentCursor() { return g_current.load(); }

}  // namespace win32p
