// Fuzz target: the configurator's result file alone, without a session, a host or the Internet.
// Each input is read as the session reads "output.xml", its root put in the place of a document's
// root as the session takes a result over, and the texts of its product read as the later steps
// read them. Only the XML library's own exceptions may come out of that.
#include <windows.h>

#include <win32personality.h>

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

// Written with the C library, the fuzz run's own business.
void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  static const std::string unixPath = [&path] {
    std::string unix;
    DWORD error = 0;
    return win32p::ToUnixPath(path.c_str(), unix, &error) ? unix : std::string();
  }();
  // A new file each time: overwriting one in place makes some file systems flush it on close.
  if (!unixPath.empty()) std::remove(unixPath.c_str());
  std::FILE* file = unixPath.empty() ? nullptr : std::fopen(unixPath.c_str(), "wb");
  if (file == nullptr) std::abort();
  const bool wrote = size == 0 || std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !wrote) std::abort();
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
