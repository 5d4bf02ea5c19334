// Project operations of the host-model class: the start-up check, product registration and the
// requests of the workflow.
#include <windows.h>

#include <aced.h>

#include <stdio.h>

#include "ReportException.h"
#include "TextBuilder.h"
#include "TextConv.h"
#include "VornTitle.h"
#include "ZVComUtils.h"
#include "ZentComSrvFront.h"

// Without a connection it returns false silently; the command line and message box are used just
// for an old version or a missing project. A failed version query gives 0, which counts as too old
// for any positive minimum.
bool ZVComUtils::IsProjectOpen(int minimumVersion) {
  if (Front() == nullptr) return false;
  long version = 0;
  {
    // Keeps the version query out of the call log's output. The inner block ends the guard at
    // once, so the attribute read below runs with the previous flags.
    LogFlagsGuard silent(*this, false, false, false);
    version = Front()->getVersion();
  }
  std::string failure;
  if (version < minimumVersion) {
    char text[128];
    snprintf(text, sizeof text, "Zentivo version %d or newer is required.", minimumVersion);
    failure = text;
  } else {
    // With false a failed read also gives an empty text, so it is handled like a project that is
    // not open.
    if (!GetPartAtt<std::string>("", "/dwg/epjfilename", false).empty()) return true;
    failure = "Zentivo project is not open. Please, open Zentivo project.";
  }
  CmdPrintf("\n%s: %s\n", VORN_TITLE, failure.c_str());
  MessageBoxA(adsw_acadMainWnd(), failure.c_str(), VORN_TITLE, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  return false;
}

// Fills the bin variables, builds an XML request that refers to them by number, sends it and then
// frees them. The data must be in place before the request goes out, because the request carries
// just the numbers: 0 for the product data and 1 for the symbol.
int ZVComUtils::AddDeviceToZentivoProject(const char* fileName, const void* data, int dataSize,
                                          const char* className, const char* userCode, const char* familyKey,
                                          const char* productKey, const void* symbol, int symbolSize,
                                          int symbolLength, const char* scalingMethod) {
  // Stays -1 if an exception arrives before a status is known, for example when BinVariableSetData
  // throws because the size was refused.
  int result = -1;
  try {
    const bool withData = data != nullptr && dataSize >= 1;
    if (withData) {
      const int sent = BinVariableSetData(0, data, dataSize);
      if (sent != 0) {
        result = sent;
        throw std::string("Can't set data to binary variable ") + GetLastErrorText();
      }
    }
    const bool withSymbol = symbol != nullptr && symbolSize >= 1;
    if (withSymbol) {
      const int sent = BinVariableSetData(1, symbol, symbolSize);
      if (sent != 0) {
        result = sent;
        throw std::string("Can't set data to shape binary variable ") + GetLastErrorText();
      }
    }

    TextBuilder request;
    request.Append("<ManageProductData>");
    request.Append("<Function><Name>Add</Name></Function>");
    if (fileName != nullptr) {
      // The escaped temporary lives until the end of the full statement, so its c_str() stays
      // valid while AppendFormat reads it.
      request.AppendFormat("<QPD><Filename>%s</Filename></QPD>", TextBuilder::EscapeXml(fileName).c_str());
    }
    if (withData) request.AppendFormat("<QPD><binvar>%d</binvar></QPD>", 0);
    request.AppendFormat("<QPDClass><Name>%s</Name></QPDClass>", TextBuilder::EscapeXml(className).c_str());
    request.AppendFormat("<Usercode>%s</Usercode>", TextBuilder::EscapeXml(userCode).c_str());
    request.AppendFormat("<Productfamilykey>%s</Productfamilykey>", TextBuilder::EscapeXml(familyKey).c_str());
    if (productKey != nullptr) {
      request.AppendFormat("<Productkey>%s</Productkey>", TextBuilder::EscapeXml(productKey).c_str());
    }
    if (withSymbol) {
      request.Append("<symbol>");
      request.AppendFormat("<Source><gm_model><binvar>%d</binvar></gm_model></Source>", 1);
      request.AppendFormat("<Length>%d</Length>", symbolLength);
      request.AppendFormat("<ScalingMethod>%s</ScalingMethod>",
                           TextBuilder::EscapeXml(scalingMethod != nullptr ? scalingMethod : "Nonuniform").c_str());
      request.Append("</symbol>");
    }
    request.Append("</ManageProductData>");

    result = Front() != nullptr ? Front()->manageProductData(request.GetText()) : -1;
    // Freeing comes before the check of `result`, so a refused request still gives up its
    // variables. The flags limit it to the variables filled above.
    if (withSymbol && FreeBinVariable(1) != 0) {
      throw std::string("Can't free shape binary variable ") + GetLastErrorText();
    }
    if (withData && FreeBinVariable(0) != 0) throw std::string("Can't free binary variable ") + GetLastErrorText();
    // A negative result is a failure; zero and positive ones go back to the caller unchanged.
    if (result < 0) throw std::string("Can not add device to Zentivo project ") + GetLastErrorText();
    return result;
  } catch (...) {
    ReportException("Failed to add device to Zentivo project.", "Util\\ZVComUtils_Project", 136,
                    "ZVComUtils::AddDeviceToZentivoProject");
    // Holds the status of the step that failed. When just the freeing failed, it is still the
    // status of the request itself.
    return result;
  }
}

// Just an exception is reported here. A nonzero status goes back to the caller without a report,
// and `reply` keeps its old text when the call to the server failed.
int ZVComUtils::ManageCalculationDatabase(const char* request, std::string& reply) {
  try {
    return Front() != nullptr ? Front()->manageCalculationDatabase(request, reply) : -1;
  } catch (...) {
    ReportException("Failed to manage calculation database.", "Util\\ZVComUtils_Project", 153,
                    "ZVComUtils::ManageCalculationDatabase");
    return -1;
  }
}

// Follows the same rule as ManageCalculationDatabase: statuses are returned, exceptions are
// reported and become -1.
int ZVComUtils::SelectPart(const char* request, std::string& reply) {
  try {
    return Front() != nullptr ? Front()->selectPart(request, reply) : -1;
  } catch (...) {
    ReportException("Failed to select part.", "Util\\ZVComUtils_Project", 181, "ZVComUtils::SelectPart");
    return -1;
  }
}
