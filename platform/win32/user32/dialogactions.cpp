// Action lines: how a person or a script works a running modal dialog, with any back end.
//
//   set <control> <text>   gives the control the text as a person would enter it: an edit control
//                          takes it whole in place of its text, cut to its limit (EM_LIMITTEXT),
//                          in upper or lower case for ES_UPPERCASE / ES_LOWERCASE, digits only
//                          for ES_NUMBER, never when read-only; a list box or combo box selects
//                          the item of that text (any letter case); an editable combo box without
//                          such an item, and any other control, gets the text (WM_SETTEXT). The
//                          text is the rest of the line; one pair of double quotes around it is
//                          taken off, so "  " gives spaces.
//   press <control>        clicks a button (BM_CLICK); "press OK" / "press Cancel" without such a
//                          button sends IDOK / IDCANCEL to the dialog.
//   enter                  Enter: the focused push button, else the default button, else IDOK.
//                          An empty line is Enter too.
//   escape                 Escape: IDCANCEL.
//   close                  closes the dialog from its title bar (WM_SYSCOMMAND SC_CLOSE, which
//                          DefWindowProcA turns into WM_CLOSE: IDCANCEL by default).
//   resize <W> <H>         drags the dialog's sizing border until the window is W x H pixels
//                          (WM_SIZE tells the procedure its new client area), within the
//                          tracking sizes (WM_GETMINMAXINFO); never for a dialog without a
//                          sizing border (WS_THICKFRAME).
//   show                   prints the dialog and its controls with their texts.
//   <verb> ...             an action that a module added with AddDialogAction (the web browser
//                          adds "browser ...").
//
// <control> is the control's identifier (decimal, or hex with 0x), OK or Cancel (IDOK, IDCANCEL),
// or the label of a button or static text (without '&' marks, any letter case). Action words
// take any letter case. A line that is no action, or names no control, prints a sentence saying
// so and the dialog reads the next line.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "ansicase.h"
#include "codepages.h"
#include "dialogs.h"
#include "win32personality.h"

namespace win32p {

namespace {

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::string Lower(const std::string& text) { return AnsiFoldKey(text.c_str()); }

void Notice(HWND dialog, const std::string& sentence) { CurrentUiBackend().DialogNotice(dialog, sentence); }

// A control named by the person: the window (null when the dialog has none) and its identifier.
struct Target {
  HWND control = nullptr;
  int id = 0;
  bool found = false;  // an identifier, OK/Cancel or a label that the dialog knows
};

Target Resolve(HWND dialog, const std::string& spec) {
  Target t;
  const std::string name = Trimmed(spec);
  if (name.empty()) return t;
  char* end = nullptr;
  long number = std::strtol(name.c_str(), &end, 0);
  if (end && *end == '\0') {
    t.id = static_cast<int>(number);
    const DialogView view = ViewOfDialog(dialog);
    for (const DialogControlView& c : view.controls) {
      if (c.id == t.id) {
        t.control = c.hwnd;
        t.found = true;
        break;
      }
    }
    return t;
  }
  const std::string key = Lower(Utf8ToAnsi(name));
  const DialogView view = ViewOfDialog(dialog);
  if (key == "ok" || key == "cancel") {
    t.id = key == "ok" ? IDOK : IDCANCEL;
    t.found = true;
    for (const DialogControlView& c : view.controls) {
      if (c.id == t.id) t.control = c.hwnd;
    }
    if (t.control) return t;
  }
  for (const DialogControlView& c : view.controls) {
    bool labelled = c.kind == DialogControlKind::Button || c.kind == DialogControlKind::Static;
    if (labelled && Lower(Utf8ToAnsi(c.text)) == key) {
      t.control = c.hwnd;
      t.id = c.id;
      t.found = true;
      return t;
    }
  }
  return t;
}

std::string Describe(const std::string& spec) { return "\"" + Trimmed(spec) + "\""; }

void Press(HWND dialog, const std::string& spec) {
  Target t = Resolve(dialog, spec);
  if (!t.found) {
    Notice(dialog, "The dialog has no control " + Describe(spec) + " to press.");
    return;
  }
  if (!t.control) {  // OK or Cancel without its button
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(t.id, BN_CLICKED), 0);
    return;
  }
  if (ControlKindOf(t.control) != DialogControlKind::Button) {
    Notice(dialog, "The control " + Describe(spec) + " is not a button.");
    return;
  }
  if (!IsWindowEnabled(t.control)) {
    Notice(dialog, "The button " + Describe(spec) + " is disabled.");
    return;
  }
  SendMessageA(t.control, BM_CLICK, 0, 0);
}

void SelectItem(HWND dialog, HWND control, const std::string& spec, const std::string& text, bool combo) {
  UINT find = combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT;
  LRESULT index = SendMessageA(control, find, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(control, GWL_STYLE));
  if (index < 0) {
    bool editable = combo && (style & 0x3) != CBS_DROPDOWNLIST;
    if (editable) {
      SetWindowTextA(control, text.c_str());
      return;
    }
    Notice(dialog, "The list " + Describe(spec) + " has no item \"" + AnsiToUtf8(text) + "\".");
    return;
  }
  SendMessageA(control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  if (combo || (style & LBS_NOTIFY)) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), combo ? CBN_SELCHANGE : LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(control));
  }
}

