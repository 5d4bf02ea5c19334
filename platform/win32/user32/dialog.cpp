// Dialog boxes: windows made from templates, DefDlgProcA, modeless and modal dialogs, dialog
// items and units.
//
// A dialog's window data holds what Windows keeps there (DWLP_MSGRESULT, DWLP_DLGPROC,
// DWLP_USER); the rest of its state (modal, ended and the result, the disabled owner, the default
// button, the saved focus, the font's base units, whether the back end shows it) is kept here by
// window handle. No lock is held while a procedure runs.
//
// Where a dialog goes: DS_CENTER centres it in the work area, as Windows centres in the work area
// of the owner's monitor (there is one monitor); otherwise its position is in the owner's client
// coordinates (screen coordinates with DS_ABSALIGN or without an owner). A top-level dialog is
// then moved into the work area where it fits. Dialog menus are not made.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "dialogs.h"
#include "lasterror.h"
#include "procguard.h"
#include "win32personality.h"

namespace win32p {

namespace {

// Templates given by address carry no size; reading stops where the template says.
constexpr size_t kUnsizedTemplate = static_cast<size_t>(-1) / 4;

// Create adds the entry once CreateWindowExA has returned, and WM_NCDESTROY removes it. Messages
// that arrive during the window's own creation therefore find no entry.
struct DialogState {
  bool modal = false;
  bool initialised = false;  // WM_INITDIALOG has returned
  bool opened = false;       // the back end shows it
  bool ended = false;
  INT_PTR result = 0;
  HWND disabledOwner = nullptr;  // the owner that a modal dialog disabled
  int defaultId = 0;
  HWND savedFocus = nullptr;
  SIZE base{8, 16};
};

// Guards g_dialogs and the states in it. It is not recursive, so code that holds it must not send
// messages or call a window function that does.
std::mutex g_mutex;
std::map<HWND, DialogState> g_dialogs;

// Runs f on the dialog's state under the lock, or returns false without running it when there is
// no entry. f should just read or set fields: calling WithState or a window procedure from inside
// it would deadlock.
template <typename F>
bool WithState(HWND dialog, F f) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_dialogs.find(dialog);
  if (it == g_dialogs.end()) return false;
  f(it->second);
  return true;
}

// A window without an entry gives a default state: not modal, not opened, not ended, result 0.
// Callers rely on this instead of testing for the entry first.
DialogState StateCopy(HWND dialog) {
  DialogState copy;
  WithState(dialog, [&copy](DialogState& s) { copy = s; });
  return copy;
}

// MulDiv's rounding: halves away from zero.
int Scale(int value, int numerator, int denominator) {
  // The product is taken in 64 bits so that it cannot overflow. Scale(7, 6, 4) is (42 + 2) / 4 =
  // 11 for 10.5, and Scale(-7, 6, 4) is (-42 - 2) / 4 = -11.
  long long product = static_cast<long long>(value) * numerator;
  long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

// A label as shown: "&&" is an ampersand, a single '&' marks the next letter and is not shown.
std::string StripMarks(const std::string& text) {
  // "Save && E&xit" becomes "Save & Exit". A single '&' at the very end has no letter to mark and
  // is dropped as well.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }

bool IsTextStatic(DWORD style) {
  switch (style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: return true;
    default: return false;
  }
}

bool IsCheckButton(DWORD style) {
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON: return true;
    default: return false;
  }
}

// Takes a snapshot of the control for the back end. It sends messages to the control, so it must
// not be called with g_mutex held.
DialogControlView ViewOfControl(HWND control) {
  DialogControlView v{};
  v.hwnd = control;
  v.id = GetDlgCtrlID(control);
  v.kind = ControlKindOf(control);
  char name[256];
  if (GetClassNameA(control, name, sizeof name)) v.className = AnsiToUtf8(name);
  v.style = StyleOf(control);
  std::string text = WindowTextOf(control);
  v.enabled = IsWindowEnabled(control) != FALSE;
  // The control's own style bit, not IsWindowVisible, which would also be false for the controls
  // of a dialog that is still hidden.
  v.visible = (v.style & WS_VISIBLE) != 0;
  switch (v.kind) {
    case DialogControlKind::Static:
      v.showsText = IsTextStatic(v.style);
      if (!(v.style & SS_NOPREFIX)) text = StripMarks(text);
      break;
    case DialogControlKind::Button:
      v.isDefault = (v.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
      // The check state is asked for just from check and radio types; a push button is reported as
      // unchecked.
      v.checked = IsCheckButton(v.style) && SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
      text = StripMarks(text);
      break;
    // An edit's text is what was typed, so its ampersands are kept as they are.
    case DialogControlKind::Edit: v.readOnly = (v.style & ES_READONLY) != 0; break;
    default: break;
  }
  v.text = AnsiToUtf8(text);
  return v;
}

// The first child of the dialog with this identifier.
HWND FindItem(HWND dialog, int id) {
  // Walks direct children in sibling order, so of several controls with one identifier the first
  // wins. Null is returned without setting an error; GetDlgItem adds that.
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(c) == id) return c;
  }
  return nullptr;
}

bool IsTabStop(HWND control) {
  DWORD style = StyleOf(control);
  return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Shows the dialog to the person once it is initialised and visible.
void Open(HWND dialog) {
  bool open = false;
  WithState(dialog, [&open](DialogState& s) {
    // The flag is set under the lock, before the back end is called. A second show notice that
    // arrives meanwhile finds it set and does not announce the dialog twice.
    if (s.initialised && !s.opened) open = s.opened = true;
  });
  if (!open) return;
  if (!IsWindowVisible(dialog)) {
    // Taken back so that a later show can still open the dialog.
    WithState(dialog, [](DialogState& s) { s.opened = false; });
    return;
  }
  CurrentUiBackend().DialogOpened(ViewOfDialog(dialog));
}

bool IsDescendantOf(HWND dialog, HWND hwnd) { return hwnd && IsChild(dialog, hwnd); }

void RestoreFocus(HWND dialog) {
  HWND saved = StateCopy(dialog).savedFocus;
  // The saved control may have been destroyed or moved elsewhere since; the first tab stop takes
  // its place.
  if (!saved || !IsWindow(saved) || !IsDescendantOf(dialog, saved)) {
    saved = GetNextDlgTabItem(dialog, nullptr, FALSE);
  }
  // Leaving the focus alone when it is already right avoids needless focus messages, which could
  // lead back here.
  if (saved && saved != GetFocus()) SetFocus(saved);
}

// The identifier is exchanged under the lock, but the buttons are restyled after its release,
// because BM_SETSTYLE runs a window procedure.
void SetDefaultId(HWND dialog, int id) {
  int old = 0;
  WithState(dialog, [&](DialogState& s) {
    old = s.defaultId;
    s.defaultId = id;
  });
  auto restyle = [](HWND button, DWORD type) {
    if (!button || ControlKindOf(button) != DialogControlKind::Button) return;
    DWORD current = StyleOf(button) & BS_TYPEMASK;
    // Just the two push button types are exchanged. A check box or another button type named as
    // the default keeps its type.
    if (current == BS_PUSHBUTTON || current == BS_DEFPUSHBUTTON) SendMessageA(button, BM_SETSTYLE, type, TRUE);
  };
  // Setting the same identifier again skips this step, so the button does not briefly lose its
  // default look.
  if (old && old != id) restyle(FindItem(dialog, old), BS_PUSHBUTTON);
  if (id) restyle(FindItem(dialog, id), BS_DEFPUSHBUTTON);
}

// What DefDlgProcA does when the dialog procedure leaves a message to it.
LRESULT DefaultHandling(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE: {
      // As the Cancel button: the procedure decides whether the dialog goes.
      HWND cancel = FindItem(dialog, IDCANCEL);
      // A missing Cancel button still posts IDCANCEL, with a null control handle; a disabled one
      // blocks closing. The command is posted, so WM_CLOSE returns before the procedure sees it.
      if (!cancel || IsWindowEnabled(cancel)) {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      }
      return 0;
    }
    case WM_SETTEXT: {
      LRESULT result = DefWindowProcA(dialog, msg, wParam, lParam);
      // Before the dialog is opened the back end knows nothing of it; the view given to
      // DialogOpened will carry the new caption.
      if (result && StateCopy(dialog).opened) {
        CurrentUiBackend().DialogCaptionChanged(dialog, AnsiToUtf8(WindowTextOf(dialog)));
      }
      return result;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Remembered so that RestoreFocus returns to the same control on the next activation.
        // Focus outside the dialog leaves the earlier value in place.
        if (IsDescendantOf(dialog, focus)) WithState(dialog, [focus](DialogState& s) { s.savedFocus = focus; });
      } else {
        RestoreFocus(dialog);
      }
      return 0;
    case WM_SETFOCUS: RestoreFocus(dialog); return 0;
    case DM_GETDEFID: {
      int id = StateCopy(dialog).defaultId;
      // The identifier goes in the low word and DC_HASDEFID in the high word, which is how
      // PressDialogEnter tells an identifier from "none". Identifier 0 counts as none.
      return id ? MAKELONG(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: SetDefaultId(dialog, static_cast<int>(LOWORD(wParam))); return TRUE;
    case WM_NEXTDLGCTL: {
      // With a nonzero low word in lParam, wParam is the control's handle; otherwise wParam is a
      // direction, nonzero for the previous tab stop.
      HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                 : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      if (!next || !IsDescendantOf(dialog, next)) return 0;
      SetFocus(next);
      // An edit control reached this way has its whole text selected, ready to be typed over.
      if (IsWindow(next) && (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)) {
        SendMessageA(next, EM_SETSEL, 0, -1);
      }
      return 0;
    }
    case WM_INITDIALOG:
    case WM_COMMAND: return 0;
    default: return DefWindowProcA(dialog, msg, wParam, lParam);
  }
}

// Messages whose answer is the procedure's own return value instead of DWLP_MSGRESULT.
bool AnswersDirectly(UINT msg) {
  return msg == WM_INITDIALOG || (msg >= 0x0132 && msg <= 0x0138) /* WM_CTLCOLOR... */ ||
         msg == 0x0037 /* WM_QUERYDRAGICON */ || msg == 0x0039 /* WM_COMPAREITEM */ ||
         msg == 0x002E /* WM_VKEYTOITEM */ || msg == 0x002F /* WM_CHARTOITEM */;
}

// DefDlgProcA calls this after the dialog procedure and the default handling, whichever of them
// answered, so a procedure that claims these messages does not stop the state from being kept.
void Bookkeeping(HWND dialog, UINT msg, LPARAM lParam) {
  switch (msg) {
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (pos && (pos->flags & SWP_SHOWWINDOW)) Open(dialog);
      break;
    }
    case WM_DESTROY: {
      bool opened = false;
      WithState(dialog, [&opened](DialogState& s) {
        opened = s.opened;
        // Cleared under the lock, so the close is announced once, and not at all for a dialog that
        // was never shown to the back end. The window still exists here and its caption can be
        // read.
        s.opened = false;
      });
      if (opened) CurrentUiBackend().DialogClosed(dialog, AnsiToUtf8(WindowTextOf(dialog)));
      break;
    }
    case WM_NCDESTROY: {
      HWND owner = nullptr;
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_dialogs.find(dialog);
        if (it == g_dialogs.end()) break;
        // Copied out because the entry is erased here, while EnableWindow has to wait until the
        // lock is released: it sends messages.
        owner = it->second.disabledOwner;
        g_dialogs.erase(it);
      }
      // A modal dialog destroyed without EndDialog still gives its owner back.
      if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
      break;
    }
    default: break;
  }
}

HWND FailNull(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// Makes the dialog, its controls, and runs WM_INITDIALOG; shows a modeless dialog with WS_VISIBLE.
HWND Create(HINSTANCE instance, const unsigned char* data, size_t size, HWND parent, DLGPROC proc,
            LPARAM param, bool modal) {
  // Needed when a dialog is made before this library's static initialisation has run; later calls
  // do nothing.
  RegisterDialogClasses();
  if (parent && !IsWindow(parent)) return FailNull(ERROR_INVALID_WINDOW_HANDLE);
  DialogTemplate t;
  if (!ParseDialogTemplate(data, size, t)) return FailNull(ERROR_INVALID_DATA);

  DWORD style = t.style;
  DWORD exStyle = t.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTROL) {
    style &= ~static_cast<DWORD>(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  // A modal dialog must be an owned top-level window: GW_OWNER below would find no owner for a
  // child, and nothing would be disabled.
  if (modal) style &= ~static_cast<DWORD>(WS_CHILD);
  const bool child = (style & WS_CHILD) != 0;

  UiBackend& ui = CurrentUiBackend();
  int points = t.pointSize == 0x7FFF ? 8 : t.pointSize;  // 0x7FFF: the message box font
  SIZE base = t.hasFont ? ui.DialogBaseUnits(t.typeface, points) : ui.DialogBaseUnits("", 0);
  // The template gives the client area in dialog units: quarters of the base width across, eighths
  // of the base height down. With a base of 8 by 16, 200 by 100 units are 400 by 200 pixels, which
  // AdjustWindowRectEx then grows by the frame.
  RECT frame{0, 0, Scale(t.cx, base.cx, 4), Scale(t.cy, base.cy, 8)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  POINT pos{Scale(t.x, base.cx, 4), Scale(t.y, base.cy, 8)};
  if (!child) {
    RECT work = ui.WorkArea();
    if (style & DS_CENTER) {
      pos.x = work.left + ((work.right - work.left) - width) / 2;
      pos.y = work.top + ((work.bottom - work.top) - height) / 2;
    } else if (parent && !(style & DS_ABSALIGN)) {
      ClientToScreen(parent, &pos);
    }
    // The left and top edges win when the dialog is larger than the work area. With a work area
    // from 0 to 800, a width of 1000 and x = 50, the minimum is -200 and the maximum then gives 0.
    pos.x = std::max(std::min<LONG>(pos.x, work.right - width), work.left);
    pos.y = std::max(std::min<LONG>(pos.y, work.bottom - height), work.top);
  }

  std::string className = t.windowClass.text.empty() ? std::string("#32770") : t.windowClass.text;
  LPCSTR classArg = t.windowClass.isOrdinal ? MAKEINTATOM(t.windowClass.ordinal) : className.c_str();
  // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
  // WM_INITDIALOG has run. The template's own style is consulted for it at the end.
  HWND dialog = CreateWindowExA(exStyle, classArg, t.caption.c_str(), style & ~static_cast<DWORD>(WS_VISIBLE),
                                pos.x, pos.y, width, height, parent, nullptr, instance, nullptr);
  if (!dialog) return nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The entry must exist before WM_INITDIALOG, since the procedure may call MapDialogRect,
    // EndDialog or DM_SETDEFID from there.
    DialogState& s = g_dialogs[dialog];
    s.modal = modal;
    s.base = base;
  }
  // Until this line DefDlgProcA finds no dialog procedure and gives the creation messages its
  // default handling. The dialog procedure is first called after it.
  SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (modal) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    // An owner that was already disabled is not recorded, so the end of this dialog does not
    // enable a window that someone else disabled.
    if (owner && IsWindowEnabled(owner)) {
      WithState(dialog, [owner](DialogState& s) { s.disabledOwner = owner; });
      EnableWindow(owner, FALSE);
    }
  }

  for (const DialogItemTemplate& item : t.items) {
    std::string itemClass = item.windowClass.text;
    if (item.windowClass.isOrdinal) {
      const char* name = PredefinedClassName(item.windowClass.ordinal);
      // An ordinal that names no predefined class leaves the name empty, which counts below as a
      // control that could not be made.
      itemClass = name ? name : "";
    }
    LPCSTR title = item.title.isOrdinal ? MAKEINTRESOURCEA(item.title.ordinal) : item.title.text.c_str();
    DWORD itemStyle = (item.style | WS_CHILD) & ~static_cast<DWORD>(WS_POPUP);
    HWND control = itemClass.empty()
                       ? nullptr
                       : CreateWindowExA(item.exStyle | WS_EX_NOPARENTNOTIFY, itemClass.c_str(), title, itemStyle,
                                         Scale(item.x, base.cx, 4), Scale(item.y, base.cy, 8),
                                         Scale(item.cx, base.cx, 4), Scale(item.cy, base.cy, 8), dialog,
                                         reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), instance,
                                         const_cast<unsigned char*>(item.creationData));
    if (!control) {
      if (itemClass.empty()) SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      // With DS_NOFAILCREATE the dialog is made without the control that failed.
      if (style & DS_NOFAILCREATE) continue;
      // Read before DestroyWindow, which may change it. Destroying the dialog also removes its
      // state and enables the owner again, through WM_NCDESTROY.
      DWORD error = GetLastError();
      if (IsWindow(dialog)) DestroyWindow(dialog);
      return FailNull(error);
    }
    if (ControlKindOf(control) == DialogControlKind::Button && (itemStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      WithState(dialog, [&item](DialogState& s) {
        // The first default push button in the template wins; later ones do not replace it.
        if (!s.defaultId) s.defaultId = static_cast<int>(item.id);
      });
    }
  }

  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // The answer tells whether the procedure leaves the focus to the dialog: on nonzero, the first
  // tab stop is saved as the control to focus at activation. On zero, no choice is recorded here.
  LRESULT focusFirst = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The procedure may destroy the dialog while it initialises; there is no window left to return
  // then.
  if (!IsWindow(dialog)) return FailNull(ERROR_INVALID_WINDOW_HANDLE);
  WithState(dialog, [&](DialogState& s) {
    // Must be set before ShowWindow: Open is reached from the WM_WINDOWPOSCHANGED that showing
    // causes, and ignores a dialog that is not initialised.
    s.initialised = true;
    if (focusFirst && first && IsWindow(first)) s.savedFocus = first;
  });
  if (!modal && (t.style & WS_VISIBLE)) {
    ShowWindow(dialog, SW_SHOWNORMAL);
  } else if (IsWindowVisible(dialog)) {
    Open(dialog);  // the procedure showed it while it initialised
  }
  return IsWindow(dialog) ? dialog : FailNull(ERROR_INVALID_WINDOW_HANDLE);
}

// Posted messages first; false when WM_QUIT came (it is posted again for the caller's loop).
bool Pump(HWND dialog) {
  MSG msg;
  // The null window takes the messages of all the thread's windows, so the rest of the program
  // keeps working while a modal dialog is up.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    // Tested for each message, because an earlier one may have destroyed the dialog. Messages the
    // dialog does not take are dispatched in the ordinary way.
    if (!IsWindow(dialog) || !IsDialogMessageA(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return true;
}

// A dialog destroyed without EndDialog counts as ended too; otherwise RunModal would wait on a
// window that is gone.
bool Ended(HWND dialog) { return !IsWindow(dialog) || StateCopy(dialog).ended; }

INT_PTR RunModal(HINSTANCE instance, const unsigned char* data, size_t size, HWND parent, DLGPROC proc,
                 LPARAM param) {
  if (parent && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    // An invalid parent gives 0, while a dialog that could not be made gives -1 below.
    return 0;
  }
  // The owner must be a top-level window: for a control or child window given as parent, the whole
  // window around it is disabled.
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  HWND dialog = Create(instance, data, size, owner, proc, param, true);
  if (!dialog) return -1;
  // A procedure may call EndDialog already in WM_INITDIALOG; such a dialog is not shown here and
  // the loop is skipped.
  if (!Ended(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
  UiBackend& ui = CurrentUiBackend();
  while (!Ended(dialog)) {
    if (!Pump(dialog)) {
      // Quitting ends the dialog with result 0. Pump has posted WM_QUIT again, so the caller's own
      // loop ends as well.
      EndDialog(dialog, 0);
      break;
    }
    if (Ended(dialog)) break;
    // A back end that reads no actions delivers input as messages: wait for some, then let Pump
    // handle them on the next turn.
    if (!ui.DialogReadsActions()) {
      ui.AwaitDialogInput(dialog);
      continue;
    }
    std::string line;
    // The view is built anew for each action, so it shows the effect of the previous one.
    if (ui.ReadDialogAction(ViewOfDialog(dialog), line)) {
      PerformDialogAction(dialog, line);
      continue;
    }
    // The end of the input is Escape; a procedure that ignores it is ended all the same.
    PressDialogEscape(dialog);
    // Pumping first lets the procedure finish anything it posted in answer to Cancel. If WM_QUIT
    // turns up here, the next turn of the loop finds it again and ends the dialog with 0.
    if (Pump(dialog) && !Ended(dialog)) EndDialog(dialog, IDCANCEL);
  }
  // Copied before DestroyWindow, since WM_NCDESTROY erases the entry. If the window is already
  // gone, the copy is a default state and the result is 0.
  DialogState state = StateCopy(dialog);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return state.result;
}

// Null means failure, and size is then left untouched. The returned bytes belong to the loaded
// module and are not freed by the caller.
const unsigned char* TemplateResource(HINSTANCE instance, LPCSTR name, size_t& size) {
  HMODULE module = reinterpret_cast<HMODULE>(instance);
  HRSRC resource = FindResourceA(module, name, RT_DIALOG);
  if (!resource) return nullptr;
  HGLOBAL loaded = LoadResource(module, resource);
  if (!loaded) return nullptr;
  size = SizeofResource(module, resource);
  return static_cast<const unsigned char*>(LockResource(loaded));
}

}  // namespace

// --- Services of the dialog manager's parts -------------------------------------------------------

std::string WindowTextOf(HWND window) {
  int length = GetWindowTextLengthA(window);
  if (length <= 0) return std::string();
  // One character more than the length, for the terminator that GetWindowTextA writes; the resize
  // below cuts it off and also copes with a text that has become shorter.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int copied = GetWindowTextA(window, &text[0], length + 1);
  text.resize(static_cast<size_t>(std::max(copied, 0)));
  return text;
}

bool IsManagedDialog(HWND dialog) {
  // The empty function turns WithState into a plain test for an entry.
  return WithState(dialog, [](DialogState&) {});
}

// Controls are listed in sibling order, the order in which FindItem and GetNextDlgTabItem also
// walk them. It sends messages, so the lock must not be held.
DialogView ViewOfDialog(HWND dialog) {
  DialogView view;
  view.dialog = dialog;
  view.modal = StateCopy(dialog).modal;
  view.caption = AnsiToUtf8(WindowTextOf(dialog));
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    view.controls.push_back(ViewOfControl(c));
  }
  return view;
}

void DialogControlTextChanged(HWND control) {
  HWND dialog = GetParent(control);
  // Changes made before the dialog is opened, as in WM_INITDIALOG, are not announced: the view
  // passed to DialogOpened holds them already.
  if (!dialog || !StateCopy(dialog).opened) return;
  DialogControlView view = ViewOfControl(control);
  if (view.showsText) CurrentUiBackend().DialogStaticChanged(dialog, view);
}

void PressDialogEnter(HWND dialog) {
  HWND focus = GetFocus();
  if (IsDescendantOf(dialog, focus)) {
    LRESULT code = SendMessageA(focus, WM_GETDLGCODE, 0, 0);
    // A focused push button is clicked in place of the default button. If it is disabled, Enter
    // does nothing and does not fall through to the default.
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      if (IsWindowEnabled(focus)) SendMessageA(focus, BM_CLICK, 0, 0);
      return;
    }
  }
  LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
  // Without a default identifier Enter means IDOK. When no control has the identifier, the command
  // is still sent, with a null handle.
  int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
  HWND button = FindItem(dialog, id);
  if (!button || IsWindowEnabled(button)) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  }
}

// The command is sent, unlike the one WM_CLOSE posts, so the procedure has answered when this
// returns. RunModal depends on that when its input ends.
void PressDialogEscape(HWND dialog) {
  HWND cancel = FindItem(dialog, IDCANCEL);
  if (!cancel || IsWindowEnabled(cancel)) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  }
}

}  // namespace win32p

