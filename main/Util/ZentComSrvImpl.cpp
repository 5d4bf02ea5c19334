// The one file of the module that defines the server's interface identifiers: the Windows
// headers first, then the switch that makes DEFINE_GUID define, then the identifiers.
#include <windows.h>
#include <initguid.h>

#include "ZentComSrvImpl.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <ole2.h>

#include "TextConv.h"
#include "WideText.h"

namespace {

// The drawing and the Zentivo objects are separate COM classes, so Bind looks up and attaches to
// each in turn.
const char kDrawingProgId[] = "ZentComSrv.Drawing";
const char kZentivoProgId[] = "ZentComSrv.Zentivo";

// An in-parameter, made as a temporary in the call's expression: allocated for the call and
// freed right after it.
class InText {
 public:
  // The temporary lives until the end of the full expression, which keeps the BSTR valid until the
  // COM call returns. Copying is deleted because two owners would free the same string.
  explicit InText(const char* text) : bstr(ZentTextToBstr(text)) {}
  ~InText() { SysFreeString(bstr); }
  InText(const InText&) = delete;
  InText& operator=(const InText&) = delete;
  BSTR bstr;
};

// An out-parameter: allocated by the server, freed here on every path.
class OutText {
 public:
  // The null start matters: a call that fails without writing the pointer leaves nothing to free.
  // Use one object for one call, since a second write would lose the first string.
  OutText() = default;
  ~OutText() {
    if (bstr != nullptr) SysFreeString(bstr);
  }
  OutText(const OutText&) = delete;
  OutText& operator=(const OutText&) = delete;
  BSTR bstr = nullptr;
};

// Takes the pointer by reference and clears it, so releasing twice is harmless.
template <class T>
void ReleaseInterface(T*& p) {
  if (p != nullptr) {
    p->Release();
    p = nullptr;
  }
}

// Passing null for %s is undefined, so texts from callers go through this before they are logged.
const char* Safe(const char* text) { return text != nullptr ? text : ""; }

// A wrapper's result: -2 for a failed call, otherwise the server's status.
int ResultOf(HRESULT hr, LONG status) { return FAILED(hr) ? -2 : static_cast<int>(status); }

CLSID ClassOf(const char* progId) {
  CLSID clsid = CLSID_NULL;
  InText name(progId);
  if (FAILED(CLSIDFromProgID(name.bstr, &clsid))) {
    throw std::string("Could not find ") + progId + " installed";
  }
  return clsid;
}

// GetActiveObject attaches to a server that is already running and does not start one. The
// returned pointer carries a reference that the caller must release.
IUnknown* RunningInstance(const char* progId, REFCLSID clsid) {
  IUnknown* unknown = nullptr;
  if (FAILED(GetActiveObject(clsid, nullptr, &unknown)) || unknown == nullptr) {
    throw std::string("Could not get running instance of ") + progId;
  }
  return unknown;
}

}  // namespace

// Uses the same ANSI code page as BstrToTextInto, so texts go out and come back in one encoding.
BSTR ZentTextToBstr(const char* text) { return AnsiToBstr(text, CP_ACP); }

namespace {

// The whole BSTR as narrow text (up to its first null character) in `out`, whose room is reused:
// a read in a loop converts without allocating once the room has grown.
void BstrToTextInto(BSTR text, std::string& out) {
  // SysStringLen counts embedded nulls too, so a four-character BSTR "AB", null, "C" is converted
  // whole and then cut to "AB" below.
  WideToText(text, text != nullptr ? SysStringLen(text) : 0, CP_ACP, out);
  const size_t end = out.find('\0');
  if (end != std::string::npos) out.resize(end);
}

}  // namespace

std::string ZentBstrToText(BSTR text) {
  std::string out;
  BstrToTextInto(text, out);
  return out;
}

ZentComSrvImpl::ZentComSrvImpl()
    : drawing(nullptr),
      zentivo200805(nullptr),
      zentivoLatest(nullptr),
      zentivo201011(nullptr),
      keepLastCall(false),
      printFailures(false),
      printAll(false) {
  logLine[0] = '\0';
  // The destructor does not run for an object whose constructor throws, so interfaces obtained
  // before the failure must be released here. That relies on the pointers being null from the
  // initializer list.
  try {
    Bind();
  } catch (...) {
    ReleaseAll();  // a failed binding holds nothing
    throw;
  }
}

ZentComSrvImpl::~ZentComSrvImpl() { ReleaseAll(); }

