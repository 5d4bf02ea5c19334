// The report of a procedure that let an exception out.
#include "procguard.h"

#include <cstdio>
#include <string>

#include "win32personality.h"

namespace win32p {

namespace {

// The messages a person reading the report most likely meets.
const char* MessageName(UINT msg) {
  // A message without a name here is reported by its number alone.
  switch (msg) {
    case WM_CREATE: return "WM_CREATE";
    case WM_DESTROY: return "WM_DESTROY";
    case WM_SIZE: return "WM_SIZE";
    case WM_SETTEXT: return "WM_SETTEXT";
    case WM_GETTEXT: return "WM_GETTEXT";
    case WM_PAINT: return "WM_PAINT";
    case WM_CLOSE: return "WM_CLOSE";
    case WM_NCCREATE: return "WM_NCCREATE";
    case WM_NCDESTROY: return "WM_NCDESTROY";
    case WM_INITDIALOG: return "WM_INITDIALOG";
    case WM_COMMAND: return "WM_COMMAND";
    case WM_SYSCOMMAND: return "WM_SYSCOMMAND";
    case WM_TIMER: return "WM_TIMER";
    default: return nullptr;
  }
}

}  // namespace

// Builds one line from the class name, the message and the reason, and writes it to the console
// host. A null what stands for an exception that is not a std::exception, as CallProcedure passes
// it.
void ReportProcedureFault(HWND hwnd, UINT msg, const char* what) {
  char className[256] = "";
  // The class name may be unavailable, and the report should still appear.
  if (!GetClassNameA(hwnd, className, sizeof className)) std::snprintf(className, sizeof className, "?");
  char number[16];
  // Pads to at least four digits, so WM_CREATE reads "0x0001 (WM_CREATE)". Even a full 32-bit
  // value needs only 11 bytes with its terminator.
  std::snprintf(number, sizeof number, "0x%04X", msg);
  const char* name = MessageName(msg);
  std::string line = "The procedure of a \"" + AnsiToUtf8(className) + "\" window failed on message " + number +
                     (name ? std::string(" (") + name + ")" : std::string()) + ": " +
                     (what ? AnsiToUtf8(what) : std::string("an exception of unknown type")) +
                     "; the message got its default answer.\n";
  const ConsoleHost& host = GetConsoleHost();
  host.write(ShowControlCharacters(line).c_str(), host.context);
}

}  // namespace win32p
