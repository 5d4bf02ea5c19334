/*
 * Composes developer reports and sends them to a debug log, standard output or a message box, as
 * the flag word of their level says. Each level function takes its word from shared settings,
 * passes it on to DiagReport and returns it, so that the caller can test DIAG_BREAK and break at
 * its own place. The log is one shared stream, opened by the first report that needs it and closed
 * when the module ends. Assertion reports of the C run-time get a message box of their own.
 */
#include "Diag.h"

#include <csignal>
#include <cstdlib>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <share.h>

#include "TextConv.h"

namespace {

const size_t kReportSize = 8192;
const long kLogLimit = 16384;
const char kLogName[] = "\\odbg_log.txt";

// Fatal, error, warning, trace. All four go to the log; fatal alone has DIAG_MSGBOX (0x0200), and
// trace alone lacks DIAG_BREAK (0x0002).
DiagSettings g_settings = {0x3386, 0x3182, 0x3182, 0x3181};

FILE* g_log = nullptr;
char g_logPath[MAX_PATH] = "";

// Appends printf-style text to a bounded buffer; what does not fit is dropped.
void AppendF(char* buffer, size_t size, const char* format, ...) {
  const size_t used = strlen(buffer);
  if (used + 1 >= size) return;
  va_list args;
  va_start(args, format);
  vsnprintf(buffer + used, size - used, format, args);
  va_end(args);
}

bool OpenLogAt(const char* folder) {
  char path[MAX_PATH];
  // snprintf returns the length the whole path needed, so a path that was cut is refused instead
  // of opening some other file.
  if (snprintf(path, sizeof path, "%s%s", folder, kLogName) >= static_cast<int>(sizeof path))
    return false;
  // The c in the mode makes fflush write through to the disk, and _SH_DENYNO lets other programs
  // open the log meanwhile.
  g_log = _fsopen(path, "a+tc", _SH_DENYNO);
  if (g_log == nullptr) return false;
  strcpy(g_logPath, path);
  return true;
}

void TempFolder(char* buffer, DWORD size) {
  buffer[0] = '\0';
  DWORD n = GetTempPathA(size, buffer);
  if (n == 0 || n >= size) {
    buffer[0] = '\0';
    return;
  }
  if (n > 0 && buffer[n - 1] == '\\') buffer[n - 1] = '\0';  // the log name brings its own separator
}

// The C run-time's short date and time, MM/DD/YY and HH:MM:SS, for the log's stamps.
struct Stamp {
  char date[16];
  char time[16];
};

Stamp Now() {
  Stamp now = {"", ""};
  _strdate(now.date);
  _strtime(now.time);
  return now;
}

// The flush comes before the return because the caller may break into the debugger on the returned
// word, and the report must be on disk by then.
int Level(const char* details, const char* title, const char* file, int line,
          const char* function, unsigned int flags) {
  DiagReport(details, title, file, line, function, flags);
  DiagLogFlush();
  return static_cast<int>(flags);
}

// Closes the log when the module ends.
struct LogCloser {
  ~LogCloser() {
    try {
      DiagLogClose();
    } catch (...) {
    }
  }
} g_logCloser;

}  // namespace

void DiagReport(const char* details, const char* title, const char* file, int line,
                const char* function, unsigned int flags) {
  char report[kReportSize];
  report[0] = '\0';
  const bool hasDetails = details != nullptr && details[0] != '\0';
  if (title != nullptr && title[0] != '\0') AppendF(report, sizeof report, "%s  -  ", title);
  if (flags & DIAG_FUNCTION) AppendF(report, sizeof report, "%s(...)", function ? function : "");
  if (hasDetails) {
    if (report[0] != '\0') AppendF(report, sizeof report, "  -  ");
    AppendF(report, sizeof report, "\"%s\"", details);
  }
  if (flags & DIAG_FILELINE) AppendF(report, sizeof report, "  -  %s#%d", file ? file : "", line);
  AppendF(report, sizeof report, "\n");

  // DIAG_SILENT wins over the channel bits, and no log is opened for it.
  if (flags & DIAG_SILENT) return;
  if (flags & DIAG_LOGFILE) {
    if (g_log == nullptr) DiagLogOpen();
    if (g_log != nullptr) fputs(report, g_log);
  }
  if (flags & DIAG_STDOUT) fputs(report, stdout);
  if (flags & DIAG_MSGBOX) {
    char box[kReportSize];
    box[0] = '\0';
    if (hasDetails) AppendF(box, sizeof box, "Details\t:  %s", details);
    if (flags & DIAG_FUNCTION) AppendF(box, sizeof box, "\nFunction\t:  %s(...)", function ? function : "");
    if (flags & DIAG_FILELINE) AppendF(box, sizeof box, "\nFile\t:  %s\nLine\t:  %d", file ? file : "", line);
    MessageBoxA(nullptr, box, title ? title : "", MB_OK);
  }
}

int DiagFatal(const char* details, const char* file, int line, const char* function) {
  return Level(details, "Fatal Error", file, line, function, g_settings.fatalFlags);
}

int DiagError(const char* details, const char* file, int line, const char* function) {
  return Level(details, "Error", file, line, function, g_settings.errorFlags);
}

