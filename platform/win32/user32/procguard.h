// Calls into the procedures of windows and dialogs. A procedure that lets an exception out must
// not take the message loop down with it: the exception is reported on the command line and the
// message gets its default answer, as if the procedure had left it alone.
#pragma once

#include <cxxabi.h>

#include <exception>

#include "windows.h"

namespace win32p {

// Prints which procedure failed on which message, and why.
void ReportProcedureFault(HWND hwnd, UINT msg, const char* what);

// Runs `call` (a call into a procedure); false when it threw, after the report.
template <typename Call>
bool CallProcedure(HWND hwnd, UINT msg, Call call) {
  try {
    call();
    return true;
  } catch (abi::__forced_unwind&) {
    throw;  // a cancelled thread must finish unwinding
  } catch (const std::exception& e) {
    ReportProcedureFault(hwnd, msg, e.what());
  } catch (...) {
    ReportProcedureFault(hwnd, msg, nullptr);
  }
  return false;
}

}  // namespace win32p
