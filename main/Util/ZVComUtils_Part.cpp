// Part queries of the host-model class: identity, type, connections and product packages.
#include <dbhandle.h>
#include <dbid.h>

#include "ReportException.h"
#include "TextConv.h"
#include "TextUtils.h"
#include "ZVComUtils.h"

std::string ZVComUtils::GetPartId(const AcDbObjectId& id) { return GetPartId(id.handle()); }

std::string ZVComUtils::GetPartId(const AcDbHandle& handle) {
  // A 64-bit handle needs at most 16 hexadecimal digits and a terminator, so 32 characters are
  // enough.
  char text[32];
  HandleToText(handle, text, sizeof text);
  return text;
}

bool ZVComUtils::IsValidPart(const std::string& part) { return !part.empty() && part != "0"; }

// A type that cannot be read or parsed becomes -1, so the answer is false unless typeId is itself
// -1.
bool ZVComUtils::IsPartOfType(const std::string& part, int typeId) {
  return GetPartAttOrDefault<int>(part, "/Part/Type/ID", -1) == typeId;
}

// Clears both results first, so a part without connections gives two empty texts and a part with
// one leaves `second` empty. Failures are reported, not passed on; if connection 1 fails, the text
// read for connection 0 stays in `first`.
void ZVComUtils::GetTwoConnectedParts(const std::string& part, std::string& first, std::string& second,
                                      bool validOnly) {
  first.clear();
  second.clear();
  try {
    const double count = GetPartAtt<double>(part, "Count(/Part/Connection)", true);
    if (count > 0 && GetPartAtt(part, "/Part/Connection[0]/ConnectedTo", first, true) != 0) {
      throw std::string("Can't get connection 0 ");
    }
    if (count > 1 && GetPartAtt(part, "/Part/Connection[1]/ConnectedTo", second, true) != 0) {
      throw std::string("Can't get connection 1 ");
    }
    if (validOnly) {
      if (!IsValidPart(first)) first.clear();
      if (!IsValidPart(second)) second.clear();
    }
  } catch (...) {
    ReportException("GetConnectedParts : Failed to get parts connected to segment.", "Util\\ZVComUtils_Part", 49,
                    "ZVComUtils::GetTwoConnectedParts");
  }
}

// Adds to `parts` without clearing it. Connections "1A", "0", "1A" add "0" and "1A" with filter 0,
// but just "1A" with filter 1. After a failed read the parts inserted so far remain.
void ZVComUtils::GetAllConnectedParts(const std::string& part, PartSet& parts, int filter) {
  try {
    const double count = GetPartAtt<double>(part, "Count(/Part/Connection)", true);
    for (int i = 0; i < count; ++i) {
      const std::string path = "/Part/Connection[" + std::to_string(i) + "]/ConnectedTo";
      const std::string connected = GetPartAtt<std::string>(part, path.c_str(), true);
      if (filter == 0 || (filter == 1 && IsValidPart(connected))) parts.insert(connected);
    }
  } catch (...) {
    ReportException("Failed to get connected parts", "Util\\ZVComUtils_Part", 66,
                    "ZVComUtils::GetAllConnectedParts");
  }
}

// The whole list is read before anything is inserted, so a failed read leaves `parts` as it was.
// "1A 2B 1A" adds two entries.
int ZVComUtils::GetPackageList(const std::string& part, PartSet& parts) {
  try {
    const std::string list = GetPartAtt<std::string>(part, "/Part/Package/PartList", true);
    for (const std::string& word : SplitText(list, " ")) parts.insert(word);
    return 0;
  } catch (...) {
    ReportException("Can't get Zentivo product package", "Util\\ZVComUtils_Part", 170,
                    "ZVComUtils::GetPackageList");
    return -1;
  }
}
