// What the GTK back end's parts share: the back end itself (gtkui.cpp), the windows mirrored into
// widgets (gtkwindows.cpp) and the message boxes (gtkmsgbox.cpp).
//
// GTK runs on one thread, the one that opened the display. Only that thread's windows are
// mirrored; calls from any other thread leave GTK alone and behave as on the console.
#pragma once

#include <gtk/gtk.h>

#include <exception>
#include <string>

#include "uibackend.h"

namespace win32p {
namespace gtkui {

// True on the thread that opened the display.
bool OnGtkThread();

// Whether the input comes from a script or queued text (the console host's `scripted`).
bool Scripted();

// Handles the toolkit's pending events, at most a bounded number of them (a page that animates
// never runs out).
void PumpPending();

// Waits for the next toolkit event, at most `milliseconds`, and handles it.
void WaitForEvent(int milliseconds);

// Writes a sentence on the command line.
void Report(const std::string& sentence);

// Runs a call into the personality from a signal handler: an exception it throws is reported on
// the command line and goes no further (it must never unwind through GTK's frames).
template <typename F>
void Guarded(const char* what, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Report(std::string("A window procedure failed while ") + what + ": " + e.what());
  } catch (...) {
    Report(std::string("A window procedure failed while ") + what + ".");
  }
}

// The font family that stands for a dialog's typeface.
std::string DialogFamily(const std::string& typeface);

// The font that the next top-level window takes: the dialog manager asks for the base units of
// a dialog's font right before it creates the dialog. Empty family: the toolkit's default font.
struct WindowFont {
  std::string family;
  int points = 0;
};
WindowFont TakePendingFont();

// The window mirror (gtkwindows.cpp).
void MirrorCreated(HWND hwnd);
void MirrorChanged(HWND hwnd);
void MirrorDestroyed(HWND hwnd);
void MirrorFocus(HWND hwnd);
// The container in which children of the window (and foreign widgets) are placed; null when the
// window is not mirrored or holds none.
GtkWidget* MirrorContainer(HWND hwnd);
// The GtkWindow of the window's top-level window; null when it is not mirrored.
GtkWindow* MirrorTopLevel(HWND hwnd);
// Gives every mirrored top-level window the cursor (null: the toolkit's default).
void MirrorCursor(GdkCursor* cursor);

// A message box as a GTK dialog (gtkmsgbox.cpp).
int RunMessageBox(const MessageBoxRequest& box);

}  // namespace gtkui
}  // namespace win32p
