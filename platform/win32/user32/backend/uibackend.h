// The user-interface back end behind windows, message boxes, dialogs, cursors, metrics and the
// clipboard. The API files (msgbox.cpp, windows.cpp, dialogs.cpp, cursors.cpp, metrics.cpp,
// clipboard.cpp) keep the Windows rules and the state; a back end only presents. A new back end implements UiBackend and adds itself to the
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

enum class DialogControlKind { Button, Edit, Static, ListBox, ScrollBar, ComboBox, Other };

// One control of a dialog as the person sees it: texts in UTF-8, a static text without its '&'
// marks.
struct DialogControlView {
  HWND hwnd;
  int id;
  DialogControlKind kind;
  std::string className;  // as registered
  DWORD style;
  std::string text;
  bool enabled;
  bool visible;
  bool isDefault;  // the default push button
  bool checked;    // a check box or radio button that is checked
  bool readOnly;   // an edit control with ES_READONLY
  bool showsText;  // a static control that shows its text (not an icon, frame or picture)
};

// A dialog after WM_INITDIALOG: its caption and its controls in creation (tab) order.
struct DialogView {
  HWND dialog;
  bool modal;
  std::string caption;
  std::vector<DialogControlView> controls;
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

  // Dialogs (dialogs.cpp keeps their rules). A dialog opens when it is first shown after
  // WM_INITDIALOG has run, so that what the procedure set there is what the person sees.
  virtual void DialogOpened(const DialogView& dialog) = 0;
  virtual void DialogCaptionChanged(HWND dialog, const std::string& caption) = 0;
  // A text-showing static control of an open dialog got a new text.
  virtual void DialogStaticChanged(HWND dialog, const DialogControlView& control) = 0;
  virtual void DialogClosed(HWND dialog, const std::string& caption) = 0;
  // The next action line for a running modal dialog (the syntax is in dialogactions.cpp); false
  // at the end of the input.
  virtual bool ReadDialogAction(const DialogView& dialog, std::string& line) = 0;
  // The answer to the "show" action: the dialog and all its controls.
  virtual void ShowDialog(const DialogView& dialog) = 0;
  // Why an action line was not carried out, as a sentence.
  virtual void DialogNotice(HWND dialog, const std::string& sentence) = 0;
  // The pixels of the dialog base units (average character width, character height) of a font
  // of `pointSize` points; an empty typeface is the system font.
  virtual SIZE DialogBaseUnits(const std::string& typeface, int pointSize) const = 0;

  // The native container of a window in which another module may place a widget (a GtkContainer
  // on a drawing back end); NULL where nothing is drawn.
  virtual void* NativeContainer(HWND) { return nullptr; }

  // Where the pointer is, in screen coordinates (a back end without one: where SetCursorPos put
  // it last, at first the display's origin).
  virtual POINT CursorPosition() const { return cursorPosition_; }
  // SetCursorPos moves the pointer there.
  virtual void MoveCursor(POINT where) { cursorPosition_ = where; }

  // SetCursor changed the cursor (NULL: hidden).
  virtual void CursorChanged(HCURSOR) {}

  // SetFocus gave the keyboard focus to the window (NULL: to none).
  virtual void FocusChanged(HWND) {}

  // Whether a running modal dialog takes its next step from an action line (ReadDialogAction).
  // A back end with a person at its windows answers false while no script feeds the input; the
  // dialog's loop then calls AwaitDialogInput, which waits a short while for the person's clicks
  // and keys and handles them.
  virtual bool DialogReadsActions() { return true; }
  virtual void AwaitDialogInput(HWND) {}
 private:
  POINT cursorPosition_{0, 0};
};

// The back end chosen with SetUiBackend (console by default).
UiBackend& CurrentUiBackend();

// The console back end (consoleui.cpp).
UiBackend& ConsoleUiBackend();

// The GTK back end (gtk/gtkui.cpp); it can be chosen only where a display can be opened.
UiBackend& GtkUiBackend();
bool GtkUiAvailable();

}  // namespace win32p