void TypeInto(HWND dialog, HWND edit, const std::string& spec, std::string text) {
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(edit, GWL_STYLE));
  if (style & ES_READONLY) {
    Notice(dialog, "The control " + Describe(spec) + " is read-only.");
    return;
  }
  if (style & ES_NUMBER) {
    for (unsigned char c : text) {
      if (!std::isdigit(c)) {
        Notice(dialog, "The control " + Describe(spec) + " takes digits only.");
        return;
      }
    }
  }
  for (char& c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (style & ES_UPPERCASE) c = static_cast<char>(AnsiCharUpper(u));
    if (style & ES_LOWERCASE) c = static_cast<char>(AnsiLower(u));
  }
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void Set(HWND dialog, const std::string& rest) {
  std::string args = Trimmed(rest);
  size_t space = args.find_first_of(" \t");
  std::string spec = args.substr(0, space);
  std::string text = space == std::string::npos ? std::string() : Trimmed(args.substr(space));
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  text = Utf8ToAnsi(text);
  Target t = Resolve(dialog, spec);
  if (spec.empty() || !t.control) {
    Notice(dialog, "The dialog has no control " + Describe(spec) + " to set.");
    return;
  }
  if (!IsWindowEnabled(t.control)) {
    Notice(dialog, "The control " + Describe(spec) + " is disabled.");
    return;
  }
  switch (ControlKindOf(t.control)) {
    case DialogControlKind::Edit: TypeInto(dialog, t.control, spec, text); return;
    case DialogControlKind::ListBox: SelectItem(dialog, t.control, spec, text, false); return;
    case DialogControlKind::ComboBox: SelectItem(dialog, t.control, spec, text, true); return;
    default: SetWindowTextA(t.control, text.c_str()); return;
  }
}

// Whole positive numbers of pixels.
bool ParseSize(const std::string& text, long& width, long& height) {
  const char* p = text.c_str();
  char* end = nullptr;
  width = std::strtol(p, &end, 10);
  if (end == p || width <= 0) return false;
  p = end;
  height = std::strtol(p, &end, 10);
  if (end == p || height <= 0) return false;
  return Trimmed(end).empty();
}

void Resize(HWND dialog, const std::string& rest) {
  long width = 0, height = 0;
  if (!ParseSize(rest, width, height)) {
    Notice(dialog, "\"" + Trimmed(rest) + "\" is no size; use resize <width> <height> in pixels.");
    return;
  }
  if (!(GetWindowLongPtrA(dialog, GWL_STYLE) & WS_THICKFRAME)) {
    Notice(dialog, "The dialog has no sizing border; it keeps its size.");
    return;
  }
  // The tracking sizes (WM_GETMINMAXINFO) bound the size, as they bound a person's dragging.
  constexpr long kLargest = 32767;
  width = std::min(width, kLargest);
  height = std::min(height, kLargest);
  SendMessageA(dialog, WM_ENTERSIZEMOVE, 0, 0);
  SetWindowPos(dialog, nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (IsWindow(dialog)) SendMessageA(dialog, WM_EXITSIZEMOVE, 0, 0);
}

struct AddedAction {
  std::string verb;  // folded
  DialogActionHandler handler;
  void* context;
};

std::mutex& AddedLock() {
  static std::mutex lock;
  return lock;
}

std::vector<AddedAction>& Added() {
  static std::vector<AddedAction> actions;
  return actions;
}

// The handler of an added verb, copied out so that it runs without the lock held.
bool FindAdded(const std::string& verb, AddedAction& found) {
  std::lock_guard<std::mutex> hold(AddedLock());
  const std::vector<AddedAction>& actions = Added();
  for (auto a = actions.rbegin(); a != actions.rend(); ++a) {
    if (a->verb == verb) {
      found = *a;
      return true;
    }
  }
  return false;
}

}  // namespace

void AddDialogAction(const char* verb, DialogActionHandler handler, void* context) {
  std::lock_guard<std::mutex> hold(AddedLock());
  Added().push_back({Lower(verb), handler, context});
}

void RemoveDialogAction(const char* verb, void* context) {
  std::lock_guard<std::mutex> hold(AddedLock());
  const std::string key = Lower(verb);
  std::vector<AddedAction>& actions = Added();
  for (size_t i = actions.size(); i-- > 0;) {
    if (actions[i].verb == key && actions[i].context == context) {
      actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void PerformDialogAction(HWND dialog, const std::string& line) {
  std::string trimmed = Trimmed(line);
  size_t space = trimmed.find_first_of(" \t");
  std::string word = Lower(trimmed.substr(0, space));
  std::string rest = space == std::string::npos ? std::string() : trimmed.substr(space + 1);
  if (word.empty() || (word == "enter" && Trimmed(rest).empty())) {
    PressDialogEnter(dialog);
  } else if (word == "escape" && Trimmed(rest).empty()) {
    PressDialogEscape(dialog);
  } else if (word == "close" && Trimmed(rest).empty()) {
    SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (word == "resize") {
    Resize(dialog, rest);
  } else if (word == "show" && Trimmed(rest).empty()) {
    CurrentUiBackend().ShowDialog(ViewOfDialog(dialog));
  } else if (word == "press") {
    Press(dialog, rest);
  } else if (word == "set") {
    Set(dialog, rest);
  } else if (AddedAction added; FindAdded(word, added)) {
    added.handler(dialog, Trimmed(rest), added.context);
  } else {
    // Every action there is: the dialog's own, then those modules added (browser ..., window ...).
    std::vector<std::string> all = {"set <control> <text>", "press <control>", "enter", "escape", "close",
                                    "resize <width> <height>", "show"};
    {
      std::lock_guard<std::mutex> hold(AddedLock());
      for (const AddedAction& a : Added())
        if (std::find(all.begin(), all.end(), a.verb + " ...") == all.end()) all.push_back(a.verb + " ...");
    }
    std::string list;
    for (size_t i = 0; i < all.size(); ++i) list += (i == 0 ? "" : i + 1 == all.size() ? " or " : ", ") + all[i];
    Notice(dialog, "\"" + trimmed + "\" is not a dialog action; use " + list + ".");
  }
}

}  // namespace win32p