int DiagError(const std::string& details, const char* file, int line, const char* function) {
  return DiagError(details.c_str(), file, line, function);
}

int DiagWarning(const char* details, const char* file, int line, const char* function) {
  return Level(details, "Warning", file, line, function, g_settings.warningFlags);
}

int DiagTrace(const char* details, const char* file, int line, const char* function) {
  DiagReport(details, nullptr, file, line, function, g_settings.traceFlags);
  return static_cast<int>(g_settings.traceFlags);
}

void DiagSetFlags(unsigned int fatal, unsigned int error, unsigned int warning, unsigned int trace) {
  unsigned int* levels[] = {&g_settings.fatalFlags, &g_settings.errorFlags,
                            &g_settings.warningFlags, &g_settings.traceFlags};
  const unsigned int values[] = {fatal, error, warning, trace};
  for (int i = 0; i < 4; ++i) {
    // A value with none of the stored bits keeps the level as it was, so 0 cannot mute a level;
    // DIAG_SILENT does. Of 0x0048 just 0x0040 is stored.
    if (values[i] & DIAG_STORED_BITS) *levels[i] = values[i] & DIAG_STORED_BITS;
  }
}

DiagSettings DiagGetSettings() { return g_settings; }

// Tries the folder of the running program's executable, then the temporary folder. Returns 0 when
// the log is open, also if it already was, and -1 when it could not be opened.
int DiagLogOpen() {
  if (g_log != nullptr) return 0;
  char folder[MAX_PATH];
  memset(folder, 0, sizeof folder);
  GetModuleFileNameA(nullptr, folder, MAX_PATH - 1);
  folder[MAX_PATH - 1] = '\0';
  char* slash = strrchr(folder, '\\');
  if (slash != nullptr)
    *slash = '\0';
  else
    TempFolder(folder, MAX_PATH - 1);
  if (!OpenLogAt(folder)) {
    TempFolder(folder, MAX_PATH - 1);
    OpenLogAt(folder);
  }
  if (g_log != nullptr) {
    // A stream opened for appending may stand at the start until it is written to, so ftell gives
    // the size after this seek.
    fseek(g_log, 0, SEEK_END);
    if (ftell(g_log) > kLogLimit) {
      // The log is closed first because an open file cannot be deleted here. If another program
      // still holds it, the delete fails and the reopened log continues behind the old text.
      fclose(g_log);
      g_log = nullptr;
      DeleteFileA(g_logPath);
      g_log = _fsopen(g_logPath, "a+tc", _SH_DENYNO);
    }
  }
  if (g_log == nullptr) {
    g_logPath[0] = '\0';
    return -1;
  }
  const Stamp now = Now();
  fprintf(g_log, "Start log %s ", now.date);
  fprintf(g_log, "%s\n", now.time);
  return 0;
}

int DiagLogClose() {
  if (g_log != nullptr) {
    const Stamp now = Now();
    fprintf(g_log, "Stop log %s ", now.date);
    fprintf(g_log, "%s\n", now.time);
    fflush(g_log);
    fclose(g_log);
  }
  g_log = nullptr;
  g_logPath[0] = '\0';
  return 0;
}

void DiagLogFlush() {
  if (g_log != nullptr) fflush(g_log);
}

std::string DiagLogPath() { return g_logPath; }

std::string FormatString(const char* format, ...) {
  if (format == nullptr) return std::string();
  char buffer[kReportSize];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

namespace {
void AppendWide(std::basic_string<WCHAR>& out, const WCHAR* text) {
  if (text == nullptr) text = OLESTR("(null)");
  out += text;
}
}  // namespace

// Returns 1 for Retry, which tells the caller to break into the debugger, and 0 for Ignore; Abort
// does not return.
int _CrtDbgReportW(int reportType, const WCHAR* file, int line, const WCHAR* module,
                   const WCHAR* format, ...) {
  // "File: %s, line: %d, Module: %s, Format: %s"; the format's own arguments are not expanded.
  std::basic_string<WCHAR> text = OLESTR("File: ");
  AppendWide(text, file);
  text += OLESTR(", line: ");
  char number[16];
  snprintf(number, sizeof number, "%d", line);
  for (const char* p = number; *p; ++p) text += static_cast<WCHAR>(*p);
  text += OLESTR(", Module: ");
  AppendWide(text, module);
  text += OLESTR(", Format: ");
  AppendWide(text, format);
  if (text.size() > 9999) text.resize(9999);
  const int answer = MessageBoxW(nullptr, text.c_str(), OLESTR("Caption"), MB_ABORTRETRYIGNORE);
  if (answer == IDABORT) {
    // Windows ends the process with exit code 3 when SIGABRT takes its default action.
    void (*handler)(int) = std::signal(SIGABRT, SIG_DFL);
    // Setting SIG_DFL and at once restoring the old handler is how the current one is read. An
    // installed handler is called through raise; if it returns, the process still ends below.
    std::signal(SIGABRT, handler);
    if (handler != SIG_DFL && handler != SIG_ERR) std::raise(SIGABRT);
    std::_Exit(3);
  }
  return answer == IDRETRY ? 1 : 0;
}
