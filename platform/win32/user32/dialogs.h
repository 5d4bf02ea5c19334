// The dialog manager's parts and what they share: templates (dlgtemplate.cpp), the predefined
// control classes (controls.cpp), the dialog windows (dialogs.cpp) and the action lines that
// drive a modal dialog (dialogactions.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "uibackend.h"
#include "windows.h"

namespace win32p {

// A text or a number (0xFFFF then a WORD in the template). Texts are in the ANSI code page.
struct TextOrOrdinal {
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::string text;
};

struct DialogItemTemplate {
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;  // a WORD in a DLGTEMPLATE
  TextOrOrdinal windowClass;
  TextOrOrdinal title;
  // The creation data, passed to the control's WM_CREATE; points into the template.
  const unsigned char* creationData = nullptr;
  WORD creationDataSize = 0;
};

struct DialogTemplate {
  bool extended = false;
  DWORD helpId = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TextOrOrdinal menu;
  TextOrOrdinal windowClass;  // empty text: the dialog class "#32770"
  std::string caption;
  bool hasFont = false;  // DS_SETFONT (DS_SHELLFONT includes it)
  WORD pointSize = 0;
  WORD weight = 0;
  bool italic = false;
  BYTE charset = 0;
  std::string typeface;
  std::vector<DialogItemTemplate> items;
};

// Reads a DLGTEMPLATE or DLGTEMPLATEEX of at most `size` bytes. False when any part of it lies
// beyond `size`, a text has no terminator or the version is unknown.
bool ParseDialogTemplate(const unsigned char* data, size_t size, DialogTemplate& out);

// The class name of a predefined control class number (0x0080 "BUTTON" ... 0x0085
// "COMBOBOX"), or null.
const char* PredefinedClassName(WORD ordinal);

// Registers the predefined control classes and the dialog class (once per process).
void RegisterDialogClasses();

// What kind of predefined control the window is (by its class).
DialogControlKind ControlKindOf(HWND control);

// The dialog as a back end presents it.
DialogView ViewOfDialog(HWND dialog);

// Whether the window is a dialog that the dialog manager made.
bool IsManagedDialog(HWND dialog);

// Tells the dialog of a control that the control's text changed (statics print it when open).
void DialogControlTextChanged(HWND control);

// Carries out one action line on a running modal dialog.
void PerformDialogAction(HWND dialog, const std::string& line);

// What Enter and Escape do in a dialog: press the focused push button or the default one (IDOK
// without one); send IDCANCEL.
void PressDialogEnter(HWND dialog);
void PressDialogEscape(HWND dialog);

// A window's text in the ANSI code page.
std::string WindowTextOf(HWND window);

}  // namespace win32p
