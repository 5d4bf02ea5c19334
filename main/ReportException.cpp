#include "ReportException.h"

#include <stdio.h>

#include <exception>
#include <string>

#include "Lib/ticpp.h"
#include "Util/TextConv.h"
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
  try {
    throw;
  } catch (const ticpp::Exception& e) {
    CmdPrintf("\n%s: %s %s %s\n", VORN_TITLE, text, location, e.m_details.c_str());
  } catch (const std::exception& e) {
    const char* what = e.what();
    CmdPrintf("\n%s: %s %s %s\n", VORN_TITLE, text, location, what ? what : "");
  } catch (const std::string& s) {
    CmdPrintf("\n%s: %s %s %s\n", VORN_TITLE, text, location, s.c_str());
  } catch (const char* s) {
    CmdPrintf("\n%s: %s %s %s\n", VORN_TITLE, text, location, s ? s : "");
  } catch (...) {
    CmdPrintf("\n%s: %s %s\n", VORN_TITLE, text, location);
  }
}
