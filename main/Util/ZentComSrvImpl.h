// Binding to the HVAC application's running automation server and one wrapper per server method
// that the plug-in uses, with one result convention and a one-line log of every call.
#pragma once

#include <windows.h>

#include <string>

#include "ZentComSrv.h"

// Result of every wrapper: -1 the interface is not bound (nothing sent, nothing logged), -2 the
// call failed (negative HRESULT), otherwise the server's status (0 is success). Out-texts are
// stored only when the call did not fail.
class ZentComSrvImpl {
 public:
  // Binds to both running servers; throws std::string with the reason, holding nothing then.
  ZentComSrvImpl();
  ~ZentComSrvImpl();
  ZentComSrvImpl(const ZentComSrvImpl&) = delete;
  ZentComSrvImpl& operator=(const ZentComSrvImpl&) = delete;

  // 0 when the base interface is missing or the call fails. Neither writes a log line.
  long getVersion();
  void getErrorText(std::string& text);

  int getPartAtt(const char* part, const char* path, std::string& value);
  int selectPart(const char* request, std::string& reply);
  int setBinVariableSize(long number, long size);
  int setBinVariableData(long number, long offset, const char* hexData);
  int freeBinVariable(long number);
  int manageProductData(const char* request);
  int manageCalculationDatabase(const char* request, std::string& reply);

  void setLogFlags(bool keepLastCall, bool printFailures, bool printAll);
  void getLogFlags(bool& keepLastCall, bool& printFailures, bool& printAll) const;
  void getLastLogLine(std::string& line) const { line = logLine; }

 private:
  void Bind();
  void ReleaseAll();
  bool Logging() const { return keepLastCall || printFailures || printAll; }
  // When a flag is set: composes logLine from the format and its arguments (the name first), then
  // "=<result> <the server's error text for a failure>" and a line break when `newline`, and
  // prints it when the flags ask for it for this result.
  void LogCall(int result, bool newline, const char* format, ...);

  ZENTCOMSRVLib::IDrawing* drawing;
  ZENTCOMSRVLib::IZentivo200805* zentivo200805;
  ZENTCOMSRVLib::IZentivoLatest* zentivoLatest;
  ZENTCOMSRVLib::IZentivo201011* zentivo201011;
  bool keepLastCall;
  bool printFailures;
  bool printAll;
  char logLine[8192];
};

// Narrow text (ANSI code page) to a new BSTR whose recorded length includes the terminator;
// null for a null text or when memory runs out.
BSTR ZentTextToBstr(const char* text);
// The whole BSTR as narrow text (up to its first null character); "" for a null BSTR.
std::string ZentBstrToText(BSTR text);
