// The predefined control classes ("Button", "Edit", "Static", "ListBox", "ComboBox",
// "ScrollBar") and the dialog class "#32770", registered as global classes when the library
// loads, so that CreateWindowExA finds them as on Windows.
//
// The window keeps a control's text (DefWindowProcA); what else a control keeps (check state,
// text limit and selection, items) lives in a state block that the first word of its window
// data points at, made on WM_NCCREATE and freed on WM_NCDESTROY.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ansicase.h"
#include "dialogs.h"

namespace win32p {

namespace {

constexpr DWORD kDefaultEditLimit = 32767;
constexpr DWORD kSingleLineMaxLimit = 0x7FFFFFFE;
constexpr DWORD kMultiLineMaxLimit = 0xFFFFFFFF;

struct ControlState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  DWORD limit = kDefaultEditLimit;
  DWORD selStart = 0;
  DWORD selEnd = 0;
  std::vector<std::string> items;
  int current = -1;
};

ControlState* StateOf(HWND hwnd) {
  return reinterpret_cast<ControlState*>(GetWindowLongPtrA(hwnd, 0));
}

// Makes or frees the state block around the default handling of creation and destruction.
bool Lifetime(HWND hwnd, UINT msg, LRESULT& result, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new ControlState));
    result = DefWindowProcA(hwnd, msg, wParam, lParam);
    return true;
  }
  if (msg == WM_NCDESTROY) {
    delete StateOf(hwnd);
    SetWindowLongPtrA(hwnd, 0, 0);
    result = DefWindowProcA(hwnd, msg, wParam, lParam);
    return true;
  }
  return false;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }

void Notify(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
               reinterpret_cast<LPARAM>(control));
}

// --- Buttons ----------------------------------------------------------------------------------

DWORD ButtonType(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }

