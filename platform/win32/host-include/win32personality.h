// Services of the Windows personality for the rest of the platform and for the CAD host.
// Not part of the Windows API: Windows-side code (main/, loader/, host/zentivo/, host libraries)
// never includes this header.
#pragma once

#include <string>
#include <vector>

#include "windef.h"

namespace win32p {

// Converts a Windows path (ANSI code page; Z: is the Unix root; '\' and '/' separate; relative
// paths start at the current directory) into a Unix path in UTF-8. Components that do not exist
// with the exact spelling are looked up case-insensitively. Returns false and sets *error to the
// Windows error number when the path is malformed or uses a drive other than Z:. A missing last
// component is not an error (the caller may be about to create it).
__attribute__((visibility("default"))) bool ToUnixPath(const char* windowsPath, std::string& unixPath, DWORD* error);

// Converts an absolute Unix path (UTF-8) into its Windows form (ANSI code page): Z:\dir\file.
__attribute__((visibility("default"))) std::string ToWindowsPath(const std::string& unixPath);

// The folder the process was started in (taken when the personality loads, before anything can
// change the current folder), and a relative Unix path made to start there; absolute and Windows
// paths come back unchanged. What people name on a command line or in a script means that folder,
// whatever a module made current since.
__attribute__((visibility("default"))) const std::string& ProcessStartFolder();
__attribute__((visibility("default"))) std::string FromStartFolder(const std::string& path);

// The prefix folder holding the personality's state (WIN32_PREFIX, default
// ~/.local/share/win32-prefix), created on first use.
__attribute__((visibility("default"))) std::string PrefixFolder();

// Text conversions between the ANSI code page (Windows-1252) and UTF-8, for the platform's own
// boundaries (terminal, file names).
__attribute__((visibility("default"))) std::string AnsiToUtf8(const std::string& ansi);
__attribute__((visibility("default"))) std::string Utf8ToAnsi(const std::string& utf8);
__attribute__((visibility("default"))) std::string WideToUtf8(const char16_t* wide);
__attribute__((visibility("default"))) std::u16string Utf8ToWide(const std::string& utf8);
// UTF-8 in the ANSI code page, or false (and "") when it is not valid UTF-8 or holds a character
// the code page lacks.
__attribute__((visibility("default"))) bool Utf8ToAnsiExactly(const std::string& utf8, std::string& ansi);

// Sets the thread's last error from a POSIX errno value, mapped to the Windows error number.
__attribute__((visibility("default"))) void SetLastErrorFromErrno(int posixErrno);

// The console user-interface back end talks to the person through the CAD host's command line.
// The host installs these callbacks when it starts; without them the personality uses standard
// output and standard input.
struct ConsoleHost {
  // Writes UTF-8 text to the command line (and the transcript).
  void (*write)(const char* utf8, void* context);
  // Reads one line of input (without the line break) into `line`. Returns false at the end of
  // the input, when a message box takes its Escape answer.
  bool (*readLine)(std::string& line, void* context);
  void* context;
  // Whether the next line of input comes from a script or from queued text rather than from a
  // person at the keyboard. On a back end that draws, a running modal dialog reads its action
  // lines while this holds and waits for the person's clicks otherwise. Null: always scripted.
  bool (*scripted)(void* context) = nullptr;
};
__attribute__((visibility("default"))) void SetConsoleHost(const ConsoleHost* host);

// A UTF-8 text as the console shows it: line breaks (LF, and CR LF) and tabs as they are, every
// other control character written out as text, \x1b for the C0 controls and DEL, \u009b for the
// C1 controls, so that text from outside cannot move the cursor, clear the screen or end a line
// with a lone CR.
__attribute__((visibility("default"))) std::string ShowControlCharacters(const std::string& utf8);
__attribute__((visibility("default"))) const ConsoleHost& GetConsoleHost();

// Chooses the user-interface back end ("console" or "gtk"; any letter case) for windows, message
// boxes and the clipboard. Call it when the process starts. Returns false, keeping the current
// back end, for a name that this build does not provide and for "gtk" when no display can be
// opened. The console back end is the default.
__attribute__((visibility("default"))) bool SetUiBackend(const char* name);

// An action line verb that a module adds to the action lines of running modal dialogs (the web
// browser adds "browser"); the handler gets the dialog and the rest of the line, trimmed, and
// says itself what it did. The latest addition of a verb wins; RemoveDialogAction takes off the
// addition made with that context.
typedef void (*DialogActionHandler)(HWND dialog, const std::string& arguments, void* context);
__attribute__((visibility("default"))) void AddDialogAction(const char* verb, DialogActionHandler handler, void* context);
__attribute__((visibility("default"))) void RemoveDialogAction(const char* verb, void* context);

// The back end's native container of a window (a GtkContainer on the GTK back end), in which a
// module may place a widget of its own; NULL where the back end draws nothing.
__attribute__((visibility("default"))) void* NativeContainerOfWindow(HWND hwnd);

// The pixels of an icon, rows from the top, each pixel 0xAARRGGBB (premultiplied: no). False for a
// handle that is no icon.
__attribute__((visibility("default"))) bool IconPixels(HICON icon, int& width, int& height,
                                                       std::vector<unsigned int>& argb);

// The cursor that SetCursor set last (NULL while hidden), for tests and the drawing back end.
__attribute__((visibility("default"))) HCURSOR CurrentCursor();

// Failures made on purpose, for tests (off by default). The environment variable
// WIN32_FAULT=KIND:N[:ERROR], read once when the library is loaded, makes the Nth call (counted
// from 1) of KIND fail with the Windows error ERROR (decimal; default the kind's usual one):
// file-create, file-write, file-rename, file-delete, registry-write, heap-alloc, cotaskmem-alloc,
// global-alloc, internet-open, internet-read. N 0 only counts. WIN32_FAULT_REPORT=FILE writes,
// when the process ends, one line "KIND CALLS" per kind and "failed KIND N" once the fault was
// made. SetFault does the same in a running process: the counts start again at 0 (an empty kind
// or N 0: none fails); false for an unknown kind. FaultCalls gives the calls of a kind so far.
__attribute__((visibility("default"))) bool SetFault(const std::string& kind, unsigned long n, DWORD error = 0);
__attribute__((visibility("default"))) unsigned long FaultCalls(const std::string& kind);

}  // namespace win32p
