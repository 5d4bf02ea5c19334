#include "ReportException.h"

#include <stdio.h>

#include <exception>
#include <string>

#include "Lib/ticpp.h"
#include "Util/TextConv.h"
#include "Util/TextUtils.h"
#include "VornTitle.h"

void ReportException(const char* text, const char* sourceFile, int line, const char* function) {
  char location[512];
  snprintf(location, sizeof location, "%s(%d):%s", sourceFile ? sourceFile : "", line,
           function ? function : "");
  if (text == nullptr) text = "";
  if (!std::current_exception()) {  // called outside a handler: nothing to rethrow
    CmdPrintf("\n%s: %s %s\n", VORN_TITLE, text, location);
    return;
  }
  // A message may quote what a file or a server gave: it stays on the report's one line (a line
  // break that ends it is kept).
  const auto report = [&](const std::string& message) {
    const size_t end = message.find_last_not_of("\r\n") + 1;
    const std::string shown = VisibleText(message.substr(0, end)) + message.substr(end);
    CmdPrintf("\n%s: %s %s %s\n", VORN_TITLE, text, location, shown.c_str());
  };
  try {
    throw;
  } catch (const ticpp::Exception& e) {
    report(e.m_details);
  } catch (const std::exception& e) {
    const char* what = e.what();
    report(what ? what : "");
  } catch (const std::string& s) {
    report(s);
  } catch (const char* s) {
    report(s ? s : "");
  } catch (...) {
    CmdPrintf("\n%s: %s %s\n", VORN_TITLE, text, location);
  }
}
