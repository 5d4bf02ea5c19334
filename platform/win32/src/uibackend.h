// The user-interface back end behind windows, message boxes, metrics and the clipboard.
// The API files (msgbox.cpp, windows.cpp, metrics.cpp, clipboard.cpp) keep the Windows rules and
// the state; a back end only presents. A new back end implements UiBackend and adds itself to the
// table in uibackend.cpp; no caller changes.
#pragma once

#include <string>
#include <vector>

#include "windef.h"

namespace win32p {

enum class MessageBoxIcon { None, Error, Warning, Information, Question };

struct MessageBoxButton {
  int id;             // IDOK, IDCANCEL, ...
  const char* label;  // "OK", "Try Again", ...
  char accelerator;   // the letter that presses it, 0 for none
};

// A message box after the Windows rules have been applied: texts in UTF-8, the buttons in order.
struct MessageBoxRequest {
  HWND owner;  // NULL or a valid window
  std::string caption;
  std::string text;
  MessageBoxIcon icon;
  std::vector<MessageBoxButton> buttons;
  int defaultId;  // pressed by Enter
  int escapeId;   // taken by Escape and at the end of the input
};

class UiBackend {
 public:
  virtual ~UiBackend() = default;
  virtual const char* Name() const = 0;

  // Shows the box until the person answers; returns the id of the pressed button.
  virtual int ShowMessageBox(const MessageBoxRequest& box) = 0;

  // The primary display and the part of it that windows may cover, in screen coordinates.
  virtual RECT PrimaryDisplay() const = 0;
  virtual RECT WorkArea() const = 0;

  // Changes of the window table, so that a drawing back end can mirror it. Called without any
  // lock of the table held.
  virtual void WindowCreated(HWND) {}
  virtual void WindowChanged(HWND) {}  // position, size, visibility, text, enabled state
  virtual void WindowDestroyed(HWND) {}

  // The clipboard's contents changed (on CloseClipboard after a change).
  virtual void ClipboardChanged() {}
};

// The back end chosen with SetUiBackend (console by default).
UiBackend& CurrentUiBackend();

// The console back end (consoleui.cpp).
UiBackend& ConsoleUiBackend();

}  // namespace win32p