using namespace win32p;

// =============================================================================================
// The dialog procedure's frame
// =============================================================================================

LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  bool handled = false;
  if (auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hDlg, DWLP_DLGPROC))) {
    // Cleared so that a procedure which returns TRUE without setting a result answers 0 and not
    // the value left by an earlier message.
    SetWindowLongPtrA(hDlg, DWLP_MSGRESULT, 0);
    INT_PTR answer = 0;
    // A procedure that throws has left the message to the default handling.
    if (!CallProcedure(hDlg, Msg, [&] { answer = proc(hDlg, Msg, wParam, lParam); })) answer = 0;
    if (answer) {
      handled = true;
      // The procedure may have destroyed the dialog, and then there is no window data left to
      // read.
      result = AnswersDirectly(Msg) ? answer : (IsWindow(hDlg) ? GetWindowLongPtrA(hDlg, DWLP_MSGRESULT) : 0);
    }
  }
  if (!handled && IsWindow(hDlg)) result = DefaultHandling(hDlg, Msg, wParam, lParam);
  Bookkeeping(hDlg, Msg, lParam);
  return result;
}

// =============================================================================================
// Making and ending dialogs
// =============================================================================================

HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  size_t size = 0;
  const unsigned char* data = TemplateResource(hInstance, lpTemplateName, size);
  if (!data) return nullptr;
  return Create(hInstance, data, size, hWndParent, lpDialogFunc, dwInitParam, false);
}

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate,
                                       HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  if (!lpTemplate) return FailNull(ERROR_INVALID_PARAMETER);
  // The size passed is an upper bound that no template reaches; the caller must supply a complete
  // template.
  return Create(hInstance, reinterpret_cast<const unsigned char*>(lpTemplate), kUnsizedTemplate,
                hWndParent, lpDialogFunc, dwInitParam, false);
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                               DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  size_t size = 0;
  const unsigned char* data = TemplateResource(hInstance, lpTemplateName, size);
  if (!data) return -1;
  return RunModal(hInstance, data, size, hWndParent, lpDialogFunc, dwInitParam);
}

INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate,
                                       HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  if (!hDialogTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return RunModal(hInstance, reinterpret_cast<const unsigned char*>(hDialogTemplate), kUnsizedTemplate,
                  hWndParent, lpDialogFunc, dwInitParam);
}

// Does not destroy the dialog: it records the result and hides the window. RunModal's loop then
// sees the flag, destroys the window and returns the result, so the procedure can go on using its
// handle until it returns.
BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  if (!IsWindow(hDlg)) return win32p::Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  HWND owner = nullptr;
  WithState(hDlg, [&](DialogState& s) {
    s.ended = true;
    s.result = nResult;
    owner = s.disabledOwner;
    // Cleared because this call enables the owner itself; WM_NCDESTROY then finds nothing to give
    // back.
    s.disabledOwner = nullptr;
  });
  // The owner first, so that it takes the activation back when the dialog hides.
  if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
  ShowWindow(hDlg, SW_HIDE);
  return TRUE;
}

// =============================================================================================
// Keyboard input
// =============================================================================================

BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg) {
  if (!hDlg || !lpMsg || !IsWindow(hDlg)) return FALSE;
  // FALSE tells the caller that the message is not the dialog's and still has to be dispatched by
  // the caller.
  if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;
  if (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_CHAR) {
    LRESULT code = lpMsg->hwnd ? SendMessageA(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam,
                                              reinterpret_cast<LPARAM>(lpMsg))
                               : 0;
    // A control that wants all keys gets Enter, Escape and Tab itself through the dispatch below.
    if (!(code & DLGC_WANTALLKEYS)) {
      WPARAM key = lpMsg->wParam;
      if (lpMsg->message == WM_CHAR) {
        // These keys act on WM_KEYDOWN; their characters are swallowed so that the control does
        // not take them as text. Tab passes when the control asks for it.
        if (key == '\r' || key == 0x1B || (key == '\t' && !(code & DLGC_WANTTAB))) return TRUE;
      } else if (key == VK_RETURN) {
        PressDialogEnter(hDlg);
        return TRUE;
      } else if (key == VK_ESCAPE) {
        PressDialogEscape(hDlg);
        return TRUE;
      } else if (key == VK_TAB && !(code & DLGC_WANTTAB)) {
        SendMessageA(hDlg, WM_NEXTDLGCTL, 0, 0);
        return TRUE;
      }
    }
  }
  TranslateMessage(lpMsg);
  DispatchMessageA(lpMsg);
  // TRUE also covers messages dispatched here, so the caller must not dispatch them again.
  return TRUE;
}

