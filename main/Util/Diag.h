// Developer reports: four levels whose channels (debug log, standard output, message box) and
// detail are chosen by one flag word per level.
#pragma once

#include <windows.h>

#include <string>

enum : unsigned int {
  DIAG_BREAK = 0x0002,     // returned to the caller, which then breaks into the debugger
  DIAG_SILENT = 0x0040,    // composed but written nowhere
  DIAG_LOGFILE = 0x0080,   // appended to the debug log
  DIAG_MSGBOX = 0x0200,    // shown in a message box
  DIAG_STDOUT = 0x0400,    // written to the standard output
  DIAG_FILELINE = 0x1000,  // source file and line added
  DIAG_FUNCTION = 0x2000,  // function name added
  DIAG_STORED_BITS = 0x37C7,
};

struct DiagSettings {
  unsigned int fatalFlags;
  unsigned int errorFlags;
  unsigned int warningFlags;
  unsigned int traceFlags;
};

void DiagReport(const char* details, const char* title, const char* file, int line,
                const char* function, unsigned int flags);
int DiagFatal(const char* details, const char* file, int line, const char* function);
int DiagError(const char* details, const char* file, int line, const char* function);
int DiagError(const std::string& details, const char* file, int line, const char* function);
int DiagWarning(const char* details, const char* file, int line, const char* function);
int DiagTrace(const char* details, const char* file, int line, const char* function);
void DiagSetFlags(unsigned int fatal, unsigned int error, unsigned int warning, unsigned int trace);
DiagSettings DiagGetSettings();

int DiagLogOpen();
int DiagLogClose();
void DiagLogFlush();
// Full path of the debug log while it is open, else empty.
std::string DiagLogPath();

std::string FormatString(const char* format, ...);

// Reports a failed condition as "(condition) message" and breaks when the level asks for it.
#define DIAG_ASSERT_REPORT(condition, message, file, line, function)                        \
  do {                                                                                      \
    if (DiagError(FormatString("(%s) %s", condition, message), file, line, function) &     \
        DIAG_BREAK)                                                                         \
      DebugBreak();                                                                         \
  } while (0)

extern "C" __declspec(dllexport) int _CrtDbgReportW(int reportType, const WCHAR* file, int line,
                                                   const WCHAR* module, const WCHAR* format, ...);
