// The predefined control classes ("Button", "Edit", "Static", "ListBox", "ComboBox",
// "ScrollBar") and the dialog class "#32770", registered as global classes when the library
// loads, so that CreateWindowExA finds them as on Windows; and the state block they share.
#include "controls.h"

#include <mutex>

#include "ansicase.h"

namespace win32p {
namespace controls {

// The pointer sits at offset 0 of the window's extra bytes, so a class that keeps state must
// reserve sizeof(ControlState*) there. It is null before WM_NCCREATE has stored it and again after
// WM_NCDESTROY.
ControlState* StateOf(HWND hwnd) {
  return reinterpret_cast<ControlState*>(GetWindowLongPtrA(hwnd, 0));
}

bool Lifetime(HWND hwnd, UINT msg, LRESULT& result, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    // Made before DefWindowProcA runs, so that messages sent while the creation is handled already
    // find the state block.
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new ControlState));
    result = DefWindowProcA(hwnd, msg, wParam, lParam);
    return true;
  }
  if (msg == WM_NCDESTROY) {
    delete StateOf(hwnd);
    // Cleared before DefWindowProcA runs: a message that still arrives then finds null, and
    // Answered passes it on instead of using freed memory.
    SetWindowLongPtrA(hwnd, 0, 0);
    result = DefWindowProcA(hwnd, msg, wParam, lParam);
    return true;
  }
  return false;
}

bool Answered(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result, ControlState*& state) {
  if (Lifetime(hwnd, msg, result, wParam, lParam)) return true;
  state = StateOf(hwnd);
  if (state) return false;
  result = DefWindowProcA(hwnd, msg, wParam, lParam);
  return true;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }

// The message is sent, not posted: the parent's handler has run when this returns and may have
// changed or destroyed the control, so a caller must not rely on its state pointer afterwards.
void Notify(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
               reinterpret_cast<LPARAM>(control));
}

}  // namespace controls

namespace {

using namespace controls;

struct PredefinedClass {
  WORD ordinal;
  const char* name;
  WNDPROC proc;
  int extra;
};

const PredefinedClass kClasses[] = {
    {0x0080, "Button", &ButtonProc, sizeof(ControlState*)},
    {0x0081, "Edit", &EditProc, sizeof(ControlState*)},
    {0x0082, "Static", &StaticProc, 0},
    {0x0083, "ListBox", &ListBoxProc, sizeof(ControlState*)},
    {0x0084, "ScrollBar", &ScrollBarProc, 0},
    {0x0085, "ComboBox", &ComboBoxProc, sizeof(ControlState*)},
};

// Runs parallel to kClasses: ControlKindOf uses the index of the matching class here. A class
// added or moved in one table must be added or moved in the other.
const DialogControlKind kKinds[] = {DialogControlKind::Button,  DialogControlKind::Edit,
                                    DialogControlKind::Static,  DialogControlKind::ListBox,
                                    DialogControlKind::ScrollBar, DialogControlKind::ComboBox};

void Register(const char* name, WNDPROC proc, int extra, UINT style) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClassExA(&wc);
}

// Present from the start, as Windows' own classes are.
[[maybe_unused]] const bool g_registered = (RegisterDialogClasses(), true);

}  // namespace

const char* PredefinedClassName(WORD ordinal) {
  for (const PredefinedClass& c : kClasses) {
    if (c.ordinal == ordinal) return c.name;
  }
  return nullptr;
}

void RegisterDialogClasses() {
  // Both the load of the library and the making of a dialog come through here; the flag lets the
  // first caller register and makes the others wait for it.
  static std::once_flag once;
  std::call_once(once, [] {
    // Registering may change the last error, which a caller in the middle of its own work would
    // not expect, so it is put back at the end.
    DWORD error = GetLastError();
    for (const PredefinedClass& c : kClasses) Register(c.name, c.proc, c.extra, CS_DBLCLKS | CS_PARENTDC);
    Register("#32770", &DefDlgProcA, DLGWINDOWEXTRA, CS_DBLCLKS | CS_SAVEBITS);
    SetLastError(error);
  });
}

// The class name decides, compared by its folded key, so "BUTTON" and "Button" are the same. A
// window of a class registered under another name is Other, even if it uses a predefined class's
// procedure.
DialogControlKind ControlKindOf(HWND control) {
  char name[64];
  if (!GetClassNameA(control, name, sizeof name)) return DialogControlKind::Other;
  for (size_t i = 0; i < sizeof(kClasses) / sizeof(kClasses[0]); ++i) {
    if (AnsiFoldKey(name) == AnsiFoldKey(kClasses[i].name)) return kKinds[i];
  }
  return DialogControlKind::Other;
}

}  // namespace win32p
