// Fuzz target: the configurator's result file alone, without a session, a host or the Internet.
// Each input is read as the session reads "output.xml", its root put in the place of a document's
// root as the session takes a result over, and the texts of its product read as the later steps
// read them. Only the XML library's own exceptions may come out of that.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Lib/ticpp.h"
#include "ResultFile.h"

namespace {

// The file that every input is written to, in a folder of its own.
std::string ResultPath() {
  char temp[MAX_PATH];
  char name[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, temp);
  if (length == 0 || length >= MAX_PATH || GetTempFileNameA(temp, "rf", 0, name) == 0) return std::string();
  return name;
}

void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) std::abort();
  DWORD written = 0;
  const bool wrote = size == 0 || WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(file);
  if (!wrote || written != size) std::abort();
}

void ReadProductTexts(const ticpp::Element& device) {
  for (const char* name : {"ZVProductDatabaseUrl", "ZVProductDatabaseDictionaryUrl", "QPDClassName", "shape_diameter",
                           "ProductFamilyKey", "UserCode", "SizeIndexInFamily"}) {
    try {
      const std::string text = device.FirstChildElement(name)->GetText(false);
      if (text.size() > (std::size_t{1} << 30)) std::abort();
    } catch (const ticpp::Exception&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ResultPath();
  if (path.empty()) {
    std::fprintf(stderr, "result file fuzzer: no temporary file\n");
    std::abort();
  }
  WriteInput(path, data, size);
  ticpp::Document result;
  std::string errorText;
  std::string warningText;
  try {
    ReadResultFile(path, result, errorText, warningText);
  } catch (const ticpp::Exception&) {
    return 0;
  }
  try {
    ticpp::Document session("VornhaleZentivo");
    session.InsertEndChild(ticpp::Element("VornhaleZentivo"));
    ticpp::Element* root = session.ReplaceChild(session.FirstChildElement(), *result.FirstChildElement());
    if (const ticpp::Element* device = root->FirstChildElement("device", false)) ReadProductTexts(*device);
  } catch (const ticpp::Exception&) {
  }
  return 0;
}
