// The "ListBox" and "ComboBox" classes: a list of texts with one current item.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ansicase.h"
#include "controls.h"

namespace win32p {
namespace controls {

namespace {

// Gives list boxes and combo boxes one shared implementation of their item lists. Each window
// procedure lets Lifetime answer first, then maps its own message numbers to an ItemOp and passes
// it to Items, which works on the texts and the current index in the ControlState. The combo box
// additionally copies the current text into its window text when the selection is set or the list
// is reset.
enum class ItemOp { Add, Insert, Delete, Reset, SetCurrent, GetCurrent, GetText, GetTextLength, Count, FindExact };

// Returns LB_ERR on failure for both classes, which works because CB_ERR has the same value, -1.
// The current index is either -1 or a valid position, and each operation that shifts items must
// keep it so.
LRESULT Items(ControlState& state, ItemOp op, WPARAM wParam, LPARAM lParam, bool sorted) {
  const int count = static_cast<int>(state.items.size());
  const int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
  switch (op) {
    case ItemOp::Add:
    case ItemOp::Insert: {
      std::string text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      int at = count;
      // Insert at a negative index appends, and Insert ignores the sort style altogether.
      if (op == ItemOp::Insert && index >= 0) {
        if (index > count) return LB_ERR;
        at = index;
      } else if (op == ItemOp::Add && sorted) {
        // The scan stops at the first greater key, so a text with an equal key goes after those
        // already there. It relies on the items being in order and does not sort them.
        std::string key = AnsiFoldKey(text.c_str());
        at = 0;
        while (at < count && AnsiFoldKey(state.items[static_cast<size_t>(at)].c_str()) <= key) ++at;
      }
      state.items.insert(state.items.begin() + at, text);
      // Keeps the same item current after it moved: with item 2 current, an insert at 1 makes it
      // 3. A value of -1 stays, since at is never negative.
      if (state.current >= at) ++state.current;
      return at;
    }
    case ItemOp::Delete:
      if (index < 0 || index >= count) return LB_ERR;
      state.items.erase(state.items.begin() + index);
      // Once current is -1 the next test cannot hold, as index is at least 0. Deleting item 1
      // while 3 is current leaves 2.
      if (state.current == index) state.current = -1;
      if (state.current > index) --state.current;
      // count was taken before the erase, so this is the number of items left.
      return count - 1;
    case ItemOp::Reset:
      state.items.clear();
      state.current = -1;
      return 0;
    case ItemOp::SetCurrent:
      // An index out of range clears the selection as well as returning an error; -1 is the
      // regular way to clear it.
      state.current = (index >= 0 && index < count) ? index : -1;
      return state.current < 0 && index != -1 ? LB_ERR : state.current;
    case ItemOp::GetCurrent: return state.current < 0 ? LB_ERR : state.current;
    case ItemOp::GetText: {
      if (index < 0 || index >= count || !lParam) return LB_ERR;
      const std::string& text = state.items[static_cast<size_t>(index)];
      // The message carries no buffer size, so the caller must provide the length from
      // GetTextLength plus one byte for the terminator.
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
      // The search begins after the given item and wraps round, testing that item last: with four
      // items and index 1 the order is 2, 3, 0, 1. An invalid index such as -1 starts at 0.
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

// Writes op only when it returns true; callers must not read it otherwise.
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

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Lifetime(hwnd, msg, result, wParam, lParam)) return result;
  ControlState* state = StateOf(hwnd);
  ItemOp op;
  // Without a state, item messages fall through to the default procedure.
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
      // A failed SetCurrent leaves current at -1, so it empties the field too.
      const char* text = state->current >= 0 ? state->items[static_cast<size_t>(state->current)].c_str() : "";
      DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    return result;
  }
  if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace controls
}  // namespace win32p
