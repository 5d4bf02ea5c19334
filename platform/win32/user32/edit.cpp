// The "Edit" class: single-line and multi-line text fields with a text limit and a selection.
#include <algorithm>
#include <cstring>
#include <string>

#include "ansicase.h"
#include "codepages.h"
#include "controls.h"

namespace win32p {
namespace controls {

namespace {

// Implements the window procedure behind a text field. The text itself is kept by DefWindowProcA,
// while the ControlState holds the limit and the selection as two offsets into that text. Typed
// characters pass the style filters in WM_CHAR and then go through EM_REPLACESEL, where the limit
// is applied, the text is rebuilt and the notifications go out. WM_SETTEXT bypasses the limit, so
// the other cases must cope with text longer than it.
bool MultiLine(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  ControlState* state = nullptr;
  // The cases below use state without a null check, so a false return here has to come with state
  // filled in.
  if (Answered(hwnd, msg, wParam, lParam, result, state)) return result;
  switch (msg) {
    case WM_SETTEXT: {
      // A program's text is taken whole, whatever the limit.
      result = DefWindowProcA(hwnd, msg, wParam, lParam);
      // The old offsets may lie beyond the end of the new text.
      state->selStart = state->selEnd = 0;
      if (!MultiLine(hwnd)) {
        Notify(hwnd, EN_UPDATE);
        Notify(hwnd, EN_CHANGE);
      }
      return result;
    }
    case EM_LIMITTEXT:
      // Zero selects the largest limit for the style. The minimum is taken at WPARAM width, before
      // the cast could drop high bits. Text already longer than the new limit stays.
      state->limit = wParam ? static_cast<DWORD>(std::min<WPARAM>(wParam, kMultiLineMaxLimit))
                            : (MultiLine(hwnd) ? kMultiLineMaxLimit : kSingleLineMaxLimit);
      return 0;
    case EM_GETLIMITTEXT: return state->limit;
    case EM_SETSEL: {
      DWORD length = static_cast<DWORD>(GetWindowTextLengthA(hwnd));
      LONG start = static_cast<LONG>(wParam);
      LONG end = static_cast<LONG>(lParam);
      // A negative start drops the selection and leaves the caret at its former end.
      if (start < 0) {
        state->selStart = state->selEnd = std::min(state->selEnd, length);
        return TRUE;
      }
      DWORD s = std::min(static_cast<DWORD>(start), length);
      // A negative end means the end of the text. With five characters, (1, -1) selects 1 to 5 and
      // (4, 2) is stored as 2 to 4; EM_REPLACESEL subtracts the offsets and needs them in this
      // order.
      DWORD e = end < 0 ? length : std::min(static_cast<DWORD>(end), length);
      state->selStart = std::min(s, e);
      state->selEnd = std::max(s, e);
      return TRUE;
    }
    case EM_GETSEL: {
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = state->selStart;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = state->selEnd;
      // The packed result has 16 bits for each offset, so larger ones read 0xFFFF; the pointers
      // above receive the full values.
      return MAKELONG(std::min<DWORD>(state->selStart, 0xFFFF), std::min<DWORD>(state->selEnd, 0xFFFF));
    }
    case EM_REPLACESEL: {
      // What a person types or pastes: cut to the limit.
      std::string text = WindowTextOf(hwnd);
      DWORD start = std::min<DWORD>(state->selStart, static_cast<DWORD>(text.size()));
      DWORD end = std::min<DWORD>(state->selEnd, static_cast<DWORD>(text.size()));
      std::string inserted = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      // The selected characters make room for new ones: limit 10, length 8 and selection 2 to 5
      // keep 5 and leave room for 5. The inner minimum stops the subtraction from wrapping when
      // the text already exceeds the limit; room is then 0.
      size_t room = state->limit - std::min<size_t>(state->limit, text.size() - (end - start));
      bool cut = inserted.size() > room;
      if (cut) inserted.resize(room);
      text = text.substr(0, start) + inserted + text.substr(end);
      // Calling DefWindowProcA directly skips the WM_SETTEXT case above, which would reset the
      // selection and, in a single-line field, notify a second time.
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
    case WM_CHAR: {
      // A typed character replaces the selection, as EM_REPLACESEL does; Backspace takes the
      // selection or the character before the caret. What the style does not take is dropped.
      const DWORD style = StyleOf(hwnd);
      if (style & ES_READONLY) return 0;
      unsigned char c = static_cast<unsigned char>(wParam);
      if (wParam > 0xFF) return 0;
      if (c == VK_BACK) {
        // With nothing selected, the selection grows one character to the left and the empty
        // replacement removes it.
        if (state->selStart == state->selEnd && state->selStart > 0) --state->selStart;
        SendMessageA(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
        return 0;
      }
      const bool lineBreak = MultiLine(hwnd) && c == '\r';
      if (c < 0x20 && !lineBreak && !(MultiLine(hwnd) && c == '\t')) return 0;
      // This also drops the line break and tab that a multi-line field let through above.
      if ((style & ES_NUMBER) && !(c >= '0' && c <= '9')) return 0;
      if (style & ES_UPPERCASE) c = static_cast<unsigned char>(AnsiCharUpper(c));
      if (style & ES_LOWERCASE) c = static_cast<unsigned char>(AnsiLower(c));
      // Enter becomes "\r\n"; for other characters the second byte already ends the string.
      const char typed[3] = {static_cast<char>(c), lineBreak ? '\n' : '\0', '\0'};
      SendMessageA(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed));
      return 0;
    }
    case WM_SETFOCUS: Notify(hwnd, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: Notify(hwnd, EN_KILLFOCUS); return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
             (MultiLine(hwnd) ? DLGC_WANTALLKEYS : 0);
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace win32p
