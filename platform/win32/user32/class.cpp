// Window classes: registering, looking up and unregistering them, and their data.
#include "wintable.h"

using namespace wintable;

// Keeps the window classes in the shared table, with the table's mutex held during each search or
// change. Registration checks the description, copies it into a WindowClass of its own and hands
// out an atom; the later calls find the class by that atom or by its folded name. Failures set the
// last error and return zero.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
      IsAtom(wc->lpszClassName) || !*wc->lpszClassName ||
      std::strlen(wc->lpszClassName) > kMaxClassName || wc->cbClsExtra < 0 ||
      wc->cbWndExtra < 0 || wc->cbClsExtra > kMaxExtraBytes || wc->cbWndExtra > kMaxExtraBytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Lock lock(T().mutex);
  std::string key = win32p::AnsiFoldKey(wc->lpszClassName);
  bool global = (wc->style & CS_GLOBALCLASS) != 0;
  for (auto& c : T().classes) {
    // The same name may be registered once per module; two global classes clash even across
    // modules.
    if (c->key == key && (c->info.hInstance == wc->hInstance || (global && c->Global()))) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto c = std::make_shared<WindowClass>();
  c->name = wc->lpszClassName;
  c->key = key;
  c->info = *wc;
  if (wc->lpszMenuName && !IsAtom(wc->lpszMenuName)) {
    c->menuName = wc->lpszMenuName;
    c->hasMenuName = true;
  }
  // The copied structure still points at the caller's strings, which may go away after the call,
  // so the pointers are moved to the class's own copies. A menu name given as an atom has no
  // string and stays as it is.
  c->info.lpszClassName = c->name.c_str();
  if (c->hasMenuName) c->info.lpszMenuName = c->menuName.c_str();
  c->atom = T().nextAtom++;
  T().classes.push_back(c);
  return c->atom;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The zeroed structure leaves the small icon, which WNDCLASSA lacks, null; all checks happen in
  // RegisterClassExA.
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof(ex);
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExA(&ex);
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
  if (!lpClassName) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  Lock lock(T().mutex);
  auto& classes = T().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    const WindowClass& c = **it;
    bool named = IsAtom(lpClassName)
                     ? c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(lpClassName))
                     : c.key == win32p::AnsiFoldKey(lpClassName);
    if (!named || c.info.hInstance != hInstance) continue;
    // A class stays registered while its count of windows is above zero.
    if (c.windows > 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    classes.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL WINAPI GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx) {
  if (!lpszClass || !lpwcx) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lock(T().mutex);
  std::shared_ptr<WindowClass> c = FindClass(lpszClass, hInstance);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *lpwcx = c->info;
  // The atom serves as the nonzero success value.
  return c->atom;
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
  Lock lock(T().mutex);
  Window* w = GetOrFail(hWnd);
  if (!w) return 0;
  if (!lpClassName || nMaxCount <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::string name = w->desktop ? std::string("#32769") : w->cls->name;
  // A long name is cut to leave room for the terminator: "Button" with a count of 4 gives "But"
  // and returns 3.
  size_t n = std::min(name.size(), static_cast<size_t>(nMaxCount - 1));
  std::memcpy(lpClassName, name.data(), n);
  lpClassName[n] = '\0';
  return static_cast<int>(n);
}