// =============================================================================================
// Units and items
// =============================================================================================

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  if (!IsWindow(hDlg)) return win32p::Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
  SIZE base{};
  // The base units are those of the dialog's own font, as kept by Create. With 8 by 16, a right
  // edge of 50 becomes 100 and a bottom edge of 14 becomes 28.
  if (!WithState(hDlg, [&base](DialogState& s) { base = s.base; })) {
    return win32p::Fail(ERROR_WINDOW_NOT_DIALOG, FALSE);
  }
  if (!lpRect) return win32p::Fail(ERROR_INVALID_PARAMETER, FALSE);
  lpRect->left = Scale(lpRect->left, base.cx, 4);
  lpRect->right = Scale(lpRect->right, base.cx, 4);
  lpRect->top = Scale(lpRect->top, base.cy, 8);
  lpRect->bottom = Scale(lpRect->bottom, base.cy, 8);
  return TRUE;
}

// These are the units of the default font, width in the low word. A dialog with its own font may
// differ, so its coordinates go through MapDialogRect.
LONG WINAPI GetDialogBaseUnits(void) {
  SIZE base = CurrentUiBackend().DialogBaseUnits("", 0);
  return MAKELONG(base.cx, base.cy);
}

HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  if (!IsWindow(hDlg)) return FailNull(ERROR_INVALID_WINDOW_HANDLE);
  HWND item = FindItem(hDlg, nIDDlgItem);
  return item ? item : FailNull(ERROR_CONTROL_ID_NOT_FOUND);
}

