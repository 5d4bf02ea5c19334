// Component installation: the product registered in the project with a circle as its symbol,
// then the host's insertion command queued with the product's answers.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <windows.h>

#include <acdocman.h>
#include <geomkit.h>

#include "InsertionQueue.h"
#include "ReportException.h"
#include "Util/CadUtils.h"
#include "Util/TextConv.h"
#include "Util/TextUtils.h"
#include "VornTitle.h"
#include "ZV_Conn.h"

namespace {

const char kComponentClass[] = "hOtherComponentType";
const size_t kCommandBufferSize = 1024;

// Releases the symbol's model on every way out of the step.
class SymbolModel {
 public:
  SymbolModel() { gm_model_init(&m_model); }
  ~SymbolModel() { gm_model_release(&m_model); }
  SymbolModel(const SymbolModel&) = delete;
  SymbolModel& operator=(const SymbolModel&) = delete;
  gm_model* Get() { return &m_model; }
  void Release() { gm_model_release(&m_model); }

 private:
  gm_model m_model;
};

// The queued text is keyboard input of the drawing, and at a prompt a blank ends an answer just
// as a line break does, while a leading '*' or '\'' makes an answer a cancel or a transparent
// command. So each value must be exactly one plain answer: the size index decimal digits, the
// family key and the user code printable text without blanks. Anything else is refused, not sent.
bool IsPrintableWord(const std::string& text) {
  if (text.empty() || text[0] == '*' || text[0] == '\'') return false;
  for (unsigned char c : text) {
    // Controls, the blank, DEL, the non-breaking blank and the bytes the code page leaves undefined.
    if (c <= 0x20 || c == 0x7F || c == 0xA0 || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
      return false;
  }
  return true;
}

bool IsDecimalNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool AreSendableAnswers(const std::string& familyKey, const std::string& userCode, const std::string& sizeIndex) {
  const struct {
    const std::string& value;
    bool sendable;
    const char* what;
    const char* rule;
  } answers[] = {
      {familyKey, IsPrintableWord(familyKey), "product family key",
       "printable text without blanks, not beginning with * or '"},
      {userCode, IsPrintableWord(userCode), "user code", "printable text without blanks, not beginning with * or '"},
      {sizeIndex, IsDecimalNumber(sizeIndex), "size index", "a whole number in decimal digits"},
  };
  for (const auto& answer : answers) {
    if (answer.sendable) continue;
    CmdPrintf("\n%s: The %s \"%s\" is not %s; the insertion command is not sent.\n", VORN_TITLE, answer.what,
              VisibleText(answer.value).c_str(), answer.rule);
    return false;
  }
  return true;
}

// The insertion command with its five answers, or false (reported) when it does not fit.
bool FormatHostCommand(const std::string& familyKey, const std::string& userCode, const std::string& sizeIndex,
                       char (&command)[kCommandBufferSize]) {
  const int length = snprintf(command, sizeof command, "ZENTOTPX\n%s\n%s\n%s\n%d\n%d\n", familyKey.c_str(),
                              userCode.c_str(), sizeIndex.c_str(), 1, 0);
  if (length < 0 || static_cast<size_t>(length) >= sizeof command) {
    CmdPrintf("\n%s: The insertion command for product %s and user code %s would be longer than %d bytes; "
              "it is not sent.\n",
              VORN_TITLE, familyKey.c_str(), userCode.c_str(), static_cast<int>(sizeof command) - 1);
    return false;
  }
  return true;
}

// The insertion command from the device's answers as they stand now, checked and formatted, or
// false (reported) when they may not be sent.
bool HostCommandOf(ticpp::Element* device, char (&command)[kCommandBufferSize]) {
  const std::string familyKey = device->FirstChildElement("ProductFamilyKey")->GetText(false);
  const std::string userCode = device->FirstChildElement("UserCode")->GetText(false);
  const std::string sizeIndex = device->FirstChildElement("SizeIndexInFamily")->GetText(false);
  return AreSendableAnswers(familyKey, userCode, sizeIndex) &&
         FormatHostCommand(familyKey, userCode, sizeIndex, command);
}

// The vessels of the choice: the device's Quantity, absent for one. A number outside 1 to
// kMostVessels is refused (reported), not sent.
const int kMostVessels = 10;

bool VesselCount(ticpp::Element* device, int& count) {
  count = 1;
  ticpp::Element* quantity = device->FirstChildElement("Quantity", false);
  if (quantity == nullptr) return true;
  const std::string text = quantity->GetText(false);
  if (IsDecimalNumber(text) && text.size() <= 2) count = atoi(text.c_str());
  if (IsDecimalNumber(text) && text.size() <= 2 && count >= 1 && count <= kMostVessels) return true;
  CmdPrintf("\n%s: The number of vessels \"%s\" is not a whole number from 1 to %d; the insertion command is not "
            "sent.\n",
            VORN_TITLE, VisibleText(text).c_str(), kMostVessels);
  return false;
}

// The sizing report's address from the device, when it names one that is http or https and
// printable; anything else is warned about and not fetched.
std::string ReportUrl(ticpp::Element* device) {
  ticpp::Element* element = device->FirstChildElement("SizingReportUrl", false);
  if (element == nullptr) return std::string();
  const std::string url = element->GetText(false);
  const bool web = url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
  if (web && IsPrintableWord(url)) return url;
  CmdPrintf("\n%s: Warning: the sizing report's address \"%s\" is not an http or https address; it is not fetched.\n",
            VORN_TITLE, VisibleText(url).c_str());
  return std::string();
}

// "<drawing name> <user code> sizing.pdf" beside the current drawing; characters a file name
// cannot hold become '_'.
std::string ReportPath(const std::string& userCode) {
  AcApDocument* document = acDocManager ? acDocManager->curDocument() : nullptr;
  if (document == nullptr || document->fileName() == nullptr) return std::string();
  char drawing[MAX_PATH * 3] = "";
  if (BstrToAnsi(reinterpret_cast<const WCHAR*>(document->fileName()), drawing, sizeof drawing) == nullptr)
    return std::string();
  std::string path = drawing;
  const size_t slash = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  std::string code = userCode;
  for (char& c : code)
    if (strchr("\\/:*?\"<>|", c) != nullptr) c = '_';
  return path + " " + code + " sizing.pdf";
}

}  // namespace

int ZvConn::InstallOtherPipeComponent() {
  int result = -1;
  if (device == nullptr) return -1;
  try {
    const std::string className = device->FirstChildElement("QPDClassName")->GetText(false);
    if (className != kComponentClass) {
      CmdPrintf("\n%s: No pruduct exported.\n", VORN_TITLE);
      return -1;
    }
    const int diameter = atoi(device->FirstChildElement("shape_diameter")->GetText(false).c_str());

    SymbolModel symbol;
    gm_circle(symbol.Get(), 1, gm_point_t(0.0, 0.0, 0.0), gm_vector_t(0.0, 0.0, 1.0), diameter / 2.0);

    const std::string familyKey = device->FirstChildElement("ProductFamilyKey")->GetText(false);
    const std::string userCode = device->FirstChildElement("UserCode")->GetText(false);
    // The answers are checked before the project is changed, so a refused command leaves the
    // project as it was.
    char command[kCommandBufferSize];
    if (!HostCommandOf(device, command)) return -1;
    int vessels = 1;
    if (!VesselCount(device, vessels)) return -1;

    const std::string database = std::string(workFolder) + "/" + "output.qpd";
    const int added = AddDeviceToZentivoProject(
        database.c_str(), nullptr, 0, kComponentClass, userCode.c_str(), familyKey.c_str(), nullptr,
        symbol.Get()->data, static_cast<int>(GM_ELEMENT_SIZE * symbol.Get()->count), diameter, "Nonuniform");
    if (added != 0)
      throw std::string("Can not add device to Zentivo project. Product ") + familyKey +
          " is not found in the selected database.";
    symbol.Release();

    if (!HostCommandOf(device, command)) return -1;

    // Registered once, placed once per vessel; the report fetched once they are placed.
    std::string reportUrl = ReportUrl(device);
    const std::string reportPath = reportUrl.empty() ? std::string() : ReportPath(userCode);
    if (!reportUrl.empty() && reportPath.empty()) {
      CmdPrintf("\n%s: Warning: the drawing has no file name, so the sizing report is not saved.\n", VORN_TITLE);
      reportUrl.clear();
    }
    result = InsertionQueue::Start(command, vessels, reportUrl, reportPath) ? 0 : -1;
  } catch (...) {
    ReportException("ZvConn::InstallOtherPipeComponent", "ZV_Conn", 557, "ZvConn::InstallOtherPipeComponent");
    result = -1;
  }
  return result;
}