bool IsCheckType(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
         type == BS_3STATE || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

// Unchecks the other automatic radio buttons of the button's group (WS_GROUP starts a group).
void UncheckGroup(HWND button) {
  HWND parent = GetParent(button);
  if (!parent) return;
  std::vector<HWND> siblings;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
  auto self = std::find(siblings.begin(), siblings.end(), button);
  if (self == siblings.end()) return;
  auto first = self;
  while (first != siblings.begin() && !(StyleOf(*first) & WS_GROUP)) --first;
  auto last = self + 1;
  while (last != siblings.end() && !(StyleOf(*last) & WS_GROUP)) ++last;
  for (auto it = first; it != last; ++it) {
    if (*it != button && ControlKindOf(*it) == DialogControlKind::Button &&
        ButtonType(*it) == BS_AUTORADIOBUTTON) {
      SendMessageA(*it, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Lifetime(hwnd, msg, result, wParam, lParam)) return result;
  ControlState* state = StateOf(hwnd);
  if (!state) return DefWindowProcA(hwnd, msg, wParam, lParam);
  switch (msg) {
    case BM_CLICK: {
      if (!IsWindowEnabled(hwnd)) return 0;
      DWORD type = ButtonType(hwnd);
      if (type == BS_AUTOCHECKBOX) state->check = state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      if (type == BS_AUTO3STATE) state->check = (state->check + 1) % 3;
      if (type == BS_AUTORADIOBUTTON) {
        state->check = BST_CHECKED;
        UncheckGroup(hwnd);
      }
      Notify(hwnd, BN_CLICKED);
      return 0;
    }
    case BM_GETCHECK: return IsCheckType(ButtonType(hwnd)) ? state->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      DWORD type = ButtonType(hwnd);
      if (!IsCheckType(type)) return 0;
      UINT check = static_cast<UINT>(wParam);
      if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
      state->check = check > BST_INDETERMINATE ? BST_CHECKED : check;
      CurrentUiBackend().WindowChanged(hwnd);
      return 0;
    }
    case BM_GETSTATE: return state->check | (state->pushed ? 0x0004 : 0);
    case BM_SETSTATE: state->pushed = wParam != 0; return 0;
    case BM_SETSTYLE: {
      DWORD style = (StyleOf(hwnd) & ~static_cast<DWORD>(0xFFFF)) | LOWORD(wParam);
      SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
      return 0;
    }
    case WM_GETDLGCODE:
      switch (ButtonType(hwnd)) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_PUSHBOX: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

// --- Edit controls ------------------------------------------------------------------------------

bool MultiLine(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Lifetime(hwnd, msg, result, wParam, lParam)) return result;
  ControlState* state = StateOf(hwnd);
  if (!state) return DefWindowProcA(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_SETTEXT: {
      // A program's text is taken whole, whatever the limit.
      result = DefWindowProcA(hwnd, msg, wParam, lParam);
      state->selStart = state->selEnd = 0;
      if (!MultiLine(hwnd)) {
        Notify(hwnd, EN_UPDATE);
        Notify(hwnd, EN_CHANGE);
      }
      return result;
    }
    case EM_LIMITTEXT:
      state->limit = wParam ? static_cast<DWORD>(std::min<WPARAM>(wParam, kMultiLineMaxLimit))
                            : (MultiLine(hwnd) ? kMultiLineMaxLimit : kSingleLineMaxLimit);
      return 0;
    case EM_GETLIMITTEXT: return state->limit;
    case EM_SETSEL: {
      DWORD length = static_cast<DWORD>(GetWindowTextLengthA(hwnd));
      LONG start = static_cast<LONG>(wParam);
      LONG end = static_cast<LONG>(lParam);
      if (start < 0) {
        state->selStart = state->selEnd = std::min(state->selEnd, length);
        return TRUE;
      }
      DWORD s = std::min(static_cast<DWORD>(start), length);
      DWORD e = end < 0 ? length : std::min(static_cast<DWORD>(end), length);
      state->selStart = std::min(s, e);
      state->selEnd = std::max(s, e);
      return TRUE;
    }
    case EM_GETSEL: {
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = state->selStart;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = state->selEnd;
      return MAKELONG(std::min<DWORD>(state->selStart, 0xFFFF), std::min<DWORD>(state->selEnd, 0xFFFF));
    }
    case EM_REPLACESEL: {
      // What a person types or pastes: cut to the limit.
      std::string text = WindowTextOf(hwnd);
      DWORD start = std::min<DWORD>(state->selStart, static_cast<DWORD>(text.size()));
      DWORD end = std::min<DWORD>(state->selEnd, static_cast<DWORD>(text.size()));
      std::string inserted = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      size_t room = state->limit - std::min<size_t>(state->limit, text.size() - (end - start));
      bool cut = inserted.size() > room;
      if (cut) inserted.resize(room);
      text = text.substr(0, start) + inserted + text.substr(end);
      DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
      state->selStart = state->selEnd = start + static_cast<DWORD>(inserted.size());
      Notify(hwnd, EN_UPDATE);
      Notify(hwnd, EN_CHANGE);
      if (cut) Notify(hwnd, EN_MAXTEXT);
      return 0;
    }
    case EM_SETREADONLY: {
      DWORD style = StyleOf(hwnd);
      style = wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
      SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
      return TRUE;
    }
    case WM_SETFOCUS: Notify(hwnd, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: Notify(hwnd, EN_KILLFOCUS); return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
             (MultiLine(hwnd) ? DLGC_WANTALLKEYS : 0);
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

// --- Static controls --------------------------------------------------------------------------

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      LRESULT result = DefWindowProcA(hwnd, msg, wParam, lParam);
      DialogControlTextChanged(hwnd);
      return result;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

// --- List boxes and combo boxes: a list of texts with one current item -------------------------

enum class ItemOp { Add, Insert, Delete, Reset, SetCurrent, GetCurrent, GetText, GetTextLength, Count, FindExact };

LRESULT Items(ControlState& state, ItemOp op, WPARAM wParam, LPARAM lParam, bool sorted) {
  const int count = static_cast<int>(state.items.size());
  const int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
  switch (op) {
    case ItemOp::Add:
    case ItemOp::Insert: {
      std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      int at = count;
      if (op == ItemOp::Insert && index >= 0) {
        if (index > count) return LB_ERR;
        at = index;
      } else if (op == ItemOp::Add && sorted) {
        std::string key = AnsiFoldKey(text.c_str());
        at = 0;
        while (at < count && AnsiFoldKey(state.items[static_cast<size_t>(at)].c_str()) <= key) ++at;
      }
      state.items.insert(state.items.begin() + at, text);
      if (state.current >= at) ++state.current;
      return at;
    }
    case ItemOp::Delete:
      if (index < 0 || index >= count) return LB_ERR;
      state.items.erase(state.items.begin() + index);
      if (state.current == index) state.current = -1;
      if (state.current > index) --state.current;
      return count - 1;
    case ItemOp::Reset:
      state.items.clear();
      state.current = -1;
      return 0;
    case ItemOp::SetCurrent:
      state.current = (index >= 0 && index < count) ? index : -1;
      return state.current < 0 && index != -1 ? LB_ERR : state.current;
    case ItemOp::GetCurrent: return state.current < 0 ? LB_ERR : state.current;
    case ItemOp::GetText: {
      if (index < 0 || index >= count || !lParam) return LB_ERR;
      const std::string& text = state.items[static_cast<size_t>(index)];
      std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
      return static_cast<LRESULT>(text.size());
    }
    case ItemOp::GetTextLength:
      if (index < 0 || index >= count) return LB_ERR;
      return static_cast<LRESULT>(state.items[static_cast<size_t>(index)].size());
    case ItemOp::Count: return count;
    case ItemOp::FindExact: {
      if (!lParam || count == 0) return LB_ERR;
      std::string key = AnsiFoldKey(reinterpret_cast<LPCSTR>(lParam));
      int start = index < 0 || index >= count ? 0 : index + 1;
      for (int i = 0; i < count; ++i) {
        int at = (start + i) % count;
        if (AnsiFoldKey(state.items[static_cast<size_t>(at)].c_str()) == key) return at;
      }
      return LB_ERR;
    }
  }
  return LB_ERR;
}

bool ListOp(UINT msg, ItemOp& op) {
  switch (msg) {
    case LB_ADDSTRING: op = ItemOp::Add; return true;
    case LB_INSERTSTRING: op = ItemOp::Insert; return true;
    case LB_DELETESTRING: op = ItemOp::Delete; return true;
    case LB_RESETCONTENT: op = ItemOp::Reset; return true;
    case LB_SETCURSEL: op = ItemOp::SetCurrent; return true;
    case LB_GETCURSEL: op = ItemOp::GetCurrent; return true;
    case LB_GETTEXT: op = ItemOp::GetText; return true;
    case LB_GETTEXTLEN: op = ItemOp::GetTextLength; return true;
    case LB_GETCOUNT: op = ItemOp::Count; return true;
    case LB_FINDSTRINGEXACT: op = ItemOp::FindExact; return true;
    default: return false;
  }
}

bool ComboOp(UINT msg, ItemOp& op) {
  switch (msg) {
    case CB_ADDSTRING: op = ItemOp::Add; return true;
    case CB_INSERTSTRING: op = ItemOp::Insert; return true;
    case CB_DELETESTRING: op = ItemOp::Delete; return true;
    case CB_RESETCONTENT: op = ItemOp::Reset; return true;
    case CB_SETCURSEL: op = ItemOp::SetCurrent; return true;
    case CB_GETCURSEL: op = ItemOp::GetCurrent; return true;
    case CB_GETLBTEXT: op = ItemOp::GetText; return true;
    case CB_GETLBTEXTLEN: op = ItemOp::GetTextLength; return true;
    case CB_GETCOUNT: op = ItemOp::Count; return true;
    case CB_FINDSTRINGEXACT: op = ItemOp::FindExact; return true;
    default: return false;
  }
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Lifetime(hwnd, msg, result, wParam, lParam)) return result;
  ControlState* state = StateOf(hwnd);
  ItemOp op;
  if (state && ListOp(msg, op)) {
    return Items(*state, op, wParam, lParam, (StyleOf(hwnd) & LBS_SORT) != 0);
  }
  if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Lifetime(hwnd, msg, result, wParam, lParam)) return result;
  ControlState* state = StateOf(hwnd);
  ItemOp op;
  if (state && ComboOp(msg, op)) {
    result = Items(*state, op, wParam, lParam, (StyleOf(hwnd) & CBS_SORT) != 0);
    // The selection field shows the current item.
    if (op == ItemOp::SetCurrent || op == ItemOp::Reset) {
      const char* text = state->current >= 0 ? state->items[static_cast<size_t>(state->current)].c_str() : "";
      DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    return result;
  }
  if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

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
  static std::once_flag once;
  std::call_once(once, [] {
    DWORD error = GetLastError();
    for (const PredefinedClass& c : kClasses) Register(c.name, c.proc, c.extra, CS_DBLCLKS | CS_PARENTDC);
    Register("#32770", &DefDlgProcA, DLGWINDOWEXTRA, CS_DBLCLKS | CS_SAVEBITS);
    SetLastError(error);
  });
}

DialogControlKind ControlKindOf(HWND control) {
  char name[64];
  if (!GetClassNameA(control, name, sizeof name)) return DialogControlKind::Other;
  for (size_t i = 0; i < sizeof(kClasses) / sizeof(kClasses[0]); ++i) {
    if (AnsiFoldKey(name) == AnsiFoldKey(kClasses[i].name)) return kKinds[i];
  }
  return DialogControlKind::Other;
}

}  // namespace win32p