void ZentComSrvImpl::ReleaseAll() {
  ReleaseInterface(drawing);
  ReleaseInterface(zentivo200805);
  ReleaseInterface(zentivo201011);
  ReleaseInterface(zentivoLatest);
}

// Gets the drawing interface first, then the Zentivo ones from a second running object. Any
// missing required interface throws, and the constructor undoes what was already bound.
void ZentComSrvImpl::Bind() {
  const CLSID drawingClass = ClassOf(kDrawingProgId);
  IUnknown* unknown = RunningInstance(kDrawingProgId, drawingClass);
  HRESULT hr = unknown->QueryInterface(ZENTCOMSRVLib::IID_IDrawing, reinterpret_cast<void**>(&drawing));
  // QueryInterface added its own reference to `drawing`, so the one from RunningInstance can go at
  // once, on success and failure alike.
  unknown->Release();
  if (FAILED(hr) || drawing == nullptr) {
    // Clearing the pointer after a failed query keeps ReleaseAll from releasing something that is
    // not held.
    drawing = nullptr;
    throw std::string("Could not find ZENTCOMSRVLib::IID_IDrawing");
  }

  const CLSID zentivoClass = ClassOf(kZentivoProgId);
  unknown = RunningInstance(kZentivoProgId, zentivoClass);
  // The throws below would otherwise leave without giving back the reference in `unknown`.
  try {
    hr = unknown->QueryInterface(ZENTCOMSRVLib::IID_IZentivo200805, reinterpret_cast<void**>(&zentivo200805));
    if (FAILED(hr) || zentivo200805 == nullptr) {
      zentivo200805 = nullptr;
      throw std::string("Could not find ZENTCOMSRVLib::IID_IZentivo200805");
    }
    hr = unknown->QueryInterface(ZENTCOMSRVLib::IID_IZentivo201011, reinterpret_cast<void**>(&zentivo201011));
    if (FAILED(hr) || zentivo201011 == nullptr) {
      zentivo201011 = nullptr;
      throw std::string("Could not find ZENTCOMSRVLib::IID_IZentivo201011");
    }
    // Optional: an older host binds without it.
    hr = unknown->QueryInterface(ZENTCOMSRVLib::IID_IZentivoLatest, reinterpret_cast<void**>(&zentivoLatest));
    if (FAILED(hr)) zentivoLatest = nullptr;
  } catch (...) {
    unknown->Release();
    throw;
  }
  unknown->Release();
}

// Builds the call text, then appends the result and any error text. Reading "7" from
// "/Part/Type/ID" of part "1A" gives "ZentComSrvImpl::getPartAtt:('1A', '/Part/Type/ID', '7')=0 ".
void ZentComSrvImpl::LogCall(int result, bool newline, const char* format, ...) {
  if (!Logging()) return;
  std::string error;
  // getErrorText does not log its own call, so this cannot recurse.
  if (result != 0) getErrorText(error);
  va_list args;
  va_start(args, format);
  const int head = vsnprintf(logLine, sizeof logLine, format, args);
  va_end(args);
  // vsnprintf returns the length the full text needs, not what was stored. If that does not fit,
  // the line is already cut at the buffer's end and no result is appended.
  if (head >= 0 && static_cast<size_t>(head) < sizeof logLine) {
    snprintf(logLine + head, sizeof logLine - static_cast<size_t>(head), "=%d %s%s", result, error.c_str(),
             newline ? "\n" : "");
  }
  if (printAll || (printFailures && result != 0)) CmdPrintf("%s\n", logLine);
}

// A missing interface and a failed call both give 0, which IsProjectOpen compares like a real
// version.
long ZentComSrvImpl::getVersion() {
  if (zentivo200805 == nullptr) return 0;
  LONG version = 0;
  if (FAILED(zentivo200805->getVersion(&version))) return 0;
  return version;
}

// Clears the text first, so a failure leaves it empty rather than holding an earlier message.
void ZentComSrvImpl::getErrorText(std::string& text) {
  text.clear();
  if (zentivo200805 == nullptr) return;
  OutText out;
  if (FAILED(zentivo200805->getErrorText(&out.bstr))) return;
  text = ZentBstrToText(out.bstr);
}

// -1 means no interface, -2 a failed COM call, and other values are the server's own status.
// `value` is replaced whenever the COM call itself succeeds, even with a nonzero status; after -2
// it keeps its old content, which is then what the log shows.
int ZentComSrvImpl::getPartAtt(const char* part, const char* path, std::string& value) {
  if (zentivo200805 == nullptr) return -1;
  LONG status = 0;
  OutText out;
  const HRESULT hr = zentivo200805->getPartAtt(InText(part).bstr, InText(path).bstr, &out.bstr, &status);
  const int result = ResultOf(hr, status);
  if (!FAILED(hr)) BstrToTextInto(out.bstr, value);
  LogCall(result, false, "%s:('%s', '%s', '%s')", "ZentComSrvImpl::getPartAtt", Safe(part), Safe(path),
          value.c_str());
  return result;
}

