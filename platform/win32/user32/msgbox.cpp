// Message boxes: the Windows rules (buttons, default and Escape answers, errors); the back end
// presents the box.
#include <string>

#include "uibackend.h"
#include "win32personality.h"
#include "windows.h"

namespace {

using win32p::MessageBoxButton;
using win32p::MessageBoxIcon;
using win32p::MessageBoxRequest;

constexpr MessageBoxButton kOk = {IDOK, "OK", 'O'};
constexpr MessageBoxButton kCancel = {IDCANCEL, "Cancel", 'C'};
constexpr MessageBoxButton kAbort = {IDABORT, "Abort", 'A'};
constexpr MessageBoxButton kRetry = {IDRETRY, "Retry", 'R'};
constexpr MessageBoxButton kIgnore = {IDIGNORE, "Ignore", 'I'};
constexpr MessageBoxButton kYes = {IDYES, "Yes", 'Y'};
constexpr MessageBoxButton kNo = {IDNO, "No", 'N'};
constexpr MessageBoxButton kTryAgain = {IDTRYAGAIN, "Try Again", 'T'};
constexpr MessageBoxButton kContinue = {IDCONTINUE, "Continue", 'C'};
// Beside Continue, Cancel has no letter: 'C' presses Continue, as its accelerator does.
constexpr MessageBoxButton kCancelNoLetter = {IDCANCEL, "Cancel", 0};

// Fills the buttons and the Escape answer for the box type; false for an unknown type. Boxes
// without a Cancel button take the answer that lets a script carry on.
bool Buttons(UINT type, MessageBoxRequest& box) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: box.buttons = {kOk}; box.escapeId = IDOK; return true;
    case MB_OKCANCEL: box.buttons = {kOk, kCancel}; box.escapeId = IDCANCEL; return true;
    case MB_ABORTRETRYIGNORE:
      box.buttons = {kAbort, kRetry, kIgnore};
      box.escapeId = IDIGNORE;
      return true;
    case MB_YESNOCANCEL: box.buttons = {kYes, kNo, kCancel}; box.escapeId = IDCANCEL; return true;
    case MB_YESNO: box.buttons = {kYes, kNo}; box.escapeId = IDNO; return true;
    case MB_RETRYCANCEL: box.buttons = {kRetry, kCancel}; box.escapeId = IDCANCEL; return true;
    case MB_CANCELTRYCONTINUE:
      box.buttons = {kCancelNoLetter, kTryAgain, kContinue};
      box.escapeId = IDCANCEL;
      return true;
    default: return false;
  }
}

MessageBoxIcon Icon(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return MessageBoxIcon::Error;
    case MB_ICONQUESTION: return MessageBoxIcon::Question;
    case MB_ICONEXCLAMATION: return MessageBoxIcon::Warning;
    case MB_ICONASTERISK: return MessageBoxIcon::Information;
    default: return MessageBoxIcon::None;
  }
}

// Texts arrive in UTF-8; a missing caption reads "Error", as on Windows.
int ShowBox(HWND owner, std::string text, std::string caption, bool hasCaption, UINT type) {
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  MessageBoxRequest box;
  if (!Buttons(type, box)) {
    SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return 0;
  }
  box.owner = owner;
  box.caption = hasCaption ? std::move(caption) : std::string("Error");
  box.text = std::move(text);
  box.icon = Icon(type);
  size_t defaultIndex = (type & MB_DEFMASK) >> 8;
  if (defaultIndex >= box.buttons.size()) defaultIndex = 0;
  box.defaultId = box.buttons[defaultIndex].id;
  return win32p::CurrentUiBackend().ShowMessageBox(box);
}

std::string FromAnsi(LPCSTR text) { return text ? win32p::AnsiToUtf8(text) : std::string(); }
std::string FromWide(LPCWSTR text) { return text ? win32p::WideToUtf8(text) : std::string(); }

}  // namespace

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return ShowBox(hWnd, FromAnsi(lpText), FromAnsi(lpCaption), lpCaption != nullptr, uType);
}

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  return ShowBox(hWnd, FromWide(lpText), FromWide(lpCaption), lpCaption != nullptr, uType);
}

int WINAPI MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD) {
  return MessageBoxA(hWnd, lpText, lpCaption, uType);
}

int WINAPI MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD) {
  return MessageBoxW(hWnd, lpText, lpCaption, uType);
}
