// The "Button" class: push buttons, check boxes, radio buttons and group boxes.
#include <algorithm>

#include "controls.h"

namespace win32p {
namespace controls {

namespace {

// Answers the messages of button windows. Answered gets each message first and supplies the
// control's state; ButtonProc handles what is left and passes unknown messages to DefWindowProcA.
// The check mark and the pushed flag live in that state, while the kind of button is read from the
// window style on each message, so a changed style counts from the next message on.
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
  // The group runs from the nearest WS_GROUP at or before the button up to the next one after it.
  // If the second and fourth of five siblings carry WS_GROUP, a button in third place gives the
  // second and third.
  auto first = self;
  while (first != siblings.begin() && !(StyleOf(*first) & WS_GROUP)) --first;
  // Starts past the button, so that its own WS_GROUP does not end the range at once.
  auto last = self + 1;
  while (last != siblings.end() && !(StyleOf(*last) & WS_GROUP)) ++last;
  for (auto it = first; it != last; ++it) {
    if (*it != button && ControlKindOf(*it) == DialogControlKind::Button &&
        ButtonType(*it) == BS_AUTORADIOBUTTON) {
      SendMessageA(*it, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  ControlState* state = nullptr;
  if (Answered(hwnd, msg, wParam, lParam, result, state)) return result;
  switch (msg) {
    case BM_CLICK: {
      if (!IsWindowEnabled(hwnd)) return 0;
      DWORD type = ButtonType(hwnd);
      if (type == BS_AUTOCHECKBOX) state->check = state->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      // Cycles unchecked, checked, indeterminate: 0, 1, 2, then 0 again.
      if (type == BS_AUTO3STATE) state->check = (state->check + 1) % 3;
      if (type == BS_AUTORADIOBUTTON) {
        state->check = BST_CHECKED;
        UncheckGroup(hwnd);
      }
      // Sent after the check has changed, so a handler that asks for BM_GETCHECK gets the new
      // value.
      Notify(hwnd, BN_CLICKED);
      return 0;
    }
    case BM_GETCHECK: return IsCheckType(ButtonType(hwnd)) ? state->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      DWORD type = ButtonType(hwnd);
      if (!IsCheckType(type)) return 0;
      UINT check = static_cast<UINT>(wParam);
      // Kinds without a third state take indeterminate as checked; the next line does the same for
      // values above it.
      if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
      state->check = check > BST_INDETERMINATE ? BST_CHECKED : check;
      CurrentUiBackend().WindowChanged(hwnd);
      return 0;
    }
    case BM_GETSTATE: return state->check | (state->pushed ? 0x0004 : 0);
    case BM_SETSTATE: state->pushed = wParam != 0; return 0;
    case BM_SETSTYLE: {
      // Replaces only the low 16 bits; the WS_ bits above them stay.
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

}  // namespace controls
}  // namespace win32p