int ZentComSrvImpl::selectPart(const char* request, std::string& reply) {
  if (zentivo200805 == nullptr) return -1;
  LONG status = 0;
  OutText out;
  const HRESULT hr = zentivo200805->selectPart(InText(request).bstr, &out.bstr, &status);
  const int result = ResultOf(hr, status);
  // As in getPartAtt, the reply is stored for a nonzero server status too, and left alone after
  // -2.
  if (!FAILED(hr)) reply = ZentBstrToText(out.bstr);
  LogCall(result, true, "%s:('%s', '%s')", "ZentComSrvImpl::selectPart", Safe(request), reply.c_str());
  return result;
}

int ZentComSrvImpl::setBinVariableSize(long number, long size) {
  if (zentivo200805 == nullptr) return -1;
  LONG status = 0;
  const HRESULT hr = zentivo200805->setBinVariableSize(static_cast<LONG>(number), static_cast<LONG>(size), &status);
  const int result = ResultOf(hr, status);
  // The casts are needed because %d reads an int from the variable arguments, while these
  // parameters are long.
  LogCall(result, true, "%s:(%d, %d)", "ZentComSrvImpl::setBinVariableSize", static_cast<int>(number),
          static_cast<int>(size));
  return result;
}

// `offset` is the byte position in the variable, and the variable must have been sized by
// setBinVariableSize first, as BinVariableSetData does.
int ZentComSrvImpl::setBinVariableData(long number, long offset, const char* hexData) {
  if (zentivo200805 == nullptr) return -1;
  LONG status = 0;
  const HRESULT hr = zentivo200805->setBinVariableData(static_cast<LONG>(number), static_cast<LONG>(offset),
                                                       InText(hexData).bstr, &status);
  const int result = ResultOf(hr, status);
  // The data itself would fill the line: it is never logged.
  LogCall(result, true, "%s:(%d, %d, '%s')", "ZentComSrvImpl::setBinVariableData", static_cast<int>(number),
          static_cast<int>(offset), "hexdata");
  return result;
}

int ZentComSrvImpl::freeBinVariable(long number) {
  if (zentivo200805 == nullptr) return -1;
  LONG status = 0;
  const HRESULT hr = zentivo200805->freeBinVariable(static_cast<LONG>(number), &status);
  const int result = ResultOf(hr, status);
  LogCall(result, true, "%s:(%d)", "ZentComSrvImpl::freeBinVariable", static_cast<int>(number));
  return result;
}

int ZentComSrvImpl::manageProductData(const char* request) {
  if (zentivo200805 == nullptr) return -1;
  LONG status = 0;
  const HRESULT hr = zentivo200805->manageProductData(InText(request).bstr, &status);
  const int result = ResultOf(hr, status);
  // The complete request goes into the log text, and LogCall cuts it when it is longer than the
  // buffer.
  LogCall(result, true, "%s:('%s')", "ZentComSrvImpl::manageProductData", Safe(request));
  return result;
}

// Needs the 201011 interface, unlike the other requests here, which use the 200805 one. A
// completed call returns early with the server's status, even a nonzero one, and writes no log
// line.
int ZentComSrvImpl::manageCalculationDatabase(const char* request, std::string& reply) {
  if (zentivo201011 == nullptr) return -1;
  LONG status = 0;
  OutText out;
  const HRESULT hr = zentivo201011->manageCalculationDatabase(InText(request).bstr, &out.bstr, &status);
  if (!FAILED(hr)) {
    reply = ZentBstrToText(out.bstr);
    return static_cast<int>(status);
  }
  // Only a failed call is logged, with the status the server left behind.
  LogCall(static_cast<int>(status), true, "%s:('%s')", "ZentComSrvImpl::manageCalculationDatabase",
          Safe(request));
  return -2;
}

// Replaces all three flags together, so a caller changing one must pass the current values of the
// others, as read by getLogFlags.
void ZentComSrvImpl::setLogFlags(bool keep, bool failures, bool all) {
  keepLastCall = keep;
  printFailures = failures;
  printAll = all;
}

void ZentComSrvImpl::getLogFlags(bool& keep, bool& failures, bool& all) const {
  keep = keepLastCall;
  failures = printFailures;
  all = printAll;
}