int WINAPI GetDlgCtrlID(HWND hWnd) { return static_cast<int>(GetWindowLongPtrA(hWnd, GWLP_ID)); }

BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SetWindowTextA(item, lpString) : FALSE;
}

UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
  // Emptied first, so that a missing control leaves an empty string and not the buffer's old
  // contents.
  if (lpString && cchMax > 0) lpString[0] = '\0';
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) return 0;
  return static_cast<UINT>(GetWindowTextA(item, lpString, cchMax));
}

LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  // A missing control gives 0, which can also be a control's real answer; the last error set by
  // GetDlgItem tells which control lookup failed.
  return item ? SendMessageA(item, Msg, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  // The longest text, "-2147483648", needs 12 characters with its terminator.
  char text[16];
  if (bSigned) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(uValue));
  } else {
    std::snprintf(text, sizeof text, "%u", uValue);
  }
  return SetDlgItemTextA(hDlg, nIDDlgItem, text);
}

UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  // Every early return gives 0 with this still FALSE, which is how a caller tells a failure from a
  // control that holds "0".
  if (lpTranslated) *lpTranslated = FALSE;
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) return 0;
  std::string text = WindowTextOf(item);
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = false;
  // A sign is accepted just for signed reads; otherwise '-' fails the digit test below. Leading
  // spaces are skipped, but one after the number makes the whole read fail.
  if (bSigned && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size()) return 0;
  unsigned long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // Tested after each digit, so value is at most 0xFFFFFFFF before the next multiplication and
    // cannot overflow 64 bits, however long the text.
    if (value > 0xFFFFFFFFull) return 0;
  }
  // The negative range reaches one further: "-2147483648" passes while "2147483648" fails in a
  // signed read.
  if (bSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (lpTranslated) *lpTranslated = TRUE;
  // Negating in unsigned arithmetic is defined for the whole range: "-5" gives 0xFFFFFFFB, which
  // the caller casts back to int.
  return static_cast<UINT>(negative ? 0u - static_cast<UINT>(value) : static_cast<UINT>(value));
}

BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND item = GetDlgItem(hDlg, nIDButton);
  if (!item) return FALSE;
  SendMessageA(item, BM_SETCHECK, uCheck, 0);
  // TRUE says that the control was found, not that it took the check state.
  return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  return static_cast<UINT>(SendDlgItemMessageA(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  if (!IsWindow(hDlg)) return FailNull(ERROR_INVALID_WINDOW_HANDLE);
  std::vector<HWND> stops;
  for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // hCtl is listed even when it is no tab stop, since its position is where the search starts.
    if (IsTabStop(c) || c == hCtl) stops.push_back(c);
  }
  if (bPrevious) std::reverse(stops.begin(), stops.end());
  auto at = std::find(stops.begin(), stops.end(), hCtl);
  for (size_t i = 1; i <= stops.size(); ++i) {
    // Starts one past hCtl and wraps round, reaching hCtl itself last. With stops A, B, C and hCtl
    // = C, i = 1 gives (2 + 1) % 3 = 0, so A. If hCtl is null or not among them, the search starts
    // at the first entry, which after the reversal is the last control.
    size_t index = at == stops.end() ? i - 1 : (static_cast<size_t>(at - stops.begin()) + i) % stops.size();
    if (IsTabStop(stops[index])) return stops[index];
  }
  // With no tab stop at all the answer is hCtl itself, thus null for a search that began with
  // null.
  return hCtl;
}
